#pragma once

// DeviceInputManager: the gestures of this frame as a few plain values, computed
// once a frame from the touches of a phone or from the mouse and keyboard of a
// desktop, before the cameras and screens read them (they read in their late
// update).
//
// Touch: one finger drags the rotation (only along its dominant axis), two
// fingers moving together pan, two fingers moving apart or together zoom, a short
// press is a tap. Desktop: the left button drags the rotation, the right or
// middle button pans, the wheel and the +/- keys zoom, a short click (at most
// mouse_tap_max_time and mouse_tap_max_distance) is a tap; Escape and the mouse's
// back button are the back key, except while a text field has the focus.
// Screen positions are drawable pixels with the origin at the bottom left.

#include <cstdint>
#include <optional>

#include "engine/core/input.h"
#include "engine/core/instance_component.h"
#include "engine/core/math.h"
#include "ui/back_key.h"

namespace orvant::velmora::modules::generic {

namespace engine = ::velmora::engine;

class DeviceInputManager : public engine::InstanceComponent<DeviceInputManager> {
 public:
  // --- touch tuning ---
  float phone_rotation_speed = 0.5f;
  float phone_movement_speed = 0.1f;
  float phone_zoom_speed = 0.05f;
  float phone_tap_threshold = 0.1f;
  float fingers_parallel_threshold = 1.0f;
  float axle_x_direction = -1.0f;
  float axle_y_direction = -1.0f;
  float zoom_direction = 1.0f;

  // --- desktop tuning ---
  float mouse_rotation_speed = 0.5f;
  float mouse_movement_speed = 0.1f;
  float wheel_zoom_step = 2.0f;  // field-of-view degrees one wheel step asks for
  float key_zoom_step = 2.0f;    // the same for one press of + or -
  float mouse_tap_max_time = 0.25f;
  float mouse_tap_max_distance = 5.0f;  // pixels at density 1, scaled like the UI drag threshold

  // --- this frame's outputs ---
  engine::Vec2 Rotation_drag() const { return rotation_drag_; }
  engine::Vec2 Movement_drag() const { return movement_drag_; }
  float Delta_zoom() const { return delta_zoom_; }
  bool Tap_screen() const { return tap_screen_; }
  engine::Vec2 Tap_screen_position() const { return tap_screen_position_; }
  bool Escape_is_pressed() const { return escape_is_pressed_; }
  bool Rotation_pointer_pressed_down() const { return rotation_pointer_pressed_down_; }
  bool Rotation_pointer_pressed_up() const { return rotation_pointer_pressed_up_; }
  bool Movement_pointer_pressed_down() const { return movement_pointer_pressed_down_; }
  bool Movement_pointer_pressed_up() const { return movement_pointer_pressed_up_; }
  bool Zoom_pointer_pressed_down() const { return zoom_pointer_pressed_down_; }
  bool Zoom_pointer_pressed_up() const { return zoom_pointer_pressed_up_; }
  bool Space_is_pressed() const { return space_is_pressed_; }
  engine::Vec2 Single_touch_current_position() const { return single_touch_current_position_; }
  engine::Vec2 First_touch_current_position() const { return first_touch_current_position_; }
  engine::Vec2 Second_touch_current_position() const { return second_touch_current_position_; }

  void OnUpdate() override;

 private:
  engine::Vec2 rotation_drag_{0.0f};
  engine::Vec2 movement_drag_{0.0f};
  float delta_zoom_ = 0.0f;
  bool tap_screen_ = false;
  engine::Vec2 tap_screen_position_{0.0f};
  bool escape_is_pressed_ = false;
  bool rotation_pointer_pressed_down_ = false;
  bool rotation_pointer_pressed_up_ = false;
  bool movement_pointer_pressed_down_ = false;
  bool movement_pointer_pressed_up_ = false;
  bool zoom_pointer_pressed_down_ = false;
  bool zoom_pointer_pressed_up_ = false;
  bool space_is_pressed_ = false;
  engine::Vec2 single_touch_current_position_{0.0f};
  engine::Vec2 first_touch_current_position_{0.0f};
  engine::Vec2 second_touch_current_position_{0.0f};

  // A touch as last read, in output coordinates.
  struct TouchCopy {
    std::int64_t id = -1;
    engine::Vec2 position{0.0f};
    engine::TouchPhase phase = engine::TouchPhase::Ended;
  };

  void ResetFrameOutputs();
  void ReadTouches(const engine::Input& input, float dt);
  void SingleTouch(const engine::Touch& touch);
  void TwoTouches(const engine::Touch& first, const engine::Touch& second);
  void PanStep();
  void ZoomStep();
  void ReadMouse(const engine::Input& input);
  void ReadZoomKeys(const engine::Input& input, bool text_field_has_focus);
  // The debug console's touch markers follow the fingers (or the left button)
  // while the debug manager asks for them.
  void UpdateTouchMarkers(const engine::Input& input);
  // Drawable pixels from the bottom left, from the input's top-left positions.
  engine::Vec2 ToOutput(engine::Vec2 top_left) const;
  engine::Vec2 DeltaToOutput(engine::Vec2 top_left_delta) const;
  bool IsOverUi(engine::Vec2 position);

  // --- touch state ---
  float tap_timer_ = 0.0f;
  engine::Vec2 distance_of_touches_{0.0f};  // per axis, at the previous step
  engine::Vec2 distance_of_drag_{0.0f};     // per axis, now
  engine::Vec2 single_touch_previous_position_{0.0f};
  engine::Vec2 first_touch_previous_position_{0.0f};
  engine::Vec2 second_touch_previous_position_{0.0f};
  engine::Vec2 first_drag_direction_{0.0f};
  engine::Vec2 second_drag_direction_{0.0f};
  TouchCopy last_first_touch_;
  TouchCopy last_second_touch_;
  // Ids the previous positions belong to, while the count of touches stays: a
  // touch that was not the one tracked (the other finger of a pair lifted)
  // starts from where it is, not from a position of another finger.
  std::optional<std::int64_t> single_touch_id_;
  std::optional<std::int64_t> first_touch_id_;
  std::optional<std::int64_t> second_touch_id_;

  // --- mouse state ---
  engine::IVec2 window_size_{0};
  float pixel_density_ = 1.0f;
  bool rotation_button_down_ = false;  // left, pressed with no touches
  bool movement_button_down_ = false;  // right or middle
  engine::Vec2 mouse_previous_rotation_position_{0.0f};
  engine::Vec2 mouse_previous_movement_position_{0.0f};
  engine::Vec2 mouse_press_position_{0.0f};
  double mouse_press_time_ = 0.0;
  float mouse_press_travel_ = 0.0f;  // farthest from the press position, pixels
  bool mouse_press_may_tap_ = false;

  BackKeyReader back_key_;
  bool space_was_held_ = false;
};

}  // namespace orvant::velmora::modules::generic
