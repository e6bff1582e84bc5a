#pragma once

// ModelElement: one entry of the element catalogue. An element is identified by
// five values, always used together and in this order: avatar, action, feature,
// option and spin. The entry is owned by its avatar group; the model instance it
// points to belongs to the content subsystem and is only referenced here.
//
// The loaded bundle and the template of the element join this record with the
// content bundles, which do not exist yet.

#include <string>

#include "core/enumerations.h"
#include "engine/core/scene_object.h"
#include "engine/core/weak_ref.h"

namespace orvant::velmora {

namespace engine = ::velmora::engine;

struct ModelElement {
  // The model comes from a downloadable content bundle rather than from the application.
  bool Is_asset_bundle = true;
  // The model instance currently in the scene for this element; null when there is none.
  engine::WeakRef<engine::SceneObject> Active_model;
  // Name of the asset inside the bundle.
  std::string Asset_name;
  AvatarType Avatar_type = AvatarType::Dummy;
  FigureSkatingAction Action = FigureSkatingAction::None;
  FigureSkatingFeature Feature = FigureSkatingFeature::None;
  FigureSkatingOption Option = FigureSkatingOption::None;
  FigureSkatingSpin Spin = FigureSkatingSpin::None;
  // Set while the model of this element is being instantiated.
  bool Is_instantiating = false;

  // True when the entry names the same element as the five values.
  bool Matches(AvatarType avatar, FigureSkatingAction action, FigureSkatingFeature feature,
               FigureSkatingOption option, FigureSkatingSpin spin) const {
    return Avatar_type == avatar && Action == action && Feature == feature && Option == option &&
           Spin == spin;
  }
};

}  // namespace orvant::velmora
