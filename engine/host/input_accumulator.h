#pragma once

// Writes input events from any source (SDL events, a script) into a frame's
// Input. Sources call the event functions between BeginFrame and the world's
// frame; what must wait a frame (a touch that ends in the frame it began) waits here.

#include <cstdint>
#include <string_view>
#include <vector>

#include "engine/core/input.h"
#include "engine/core/math.h"

namespace velmora::engine::host {

class InputAccumulator {
 public:
  // `input` is the world's input; it must outlive this accumulator.
  explicit InputAccumulator(Input& input) : input_(input) {}

  // Starts a frame: clears one-frame values, then reports the touch ends held back.
  void BeginFrame();

  // Pixels, top-left origin.
  void MouseMove(Vec2 position);
  void MouseButtonEvent(MouseButton button, bool down);
  // Wheel steps; +x right, +y away from the user.
  void Wheel(Vec2 steps);
  // `repeat`: the key was already down and the system repeats it; it counts as pressed.
  void KeyEvent(Key key, bool down, bool repeat = false);
  void Text(std::string_view utf8);
  // IME text being composed (replaces the previous composition; empty ends it).
  void Composition(std::string_view utf8);
  void TouchDown(std::int64_t id, Vec2 position);
  void TouchMove(std::int64_t id, Vec2 position);
  void TouchUp(std::int64_t id, Vec2 position);
  // Every live touch ends as cancelled and held buttons and keys are released
  // (the window lost focus; the releases happen where we cannot see them).
  void CancelAll();
  void SetWindow(IVec2 size_pixels, float pixel_density);
  void RequestQuit() { input_.quit_requested = true; }

  Input& Frame_input() { return input_; }

 private:
  Touch* FindTouch(std::int64_t id);

  Input& input_;
  struct PendingEnd {
    std::int64_t id;
    Vec2 position;
  };
  std::vector<PendingEnd> pending_ends_;
};

}  // namespace velmora::engine::host
