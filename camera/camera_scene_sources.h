#pragma once

// What the cameras read from the level around them, as hooks the level's builder
// sets: the cameras sit above the level's managers in the layers but are built
// before some of them exist, and tests give their own values. Every hook may be
// empty; an empty hook reads as the level without that participant.

#include <cstdint>
#include <functional>
#include <limits>

#include "camera/camera_gestures.h"
#include "engine/core/math.h"

namespace velmora::engine {
class SceneObject;
class Transform;
}  // namespace velmora::engine

namespace orvant::velmora {

namespace engine = ::velmora::engine;

// The box the camera may not leave; unbounded sides are infinite.
struct CameraWorldBox {
  engine::Vec3 min{-std::numeric_limits<float>::infinity()};
  engine::Vec3 max{std::numeric_limits<float>::infinity()};
};

// The box of the six edge objects: x of the minimum-x and maximum-x edges, y of
// the y edges, z of the z edges. Only the objects' positions count (their
// colliders may be disabled, the objects inactive); a missing edge leaves its
// side unbounded.
CameraWorldBox WorldBoxFromEdges(const engine::SceneObject* min_x, const engine::SceneObject* max_x,
                                 const engine::SceneObject* min_y, const engine::SceneObject* max_y,
                                 const engine::SceneObject* min_z,
                                 const engine::SceneObject* max_z);

struct CameraSceneSources {
  // This frame's gestures. Empty: no gestures.
  std::function<CameraGestures()> gestures;
  // The main level's pointer is over a menu. Empty: never.
  std::function<bool()> pointer_is_over_menu;
  // A screen-mode transition runs. Empty: never.
  std::function<bool()> animation_in_progress;
  // Read before the first frame. Empty: unbounded.
  std::function<CameraWorldBox()> world_box;
  // Layers a teleport ray hits. Empty: none (no teleport).
  std::function<std::uint32_t()> teleport_layer_mask;
  // The ice's collider, whose height the teleport marks take. Empty or null: the hit's height.
  std::function<engine::Transform*()> ice_collider_transform;
};

}  // namespace orvant::velmora
