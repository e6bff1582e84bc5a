#pragma once

#include "engine/core/math.h"

namespace orvant::velmora {

namespace engine = ::velmora::engine;

// The gestures of one frame as the camera reads them (from DeviceInputManager).
// Screen positions are drawable pixels with the origin at the bottom left.
struct CameraGestures {
  engine::Vec2 tap_screen_position{0.0f};  // (0, 0): no tap this frame
  engine::Vec2 rotation_drag{0.0f};
  engine::Vec2 movement_drag{0.0f};
  float delta_zoom = 0.0f;  // field-of-view degrees
  bool rotation_pointer_pressed_up = false;
  // Held: true in every frame while the two fingers (or the pan button) are down.
  bool movement_pointer_pressed_down = false;
  bool movement_pointer_pressed_up = false;
  bool zoom_pointer_pressed_up = false;
};

}  // namespace orvant::velmora
