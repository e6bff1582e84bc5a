#pragma once

// CameraTargetingObject: a scene marker that notes in the log, before its first
// frame, that it is used beside the animation camera.

#include "engine/core/component.h"

namespace orvant::velmora::utilites {

class CameraTargetingObject : public ::velmora::engine::Component {
 public:
  static constexpr const char* kUsingText = "Using of CameraTargetingObject";

  void OnStart() override;
};

}  // namespace orvant::velmora::utilites
