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
#include <vector>

#include "core/enumerations.h"
#include "core/settings_links.h"
#include "engine/core/instance_component.h"
#include "engine/core/math.h"
#include "engine/core/weak_ref.h"
#include "model/human_trail_emitter.h"
#include "model/models_control_links.h"

namespace velmora::engine {
class SceneObject;
class Transform;
class World;
namespace physics {
class Collider;
class BoxCollider;
}  // namespace physics
namespace render {
class Camera;
class Light;
class Renderer;
}  // namespace render
}  // namespace velmora::engine

namespace orvant::velmora {

class QualityStandard;

class EnvironmentManager : public engine::InstanceComponent<EnvironmentManager>,
                           public TrailEnvironmentLink,
                           public ModelsEnvironmentLink,
                           public SettingsEnvironmentLink {
 public:
  // The layer of the teleport collider (a layer of its own, so that a teleport
  // ray meets nothing else) and of the ice.
  static constexpr int kTeleportLayer = 14;
  static constexpr int kIceLayer = 0;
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

  // --- configured in the level ---
  engine::WeakRef<engine::SceneObject> ice, rink, stadium;  // the scenery parts
  engine::WeakRef<engine::physics::BoxCollider> ice_surface_collider;
  engine::WeakRef<engine::SceneObject> drawing_surface;
  engine::WeakRef<engine::physics::BoxCollider> teleport_area_collider;
  std::uint32_t ice_layer_mask = 1u << kIceLayer;
  engine::WeakRef<engine::render::Light> spot_light;
  // The camera whose background follows the environment level.
  engine::WeakRef<engine::render::Camera> camera;

  engine::physics::BoxCollider* Teleport_area_collider() const;
  engine::render::Light* Spot_light() const { return spot_light.Get(); }

  // Switches the scenery parts of `level` on and the others off, gives them the
  // materials of the settings' quality and sets the camera's background.
  void ApplyEnvironmentLevel(EnvironmentLevel environment_level) override;
  // The materials of `graphics_quality` for the standards in `specific_object`
  // and its children, active or not.
  void SetQuality(engine::SceneObject* specific_object, GraphicsQualityLevel graphics_quality);
  // The first standard of `graphics_quality` gives its renderers their materials;
  // none: nothing changes.
  void SetQualityStandard(const std::vector<QualityStandard*>& quality_standards,
                          GraphicsQualityLevel graphics_quality);
  void SetMaterials(const QualityStandard& quality_standard);

  // Hides the grid and disables the edge objects' colliders.
  void OnStart() override;
};

// The main level's surroundings under one "Environment" object: the lit ice plane
// with a faint one-metre grid, its box collider, the drawing surface just above
// it, the teleport collider on its own layer, the grid overlay (hidden), the six
// edge objects of the world box (±kWorldHalfWidth horizontally, kWorldMinHeight to
// kWorldMaxHeight), the spot light with shadows and the scene's ambient light.
// Without a renderer nothing is drawn but every object and collider is made.
inline constexpr float kWorldHalfWidth = 30.0f;
inline constexpr float kWorldMinHeight = 0.2f;
inline constexpr float kWorldMaxHeight = 15.0f;
EnvironmentManager* BuildEnvironment(engine::World& world, engine::render::Renderer* renderer);

}  // namespace orvant::velmora
