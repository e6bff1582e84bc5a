#pragma once

// Binds the player screen's hooks to the main level's managers: the level's
// screen modes, the animation camera and the environment's ice grid. Each hook
// looks its manager up in `world` when it runs, so it keeps no reference and a
// manager that is missing at that moment is skipped. The swipe sound is left to
// the level (it owns the audio), which sets hooks.play_swipe_sound itself.

#include "app/environment_manager.h"
#include "app/level_manager_main.h"
#include "camera/animation_camera_control.h"
#include "engine/core/world.h"
#include "viewer/player_hooks.h"

namespace orvant::velmora {

inline void BindMainLevelPlayerHooks(PlayerHooks& hooks, engine::World& world) {
  engine::World* w = &world;
  hooks.set_screen_mode = [w](ScreenMode from, ScreenMode to, float speed,
                              std::function<void()> pre, std::function<void()> post) {
    if (LevelManagerMain* level = LevelManagerMain::Instance(*w))
      level->SetScreenMode(from, to, speed, std::move(pre), std::move(post));
  };
  hooks.current_screen_mode = [w] {
    LevelManagerMain* level = LevelManagerMain::Instance(*w);
    return level ? level->Current_screen_mode() : ScreenMode::Header;
  };
  hooks.previous_screen_mode = [w] {
    LevelManagerMain* level = LevelManagerMain::Instance(*w);
    return level ? level->Previous_screen_mode() : ScreenMode::Collapsed_window;
  };
  hooks.camera_is_enabled = [w] {
    AnimationCameraControl* camera = AnimationCameraControl::Instance(*w);
    return camera != nullptr && camera->Camera_is_enabled();
  };
  hooks.current_movement_mode = [w] {
    AnimationCameraControl* camera = AnimationCameraControl::Instance(*w);
    return camera ? camera->Current_movement_mode() : MovementMode::Bound;
  };
  hooks.current_outlook_mode = [w] {
    AnimationCameraControl* camera = AnimationCameraControl::Instance(*w);
    return camera ? camera->Current_outlook_mode() : OutlookMode::Left;
  };
  hooks.set_movement_mode = [w](MovementMode mode, engine::Transform* best_view,
                                engine::Transform* center, engine::Transform* vertical_axle,
                                engine::Transform* horizontal_axle, bool smooth) {
    if (AnimationCameraControl* camera = AnimationCameraControl::Instance(*w))
      camera->SetMovementMode(mode, best_view, center, vertical_axle, horizontal_axle, smooth);
  };
  hooks.set_outlook_mode = [w](OutlookMode mode) {
    if (AnimationCameraControl* camera = AnimationCameraControl::Instance(*w))
      camera->SetOutlookMode(mode);
  };
  hooks.fast_look_at_target = [w](engine::Transform* forward) {
    if (AnimationCameraControl* camera = AnimationCameraControl::Instance(*w))
      camera->FastLookAtTarget(forward);
  };
  hooks.switch_ice_grid = [w] {
    if (EnvironmentManager* environment = EnvironmentManager::Instance(*w))
      environment->SwitchIceGrid();
  };
  hooks.ice_grid_visible = [w] {
    EnvironmentManager* environment = EnvironmentManager::Instance(*w);
    return environment != nullptr && environment->Ice_grid_visible();
  };
}

}  // namespace orvant::velmora
