#pragma once

// The main level's animation camera: a perspective camera with a sky clear and the
// AnimationCameraControl with its outlook presets, damping curves and inertias (the
// level gives it the anatomy overlay's camera and its other parts). The camera draws from the start
// (the rink behind the main menu); its control starts disabled and the main menu enables it when
// the player starts (EnableCamera).

#include <vector>

#include "camera/camera_scene_sources.h"
#include "camera/outlook_feature.h"

namespace velmora::engine {
class World;
class SceneObject;
}  // namespace velmora::engine

namespace orvant::velmora {

namespace engine = ::velmora::engine;

class AnimationCameraControl;

// The outlook records of the eleven presets: sizes of the skater's collider and
// the bound distances that frame a whole skater at the starting field of view.
std::vector<OutlookFeature> DefaultOutlookFeatures();

// Fills the control's scene content: presets, damping curves, the field-of-view
// scaling of pans and the inertias.
void ConfigureAnimationCamera(AnimationCameraControl& control);

// Makes the camera object (named "Animation Camera") under `parent` (a root when
// null) and returns its control. `sources` is what the camera reads from the level.
AnimationCameraControl* BuildAnimationCamera(engine::World& world, CameraSceneSources sources,
                                             engine::SceneObject* parent = nullptr);

}  // namespace orvant::velmora
