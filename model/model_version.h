#pragma once

// ModelVersion: names a skater model's object after its element. The model name
// follows the naming rules of the running content generation, which the content
// manager answers through ModelNamingLink; without one the plain rule is used:
// avatar member name, action text, feature text and, for an option other than
// None, the option text, joined by blanks (for example "Woman AXEL 2 Turns").

#include <string>

#include "core/enumerations.h"
#include "engine/core/component.h"

namespace orvant::velmora {

namespace engine = ::velmora::engine;

class ModelNamingLink {
 public:
  virtual ~ModelNamingLink() = default;
  // The model name of the element in the running content generation.
  virtual std::string GetModelName(AvatarType avatar_type, FigureSkatingAction action,
                                   FigureSkatingFeature feature,
                                   FigureSkatingOption option) const = 0;
};

class ModelVersion : public engine::Component {
 public:
  // --- configured on the template ---
  std::string fbx_name;  // the model's source mesh file, for information
  std::string model_name;

  const std::string& Fbx_name() const { return fbx_name; }
  const std::string& Model_name() const { return model_name; }

  // With a figure skater on the same object, model_name becomes its element's
  // model name; a model name that is not empty becomes the object's name.
  void AssignModelName();

  // The plain model name of an element (see the top of this file).
  static std::string BaseModelName(AvatarType avatar_type, FigureSkatingAction action,
                                   FigureSkatingFeature feature, FigureSkatingOption option);
};

}  // namespace orvant::velmora
