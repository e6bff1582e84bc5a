#pragma once

// PlayerHooks: what the player screen asks of the main level, the animation
// camera and the environment, as plain calls. The level builder binds them to
// the live managers (viewer/main_level_player_hooks.h); tests bind fakes. A hook
// left empty is skipped, and a reading hook left empty answers its default.

#include <functional>

#include "core/enumerations.h"

namespace velmora::engine {
class Transform;
}

namespace orvant::velmora {

namespace engine = ::velmora::engine;

struct PlayerHooks {
  // --- main level ---
  // Starts the transition `from` → `to`; `pre` runs when it starts, `post` when it ends.
  std::function<void(ScreenMode from, ScreenMode to, float animation_speed,
                     std::function<void()> pre, std::function<void()> post)>
      set_screen_mode;
  std::function<ScreenMode()> current_screen_mode;   // Collapsed_window when unbound
  std::function<ScreenMode()> previous_screen_mode;  // Collapsed_window when unbound
  // The settings' swipe sound.
  std::function<void()> play_swipe_sound;

  // --- animation camera ---
  std::function<bool()> camera_is_enabled;  // false when unbound
  std::function<MovementMode()> current_movement_mode;
  std::function<OutlookMode()> current_outlook_mode;
  // Null targets are allowed (the camera then keeps its place).
  std::function<void(MovementMode mode, engine::Transform* best_view, engine::Transform* center,
                     engine::Transform* vertical_axle, engine::Transform* horizontal_axle,
                     bool smooth_camera_motion)>
      set_movement_mode;
  std::function<void(OutlookMode mode)> set_outlook_mode;
  std::function<void(engine::Transform* forward)> fast_look_at_target;

  // --- environment ---
  std::function<void()> switch_ice_grid;
  std::function<bool()> ice_grid_visible;  // false when unbound
};

}  // namespace orvant::velmora
