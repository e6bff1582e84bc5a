#pragma once

// Content-authoring components that carry the naming rule of left and right bones
// and objects in the skater content: a correct and an incorrect name suffix. Their
// operations rename nothing while the application runs.

#include <string>

#include "engine/core/component.h"

namespace orvant::velmora {

namespace engine = ::velmora::engine;

class MakeChildsAsLeftSide : public engine::Component {
 public:
  // Renaming is a content-building step; the running application leaves names as they are.
  void MakeLeftSide() {}

  std::string correct_suffix = "_L";
  std::string incorrect_suffix = "_R";
};

class MakeChildsAsRightSide : public engine::Component {
 public:
  // Renaming is a content-building step; the running application leaves names as they are.
  void MakeRightSide() {}

  std::string correct_suffix = "_R";
  std::string incorrect_suffix = "_L";
};

}  // namespace orvant::velmora
