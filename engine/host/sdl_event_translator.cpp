/*
 * Sorts SDL events into input and host matters: input goes into the InputAccumulator, while
 * anything the host must act on comes back as a WindowEvent. TranslateSdlEvent uses KeyFromSdl and
 * ToButton to map codes, and the given WindowMetrics to bring mouse and finger positions into the
 * same drawable pixels. Event types without a case change nothing and give None. No state is kept
 * between calls, so the caller must pass metrics that match the window's present size.
 */
#include "engine/host/sdl_event_translator.h"

namespace velmora::engine::host {

Vec2 WindowMetrics::Pixel_scale() const {
  // A window without area would cause a division by zero, so positions then pass unscaled.
  if (window_size.x <= 0 || window_size.y <= 0) return Vec2(1.0f);
  // Both sizes become floats before dividing, which keeps fractions: a drawable 1200 wide in a
  // window 800 wide gives 1.5, where integers would give 1.
  return Vec2(drawable_size) / Vec2(window_size);
}

// Letters, digits and F1 to F12 are mapped by their distance from the first of the run: SDLK_c is
// 2 past SDLK_a and becomes the value 2 past Key::A. This needs the Key values of each run to stay
// consecutive and in the same order. Keycodes follow the keyboard layout, not the physical
// position.
Key KeyFromSdl(SDL_Keycode code) {
  if (code >= SDLK_a && code <= SDLK_z)
    return static_cast<Key>(static_cast<int>(Key::A) + (code - SDLK_a));
  if (code >= SDLK_0 && code <= SDLK_9) {
    return static_cast<Key>(static_cast<int>(Key::Digit_0) + (code - SDLK_0));
  }
  if (code >= SDLK_F1 && code <= SDLK_F12) {
    return static_cast<Key>(static_cast<int>(Key::F1) + (code - SDLK_F1));
  }
  switch (code) {
    case SDLK_LEFT:
      return Key::Left;
    case SDLK_RIGHT:
      return Key::Right;
    case SDLK_UP:
      return Key::Up;
    case SDLK_DOWN:
      return Key::Down;
    case SDLK_ESCAPE:
      return Key::Escape;
    case SDLK_AC_BACK:
      return Key::Escape;  // the phone's back key
    case SDLK_RETURN:
      return Key::Enter;
    case SDLK_KP_ENTER:
      return Key::Enter;
    case SDLK_BACKSPACE:
      return Key::Backspace;
    case SDLK_DELETE:
      return Key::Delete;
    case SDLK_TAB:
      return Key::Tab;
    case SDLK_SPACE:
      return Key::Space;
    case SDLK_HOME:
      return Key::Home;
    case SDLK_END:
      return Key::End;
    case SDLK_PAGEUP:
      return Key::Page_up;
    case SDLK_PAGEDOWN:
      return Key::Page_down;
    case SDLK_INSERT:
      return Key::Insert;
    case SDLK_MINUS:
      return Key::Minus;
    case SDLK_EQUALS:
      return Key::Equals;
    case SDLK_PLUS:
      return Key::Equals;  // layouts with a "+" key of its own on the main row
    case SDLK_KP_PLUS:
      return Key::Keypad_plus;
    case SDLK_KP_MINUS:
      return Key::Keypad_minus;
    case SDLK_LSHIFT:
      return Key::Left_shift;
    case SDLK_RSHIFT:
      return Key::Right_shift;
    case SDLK_LCTRL:
      return Key::Left_ctrl;
    case SDLK_RCTRL:
      return Key::Right_ctrl;
    case SDLK_LALT:
      return Key::Left_alt;
    case SDLK_RALT:
      return Key::Right_alt;
    default:
      // TranslateSdlEvent still passes this value on to KeyEvent, so unmapped keys are not
      // filtered out here.
      return Key::Unknown;
  }
}

namespace {

// Leaves `out` untouched when it returns false; the caller's button has no initial value, so it
// must drop the event in that case.
bool ToButton(Uint8 sdl_button, MouseButton& out) {
  switch (sdl_button) {
    case SDL_BUTTON_LEFT:
      out = MouseButton::Left;
      return true;
    case SDL_BUTTON_RIGHT:
      out = MouseButton::Right;
      return true;
    case SDL_BUTTON_MIDDLE:
      out = MouseButton::Middle;
      return true;
    case SDL_BUTTON_X1:
      out = MouseButton::Back;
      return true;
    case SDL_BUTTON_X2:
      out = MouseButton::Forward;
      return true;
    default:
      return false;
  }
}

}  // namespace

WindowEvent TranslateSdlEvent(const SDL_Event& event, const WindowMetrics& metrics,
                              InputAccumulator& input) {
  const Vec2 scale = metrics.Pixel_scale();
  // Finger positions are fractions of the window, so they are multiplied by this instead of by
  // `scale`: 0.5 across a drawable 1600 wide is pixel 800.
  const Vec2 drawable = Vec2(metrics.drawable_size);
  switch (event.type) {
    case SDL_QUIT:
    case SDL_APP_TERMINATING:
      return WindowEvent::Quit;
    case SDL_APP_LOWMEMORY:
      return WindowEvent::Low_memory;
    case SDL_WINDOWEVENT:
      switch (event.window.event) {
        case SDL_WINDOWEVENT_FOCUS_GAINED:
          return WindowEvent::Focus_gained;
        case SDL_WINDOWEVENT_FOCUS_LOST:
          return WindowEvent::Focus_lost;
        // SDL can send both of these for one resize by the user, so the host has to cope with
        // Resized arriving twice in a row.
        case SDL_WINDOWEVENT_SIZE_CHANGED:
        case SDL_WINDOWEVENT_RESIZED:
          return WindowEvent::Resized;
        case SDL_WINDOWEVENT_CLOSE:
          return WindowEvent::Quit;
        default:
          return WindowEvent::None;
      }
    case SDL_MOUSEMOTION:
      // Touches arrive as finger events; SDL's mouse copies of them would count twice.
      if (event.motion.which == SDL_TOUCH_MOUSEID) return WindowEvent::None;
      input.MouseMove(Vec2(event.motion.x, event.motion.y) * scale);
      return WindowEvent::None;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: {
      if (event.button.which == SDL_TOUCH_MOUSEID) return WindowEvent::None;
      MouseButton button;
      if (!ToButton(event.button.button, button)) return WindowEvent::None;
      // Moves the pointer first, so the button acts where SDL saw it even if no motion event came
      // before.
      input.MouseMove(Vec2(event.button.x, event.button.y) * scale);
      input.MouseButtonEvent(button, event.type == SDL_MOUSEBUTTONDOWN);
      return WindowEvent::None;
    }
    case SDL_MOUSEWHEEL: {
      if (event.wheel.which == SDL_TOUCH_MOUSEID) return WindowEvent::None;
      // The precise values keep the partial steps of touchpads and fine wheels, which the integer
      // fields lose.
      Vec2 steps(event.wheel.preciseX, event.wheel.preciseY);
      // With flipped ("natural") scrolling SDL reports the values reversed; negating them gives
      // both settings one sign convention.
      if (event.wheel.direction == SDL_MOUSEWHEEL_FLIPPED) steps = -steps;
      input.Wheel(steps);
      return WindowEvent::None;
    }
    case SDL_KEYDOWN:
    case SDL_KEYUP:
      // Auto-repeat is handed on as a flag instead of being dropped, which leaves the choice to
      // the accumulator.
      input.KeyEvent(KeyFromSdl(event.key.keysym.sym), event.type == SDL_KEYDOWN,
                     event.key.repeat != 0);
      return WindowEvent::None;
    case SDL_TEXTINPUT:
      input.Text(event.text.text);
      return WindowEvent::None;
    case SDL_TEXTEDITING:
      // Text still being composed in an input method goes its own way, apart from the committed
      // text of SDL_TEXTINPUT.
      input.Composition(event.edit.text);
      return WindowEvent::None;
    case SDL_FINGERDOWN:
    case SDL_FINGERMOTION:
    case SDL_FINGERUP: {
      // Finger positions are 0..1 of the window; the id is unique per device.
      const Vec2 position = Vec2(event.tfinger.x, event.tfinger.y) * drawable;
      // Puts the device id in the upper half, so equal finger ids on two devices stay apart:
      // finger 3 on device 1 gives 4294967299. Down, motion and up share this one formula, which
      // is what lets them refer to the same touch.
      const auto id = static_cast<std::int64_t>(event.tfinger.fingerId) ^
                      (static_cast<std::int64_t>(event.tfinger.touchId) << 32);
      if (event.type == SDL_FINGERDOWN) {
        input.TouchDown(id, position);
      } else if (event.type == SDL_FINGERMOTION) {
        input.TouchMove(id, position);
      } else {
        input.TouchUp(id, position);
      }
      return WindowEvent::None;
    }
    default:
      return WindowEvent::None;
  }
}

}  // namespace velmora::engine::host
