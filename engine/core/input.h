#pragma once

// This frame's input as plain data. The host fills it before each frame (from
// window events or a scripted input file); UI and gesture code only read it.
// Positions are in pixels with the origin at the top-left of the window.

#include <array>
#include <bitset>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/math.h"

namespace velmora::engine {

// Device-independent key codes.
enum class Key : std::uint8_t {
  Unknown,
  A,
  B,
  C,
  D,
  E,
  F,
  G,
  H,
  I,
  J,
  K,
  L,
  M,
  N,
  O,
  P,
  Q,
  R,
  S,
  T,
  U,
  V,
  W,
  X,
  Y,
  Z,
  Digit_0,
  Digit_1,
  Digit_2,
  Digit_3,
  Digit_4,
  Digit_5,
  Digit_6,
  Digit_7,
  Digit_8,
  Digit_9,
  Left,
  Right,
  Up,
  Down,
  Escape,
  Enter,
  Backspace,
  Delete,
  Tab,
  Space,
  Home,
  End,
  Page_up,
  Page_down,
  Insert,
  Minus,   // main row "-"
  Equals,  // main row "=" (shift gives "+"), or a layout's own "+" key
  Keypad_plus,
  Keypad_minus,
  Left_shift,
  Right_shift,
  Left_ctrl,
  Right_ctrl,
  Left_alt,
  Right_alt,
  F1,
  F2,
  F3,
  F4,
  F5,
  F6,
  F7,
  F8,
  F9,
  F10,
  F11,
  F12,
  Count,  // number of codes, not a key
};

inline constexpr std::size_t kKeyCount = static_cast<std::size_t>(Key::Count);

// Back and Forward are the side buttons of many mice (browser back and forward).
enum class MouseButton : std::uint8_t { Left, Right, Middle, Back, Forward };
inline constexpr std::size_t kMouseButtonCount = 5;

enum class TouchPhase : std::uint8_t { Began, Moved, Stationary, Ended, Cancelled };

struct Touch {
  std::int64_t id = 0;  // stable while the finger is down
  Vec2 position{};      // pixels, top-left origin
  Vec2 delta{};         // pixels moved since the previous frame
  TouchPhase phase = TouchPhase::Began;
};

struct Input {
  std::vector<Touch> touches;  // fingers this frame, including those that ended this frame

  Vec2 mouse_position{};       // pixels, top-left origin
  bool mouse_present = false;  // a pointer device exists (false on phones)
  std::array<bool, kMouseButtonCount> mouse_held{};
  std::array<bool, kMouseButtonCount> mouse_pressed{};   // went down this frame
  std::array<bool, kMouseButtonCount> mouse_released{};  // went up this frame
  Vec2 wheel{};  // wheel steps this frame: +x right, +y away from the user

  std::bitset<kKeyCount> keys_held;
  std::bitset<kKeyCount> keys_pressed;   // went down this frame (key repeat included)
  std::bitset<kKeyCount> keys_released;  // went up this frame

  std::string text;         // UTF-8 text typed this frame
  std::string composition;  // UTF-8 text the input method is composing, not yet typed

  IVec2 window_size{};         // pixels
  float pixel_density = 1.0f;  // pixels per layout point (dpi scale)
  bool quit_requested = false;

  bool Held(Key key) const { return keys_held.test(static_cast<std::size_t>(key)); }
  bool Pressed(Key key) const { return keys_pressed.test(static_cast<std::size_t>(key)); }
  bool Released(Key key) const { return keys_released.test(static_cast<std::size_t>(key)); }
  bool Held(MouseButton b) const { return mouse_held[static_cast<std::size_t>(b)]; }
  bool Pressed(MouseButton b) const { return mouse_pressed[static_cast<std::size_t>(b)]; }
  bool Released(MouseButton b) const { return mouse_released[static_cast<std::size_t>(b)]; }

  void SetKey(Key key, bool held) {
    const auto i = static_cast<std::size_t>(key);
    if (held && !keys_held.test(i)) keys_pressed.set(i);
    if (!held && keys_held.test(i)) keys_released.set(i);
    keys_held.set(i, held);
  }
  void SetMouseButton(MouseButton b, bool held) {
    const auto i = static_cast<std::size_t>(b);
    if (held && !mouse_held[i]) mouse_pressed[i] = true;
    if (!held && mouse_held[i]) mouse_released[i] = true;
    mouse_held[i] = held;
  }

  // Clears what lasts one frame (presses, releases, wheel, text, ended touches;
  // remaining touches become Stationary with no delta). The host calls it
  // before filling the next frame; held state and positions stay.
  void BeginFrame() {
    mouse_pressed = {};
    mouse_released = {};
    wheel = {};
    keys_pressed.reset();
    keys_released.reset();
    text.clear();
    std::erase_if(touches, [](const Touch& t) {
      return t.phase == TouchPhase::Ended || t.phase == TouchPhase::Cancelled;
    });
    for (Touch& t : touches) {
      t.phase = TouchPhase::Stationary;
      t.delta = {};
    }
    quit_requested = false;
  }
};

}  // namespace velmora::engine
