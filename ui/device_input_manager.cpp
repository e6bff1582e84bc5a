/*
 * Turns the raw touches, mouse and keys of a frame into drags, zoom, tap and pointer flags that
 * others read through getters. OnUpdate drives it in a fixed order: it stores the window size the
 * coordinate flips need, clears the previous outputs, then runs the touch, mouse and key readers,
 * which fill them in. Touches shut out the mouse for that frame, while the zoom keys add to
 * whatever either source produced. Previous positions, touch ids and button states outlive the
 * frame, because each drag is the difference from the last position seen.
 */
#include "ui/device_input_manager.h"

#include <algorithm>
#include <cmath>

#include "engine/core/scene_object.h"
#include "engine/core/world.h"
#include "engine/ui/ui_system.h"
#include "ui/canvas_debug.h"
#include "ui/debug_manager.h"
#include "ui/touch_visualization.h"

namespace orvant::velmora::modules::generic {

using engine::Key;
using engine::MouseButton;
using engine::Touch;
using engine::TouchPhase;
using engine::Vec2;

namespace {

bool IsLive(TouchPhase phase) {
  return phase == TouchPhase::Began || phase == TouchPhase::Moved ||
         phase == TouchPhase::Stationary;
}

bool IsOver(TouchPhase phase) {
  return phase == TouchPhase::Ended || phase == TouchPhase::Cancelled;
}

// Keeps only the larger component (by absolute value); on a tie x goes.
Vec2 DominantAxis(Vec2 d) {
  if (std::abs(d.x) > std::abs(d.y)) return Vec2(d.x, 0.0f);
  return Vec2(0.0f, d.y);
}

// The sign of 0 counts as positive.
bool IsNegative(float v) { return v < 0.0f; }

}  // namespace

// Flips y against window_size_, so OnUpdate must store the current size first. In a window 1080
// high, an input y of 100 becomes 980.
Vec2 DeviceInputManager::ToOutput(Vec2 top_left) const {
  return Vec2(top_left.x, static_cast<float>(window_size_.y) - top_left.y);
}

// A difference of two positions loses the window height, so only the sign of y changes.
Vec2 DeviceInputManager::DeltaToOutput(Vec2 top_left_delta) const {
  return Vec2(top_left_delta.x, -top_left_delta.y);
}

// Without a UiSystem nothing counts as interface, and every press goes to the scene.
bool DeviceInputManager::IsOverUi(Vec2 position) {
  auto* ui = engine::Instance<engine::ui::UiSystem>::Get(World());
  return ui != nullptr && static_cast<bool>(ui->Raycast(position));
}

// Clears only what describes a single frame. Held buttons, touch ids and previous positions must
// survive, or a drag would break off at every frame.
void DeviceInputManager::ResetFrameOutputs() {
  delta_zoom_ = 0.0f;
  tap_screen_ = false;
  distance_of_drag_ = Vec2(0.0f);
  tap_screen_position_ = Vec2(0.0f);
  rotation_drag_ = Vec2(0.0f);
  movement_drag_ = Vec2(0.0f);
  rotation_pointer_pressed_down_ = false;
  rotation_pointer_pressed_up_ = false;
  movement_pointer_pressed_down_ = false;
  movement_pointer_pressed_up_ = false;
  zoom_pointer_pressed_down_ = false;
  zoom_pointer_pressed_up_ = false;
  space_is_pressed_ = false;
}

void DeviceInputManager::OnUpdate() {
  const engine::Input& input = World().Input();
  window_size_ = input.window_size;
  pixel_density_ = input.pixel_density;
  const BackKeyReader::Reading back = back_key_.Read(World());
  ResetFrameOutputs();
  escape_is_pressed_ = back.back_pressed;

  // Runs with no touches too, since that is how the tracked ids are forgotten once the last finger
  // is gone.
  ReadTouches(input, World().Time().Unscaled_delta_time());
  if (!input.touches.empty()) {
    // Fingers take over from a mouse press (a touch screen on a desktop).
    rotation_button_down_ = false;
    // Dropping the press here rather than ending it means that a later button release raises no up
    // flag and makes no tap.
    movement_button_down_ = false;
  } else if (input.mouse_present) {
    ReadMouse(input);
  }
  // Must follow the touches: ZoomStep assigns delta_zoom_ while the keys add to it, so the reverse
  // order would lose a key press.
  ReadZoomKeys(input, back.text_field_has_focus);
  UpdateTouchMarkers(input);

  // The input counts key repeats as presses; a held Space goes down once.
  const bool space_went_down =
      input.Pressed(Key::Space) && (!space_was_held_ || input.Released(Key::Space));
  space_is_pressed_ = space_went_down && !back.text_field_has_focus;
  // Stored even while a text field has the focus, so a Space still held when the focus leaves does
  // not count as a new press.
  space_was_held_ = input.Held(Key::Space);
}

// --- touch ---

void DeviceInputManager::ReadTouches(const engine::Input& input, float dt) {
  const std::size_t n = input.touches.size();

  // Tap timing.
  if (n == 1) {
    switch (input.touches[0].phase) {
      case TouchPhase::Began:
        tap_timer_ = 0.0f;
        break;
      case TouchPhase::Moved:
      case TouchPhase::Stationary:
        // Sums the frames between the first contact and the lift. At 60 frames a second, four such
        // frames give about 0.067 s, a tap under the default 0.1, while seven give about 0.117 s
        // and are none.
        tap_timer_ += dt;
        break;
      case TouchPhase::Ended:
        tap_screen_ = tap_timer_ < phone_tap_threshold;
        break;
      case TouchPhase::Cancelled:
        break;
    }
  }

  // Pointer flags.
  if (n == 1) {
    // Stays true for as long as the finger is down, not just in the frame it lands.
    rotation_pointer_pressed_down_ = IsLive(input.touches[0].phase);
    rotation_pointer_pressed_up_ = IsOver(input.touches[0].phase);
  } else if (n == 2) {
    const TouchPhase a = input.touches[0].phase;
    const TouchPhase b = input.touches[1].phase;
    // Both flags can be true in one frame, when one finger lifts while the other is still down.
    movement_pointer_pressed_down_ = IsLive(a) || IsLive(b);
    movement_pointer_pressed_up_ = IsOver(a) || IsOver(b);
  }

  // Forgetting ids when the count changes makes the next touch of that count look untracked, so it
  // is not measured from an outdated position.
  if (n != 1) single_touch_id_.reset();
  if (n != 2) {
    first_touch_id_.reset();
    second_touch_id_.reset();
  }
  // Must come before the tap check below, which reads the position stored here in
  // last_first_touch_.
  if (n == 1) SingleTouch(input.touches[0]);
  if (n == 2) TwoTouches(input.touches[0], input.touches[1]);

  // Tap cancellation: a touch over the interface is the interface's, and more
  // than one finger is a gesture.
  const bool over_ui = n == 1 && IsOverUi(last_first_touch_.position);
  if (over_ui || n > 1) {
    tap_screen_ = false;
    // A timer already at the threshold fails the "less than" test when the last finger lifts, so
    // the end of a gesture, or of a touch that passed over the interface, is no tap. The next
    // Began sets it back to zero.
    tap_timer_ = phone_tap_threshold;
    tap_screen_position_ = Vec2(0.0f);
  } else if (tap_screen_) {
    tap_screen_position_ = last_first_touch_.position;
  }
}

void DeviceInputManager::SingleTouch(const Touch& touch) {
  const Vec2 position = ToOutput(touch.position);
  last_first_touch_ = TouchCopy{touch.id, position, touch.phase};
  // The lifting frame adds no drag, but its position is already stored above, and a tap is
  // reported there.
  if (IsOver(touch.phase)) return;

  if (touch.phase == TouchPhase::Began) {
    single_touch_id_ = touch.id;
    single_touch_current_position_ = position;
    single_touch_previous_position_ = position;
    return;
  }
  if (touch.id != single_touch_id_) {
    // The finger left of a pair: it moves on from where it was last frame.
    single_touch_id_ = touch.id;
    // Stepping back by this frame's delta keeps the finger's own last movement and avoids a jump
    // from the place of another finger.
    single_touch_previous_position_ = position - DeltaToOutput(touch.delta);
    single_touch_current_position_ = single_touch_previous_position_;
  }
  if (touch.phase == TouchPhase::Moved) {
    // With the default speed a move of (12, -4) scales to (6, -2), and the dominant axis leaves
    // (6, 0).
    const Vec2 d = (position - single_touch_previous_position_) * phone_rotation_speed;
    rotation_drag_ = DominantAxis(d);
    single_touch_previous_position_ = position;
    single_touch_current_position_ = position;
  }
}

void DeviceInputManager::TwoTouches(const Touch& first, const Touch& second) {
  const Vec2 p0 = ToOutput(first.position);
  const Vec2 p1 = ToOutput(second.position);
  last_first_touch_ = TouchCopy{first.id, p0, first.phase};
  last_second_touch_ = TouchCopy{second.id, p1, second.phase};

  // A finger that began, or one that was not part of the pair so far (a third
  // finger lifted), starts the pair's measures afresh.
  const bool first_new = first.phase == TouchPhase::Began || first.id != first_touch_id_;
  const bool second_new = second.phase == TouchPhase::Began || second.id != second_touch_id_;
  if (first_new || second_new) {
    // The distance is measured anew whenever either finger is new, so the next zoom step does not
    // compare with another pair's distance.
    distance_of_touches_ = glm::abs(p0 - p1);
    if (first_new) {
      first_touch_id_ = first.id;
      first_touch_current_position_ = p0;
      first_touch_previous_position_ = p0;
    }
    if (second_new) {
      second_touch_id_ = second.id;
      second_touch_current_position_ = p1;
      second_touch_previous_position_ = p1;
    }
    // No pan or zoom in this frame. A finger that was already tracked keeps its previous position,
    // so its movement now counts in the next step.
    return;
  }
  if (first.phase != TouchPhase::Moved && second.phase != TouchPhase::Moved) return;

  first_touch_current_position_ = p0;
  second_touch_current_position_ = p1;
  first_drag_direction_ = first_touch_current_position_ - first_touch_previous_position_;
  second_drag_direction_ = second_touch_current_position_ - second_touch_previous_position_;
  // Fingers whose directions differ in sign on either axis are zooming, the rest are panning: (5,
  // 1) with (-4, 2) is a pinch, (5, 1) with (4, 2) a pan.
  const bool pinch = IsNegative(first_drag_direction_.x) != IsNegative(second_drag_direction_.x) ||
                     IsNegative(first_drag_direction_.y) != IsNegative(second_drag_direction_.y);
  if (pinch) {
    ZoomStep();
  } else {
    PanStep();
  }
  first_touch_previous_position_ = first_touch_current_position_;
  second_touch_previous_position_ = second_touch_current_position_;
  // Updated only after the step, because ZoomStep reads it as the earlier distance; set sooner,
  // the difference would be zero.
  distance_of_touches_ = glm::abs(p0 - p1);
}

void DeviceInputManager::PanStep() {
  auto too_small = [this](Vec2 d) {
    return std::abs(d.x) < fingers_parallel_threshold && std::abs(d.y) < fingers_parallel_threshold;
  };
  // Each finger has to reach the threshold on at least one axis, so a resting finger beside a
  // moving one does not pan.
  if (too_small(first_drag_direction_) || too_small(second_drag_direction_)) return;
  distance_of_drag_ = glm::abs(first_touch_current_position_ - second_touch_current_position_);
  // The pan is the mean of both drags. With the defaults, (10, 0) and (6, 2) average to (8, 1),
  // scale to (0.8, 0.1) and turn into (-0.8, -0.1).
  movement_drag_ = (first_drag_direction_ + second_drag_direction_) * 0.5f * phone_movement_speed *
                   Vec2(axle_x_direction, axle_y_direction);
}

void DeviceInputManager::ZoomStep() {
  distance_of_drag_ = glm::abs(first_touch_current_position_ - second_touch_current_position_);
  // The axis on which the fingers are now farther apart decides, and both distances are taken on
  // it. Going from 300 to 340 pixels gives (300 - 340) * 0.05 = -2 with the defaults, so spreading
  // is negative.
  const bool along_x = distance_of_drag_.x >= distance_of_drag_.y;
  const float before = along_x ? distance_of_touches_.x : distance_of_touches_.y;
  const float now = along_x ? distance_of_drag_.x : distance_of_drag_.y;
  delta_zoom_ = (before - now) * zoom_direction * phone_zoom_speed;
}

// --- mouse and keys ---

void DeviceInputManager::ReadMouse(const engine::Input& input) {
  const Vec2 position = ToOutput(input.mouse_position);
  const double now = World().Time().Unscaled_time();
  // At density 2 the default 5 pixels become 10; a density below 1 does not shrink the limit.
  const float tap_distance = mouse_tap_max_distance * std::max(1.0f, pixel_density_);

  // Left button: the rotation, and a short still click is a tap.
  const bool left_pressed = input.Pressed(MouseButton::Left);
  const bool left_held = input.Held(MouseButton::Left);
  auto end_rotation_press = [&] {
    rotation_button_down_ = false;
    rotation_pointer_pressed_up_ = true;
    // Keeps the farthest distance reached, so dragging away and coming back to the start is no
    // tap.
    mouse_press_travel_ =
        std::max(mouse_press_travel_, glm::length(position - mouse_press_position_));
    const bool quick = now - mouse_press_time_ <= static_cast<double>(mouse_tap_max_time);
    if (mouse_press_may_tap_ && quick && mouse_press_travel_ <= tap_distance &&
        !IsOverUi(position)) {
      tap_screen_ = true;
      tap_screen_position_ = position;
    }
  };
  // A release ends the press held so far, also when the button went down
  // again within the same frame.
  if (rotation_button_down_ && (input.Released(MouseButton::Left) || !left_held)) {
    // Has to run before a new press is taken, which overwrites the start position and time this
    // one is judged by.
    end_rotation_press();
  }
  // A press that starts on the interface (a button, the time slider, the frames
  // strip) belongs to it: it neither turns the camera nor taps the scene.
  if (left_pressed && !IsOverUi(position)) {
    rotation_button_down_ = true;
    // Starting from the press position makes the drag of the first frame zero.
    mouse_previous_rotation_position_ = position;
    mouse_press_position_ = position;
    mouse_press_time_ = now;
    mouse_press_travel_ = 0.0f;
    mouse_press_may_tap_ = true;
  }
  if (rotation_button_down_) {
    if (!left_held) {
      end_rotation_press();  // down and up within this frame
    } else {
      const Vec2 d = (position - mouse_previous_rotation_position_) * mouse_rotation_speed;
      rotation_drag_ = DominantAxis(d);
      mouse_previous_rotation_position_ = position;
      mouse_press_travel_ =
          std::max(mouse_press_travel_, glm::length(position - mouse_press_position_));
      rotation_pointer_pressed_down_ = true;
    }
  }

  // Right or middle button: the movement, as two fingers pan.
  const bool pan_pressed = input.Pressed(MouseButton::Right) || input.Pressed(MouseButton::Middle);
  const bool pan_held = input.Held(MouseButton::Right) || input.Held(MouseButton::Middle);
  // Pressing the second pan button during a pan does not restart it, and the pan lasts until
  // neither button is held.
  if (pan_pressed && !movement_button_down_ && !IsOverUi(position)) {
    movement_button_down_ = true;
    mouse_previous_movement_position_ = position;
  }
  if (movement_button_down_) {
    if (pan_held) {
      movement_drag_ = (position - mouse_previous_movement_position_) * mouse_movement_speed *
                       Vec2(axle_x_direction, axle_y_direction);
      mouse_previous_movement_position_ = position;
      movement_pointer_pressed_down_ = true;
    } else {
      movement_button_down_ = false;
      movement_pointer_pressed_up_ = true;
    }
  }

  // The wheel turned away from the user zooms in, as spreading fingers do; over
  // the interface (the frames strip scrolls with it) it is the interface's.
  if (input.wheel.y != 0.0f && !IsOverUi(position)) {
    // Adds up with the keys. One step of +1 gives -2 with the defaults, the same sign as spreading
    // fingers.
    delta_zoom_ += -input.wheel.y * wheel_zoom_step * zoom_direction;
  }
}

void DeviceInputManager::ReadZoomKeys(const engine::Input& input, bool text_field_has_focus) {
  if (text_field_has_focus) return;  // "-" and "=" are typed there
  if (input.Pressed(Key::Equals) || input.Pressed(Key::Keypad_plus)) {
    delta_zoom_ -= key_zoom_step * zoom_direction;
  }
  if (input.Pressed(Key::Minus) || input.Pressed(Key::Keypad_minus)) {
    delta_zoom_ += key_zoom_step * zoom_direction;
  }
}

void DeviceInputManager::UpdateTouchMarkers(const engine::Input& input) {
  DebugManager* debug = DebugManager::Instance(World());
  // Markers are optional at every level: a missing manager, console or marker object just means
  // nothing is drawn.
  if (debug == nullptr || !debug->Use_touch_markers()) return;
  CanvasDebug* console = debug->canvas_debug.Get();
  if (console == nullptr) return;
  auto marker = [](const engine::WeakRef<engine::SceneObject>& object) -> TouchVisualization* {
    engine::SceneObject* o = object.Get();
    return o != nullptr ? o->GetComponent<TouchVisualization>() : nullptr;
  };
  // A stationary touch matches none of these cases, so its marker stays where it is.
  auto follow = [](TouchVisualization* m, TouchPhase phase, Vec2 position) {
    if (m == nullptr) return;
    if (phase == TouchPhase::Began) m->Show(position);
    if (phase == TouchPhase::Moved) m->MoveTo(position);
    if (IsOver(phase)) m->Hide(position);
  };
  TouchVisualization* first = marker(console->first_touch_visualization);
  TouchVisualization* second = marker(console->second_touch_visualization);
  const auto& touches = input.touches;
  if (!touches.empty()) {
    follow(first, touches[0].phase, ToOutput(touches[0].position));
    if (touches.size() >= 2) follow(second, touches[1].phase, ToOutput(touches[1].position));
    return;
  }
  if (!input.mouse_present || first == nullptr) return;
  const Vec2 position = ToOutput(input.mouse_position);
  if (input.Pressed(MouseButton::Left)) first->Show(position);
  // On the frame of a press this follows Show, so the marker is already visible when it is moved.
  if (input.Held(MouseButton::Left)) first->MoveTo(position);
  if (input.Released(MouseButton::Left)) first->Hide(position);
}

}  // namespace orvant::velmora::modules::generic
