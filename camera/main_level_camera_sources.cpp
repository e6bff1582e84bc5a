/*
 * Builds a set of callbacks through which a camera reads input and level state. Each callback
 * captures only the World pointer and asks for the manager's instance on every call, so the set
 * can be built before the managers exist and holds no pointer to one. If the instance is null, the
 * callback answers with a default value.
 */
#include "camera/main_level_camera_sources.h"

#include "app/environment_manager.h"
#include "app/level_manager_main.h"
#include "engine/core/world.h"
#include "ui/device_input_manager.h"

namespace orvant::velmora {

CameraSceneSources MainLevelCameraSources(engine::World& world) {
  // The World outlives every component that holds these hooks.
  engine::World* level = &world;
  CameraSceneSources sources;
  sources.gestures = [level] {
    CameraGestures gestures;
    const auto* input = modules::generic::DeviceInputManager::Instance(*level);
    if (!input) return gestures;
    // Without a tap the position is forced to (0, 0), so whatever position the input still holds
    // is not passed on.
    gestures.tap_screen_position =
        input->Tap_screen() ? input->Tap_screen_position() : engine::Vec2(0.0f);
    gestures.rotation_drag = input->Rotation_drag();
    gestures.movement_drag = input->Movement_drag();
    gestures.delta_zoom = input->Delta_zoom();
    gestures.rotation_pointer_pressed_up = input->Rotation_pointer_pressed_up();
    gestures.movement_pointer_pressed_down = input->Movement_pointer_pressed_down();
    gestures.movement_pointer_pressed_up = input->Movement_pointer_pressed_up();
    gestures.zoom_pointer_pressed_up = input->Zoom_pointer_pressed_up();
    return gestures;
  };
  sources.pointer_is_over_menu = [level] {
    const LevelManagerMain* manager = LevelManagerMain::Instance(*level);
    // A null manager ends the && before the call, which makes the answer false.
    return manager && manager->Pointer_is_over_menu();
  };
  sources.animation_in_progress = [level] {
    const LevelManagerMain* manager = LevelManagerMain::Instance(*level);
    return manager && manager->Animation_in_progress();
  };
  sources.world_box = [level] {
    const EnvironmentManager* environment = EnvironmentManager::Instance(*level);
    if (!environment) return CameraWorldBox{};
    return WorldBoxFromEdges(environment->edge_min_x.Get(), environment->edge_max_x.Get(),
                             environment->edge_min_y.Get(), environment->edge_max_y.Get(),
                             environment->edge_min_z.Get(), environment->edge_max_z.Get());
  };
  sources.teleport_layer_mask = [level] {
    const EnvironmentManager* environment = EnvironmentManager::Instance(*level);
    // 0u has no bit set, so no layer matches without an environment.
    return environment ? environment->teleport_layer_mask : 0u;
  };
  // Can return null, so the caller has to test the pointer before using it.
  sources.ice_collider_transform = [level]() -> engine::Transform* {
    const EnvironmentManager* environment = EnvironmentManager::Instance(*level);
    return environment ? environment->Ice_collider_transform() : nullptr;
  };
  return sources;
}

}  // namespace orvant::velmora
