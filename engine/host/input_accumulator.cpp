/*
 * Folds a frame's events into the shared Input: wheel steps and text add up, a composition
 * replaces the last, and touches are tracked by id. BeginFrame must come before the frame's
 * events, because it clears one-frame values and then applies the ends that TouchUp held back.
 * FindTouch sees only live touches, so a new touch can reuse an ended id.
 */
#include "engine/host/input_accumulator.h"

#include <algorithm>

namespace velmora::engine::host {

void InputAccumulator::BeginFrame() {
  input_.BeginFrame();
  for (const PendingEnd& end : pending_ends_) {
    if (Touch* t = FindTouch(end.id)) {
      // A touch resting at (10, 10) whose held-back end is at (14, 10) reports Ended with a delta
      // of (4, 0).
      t->delta = end.position - t->position;
      t->position = end.position;
      t->phase = TouchPhase::Ended;
    }
  }
  pending_ends_.clear();
}

void InputAccumulator::MouseMove(Vec2 position) {
  input_.mouse_present = true;
  input_.mouse_position = position;
}

void InputAccumulator::MouseButtonEvent(MouseButton button, bool down) {
  input_.mouse_present = true;
  input_.SetMouseButton(button, down);
}

void InputAccumulator::Wheel(Vec2 steps) { input_.wheel += steps; }

void InputAccumulator::KeyEvent(Key key, bool down, bool repeat) {
  if (key == Key::Unknown || key == Key::Count) return;
  // A repeat leaves the held state alone and sets only the pressed bit. A repeat for a key not
  // held goes on to SetKey as a normal press.
  if (down && repeat && input_.Held(key)) {
    input_.keys_pressed.set(static_cast<size_t>(key));
    return;
  }
  input_.SetKey(key, down);
}

void InputAccumulator::Text(std::string_view utf8) { input_.text += utf8; }

void InputAccumulator::Composition(std::string_view utf8) {
  input_.composition = std::string(utf8);
}

// The pointer is into input_.touches, so it is valid only until that vector grows.
Touch* InputAccumulator::FindTouch(std::int64_t id) {
  for (Touch& t : input_.touches) {
    if (t.id == id && t.phase != TouchPhase::Ended && t.phase != TouchPhase::Cancelled) return &t;
  }
  return nullptr;
}

void InputAccumulator::TouchDown(std::int64_t id, Vec2 position) {
  if (Touch* t = FindTouch(id)) {
    // A second down for a live id means its up was lost: treat it as a move.
    t->delta += position - t->position;
    t->position = position;
    if (t->phase != TouchPhase::Began) t->phase = TouchPhase::Moved;
    return;
  }
  Touch touch;
  touch.id = id;
  touch.position = position;
  touch.phase = TouchPhase::Began;
  input_.touches.push_back(touch);
}

void InputAccumulator::TouchMove(std::int64_t id, Vec2 position) {
  Touch* t = FindTouch(id);
  if (t == nullptr) return;  // a move without a down (it began before we listened)
  t->delta += position - t->position;
  t->position = position;
  // Began is kept for the whole frame, so the world does not miss the start.
  if (t->phase != TouchPhase::Began) t->phase = TouchPhase::Moved;
}

void InputAccumulator::TouchUp(std::int64_t id, Vec2 position) {
  Touch* t = FindTouch(id);
  if (t == nullptr) return;
  // A second up while the first is still held back is dropped; the first position stands.
  for (const PendingEnd& end : pending_ends_) {
    if (end.id == id) return;
  }
  if (t->phase == TouchPhase::Began) {
    // Seen beginning this frame; it is reported ended next frame.
    pending_ends_.push_back({id, position});
    return;
  }
  t->delta += position - t->position;
  t->position = position;
  t->phase = TouchPhase::Ended;
}

void InputAccumulator::CancelAll() {
  for (Touch& t : input_.touches) {
    if (t.phase != TouchPhase::Ended) t.phase = TouchPhase::Cancelled;
  }
  pending_ends_.clear();
  for (size_t b = 0; b < kMouseButtonCount; ++b)
    input_.SetMouseButton(static_cast<MouseButton>(b), false);
  for (size_t k = 0; k < kKeyCount; ++k) {
    if (input_.keys_held.test(k)) input_.SetKey(static_cast<Key>(k), false);
  }
}

void InputAccumulator::SetWindow(IVec2 size_pixels, float pixel_density) {
  input_.window_size = size_pixels;
  // Zero, negative and NaN densities all fail the comparison and become 1.
  input_.pixel_density = pixel_density > 0.0f ? pixel_density : 1.0f;
}

}  // namespace velmora::engine::host
