#pragma once

// EnvironmentManager: the surroundings of the main level that the cameras and the
// trails need — the ice with its collider, the surface the skates' trails are
// drawn on, the teleport collider that taps in free mode hit, the ice grid, the
// six edge objects that bound the world box the camera may not leave, and the
// lights. The full choice of surroundings (rink, stadium) comes later.
//
// This header is the contract the cameras and the player use; the implementation
// adds its fields.

#include <cstdint>

#include "engine/core/instance_component.h"
#include "engine/core/math.h"
#include "engine/core/weak_ref.h"
#include "model/human_trail_emitter.h"
#include "model/models_control_links.h"

namespace velmora::engine {
class SceneObject;
class Transform;
namespace physics {
class Collider;
}
}  // namespace velmora::engine

namespace orvant::velmora {

class EnvironmentManager : public engine::InstanceComponent<EnvironmentManager>,
                           public TrailEnvironmentLink,
                           public ModelsEnvironmentLink {
 public:
  // The edge objects; the world box is read from their positions (their colliders
  // may be disabled).
  engine::WeakRef<engine::SceneObject> edge_min_x, edge_max_x, edge_min_y, edge_max_y, edge_min_z,
      edge_max_z;
  // Layers a teleport ray hits (the teleport collider's layer).
  std::uint32_t teleport_layer_mask = 0;
  engine::WeakRef<engine::SceneObject> grid_projector;

  // The world box: (min x, min y, min z) and (max x, max y, max z) of the edges'
  // positions; a missing edge leaves that side unbounded.
  engine::Vec3 World_box_min() const;
  engine::Vec3 World_box_max() const;

  // Shows the ice grid when hidden and hides it when shown.
  void SwitchIceGrid();
  bool Ice_grid_visible() const;

  // TrailEnvironmentLink, ModelsEnvironmentLink
  engine::physics::Collider* Ice_surface_collider() const override;
  engine::Transform* Drawing_surface_transform() const override;
  engine::Transform* Ice_collider_transform() const override;

  // The implementation adds its fields here.
};

}  // namespace orvant::velmora
