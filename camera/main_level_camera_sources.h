#pragma once

// The animation camera's view of the main level: the device input's gestures, the
// level manager's menu pointer and screen-mode transition, and the environment's
// world box, teleport layers and ice. Each is looked up when read; a missing one
// reads as absent (no gestures, no menu, no transition, no box, no teleport).

#include "camera/camera_scene_sources.h"

namespace velmora::engine {
class World;
}

namespace orvant::velmora {

CameraSceneSources MainLevelCameraSources(::velmora::engine::World& world);

}  // namespace orvant::velmora
