/*
 * Builds SDL events by hand, without opening a window, and checks what the translator makes of
 * them. Input events end up in the accumulator and are read back from the input state, while
 * events about the window or application come back as a return value for the host. The fixture
 * begins one input frame per test, so the events sent in a test add up within that frame.
 */
#include "engine/host/sdl_event_translator.h"

#include <gtest/gtest.h>

namespace velmora::engine::host {
namespace {

// A window of 640x360 points drawn at 1280x720 pixels (density 2).
class SdlTranslation : public ::testing::Test {
 protected:
  void SetUp() override {
    metrics.window_size = {640, 360};
    metrics.drawable_size = {1280, 720};
    accumulator.BeginFrame();
  }
  WindowEvent Send(const SDL_Event& e) { return TranslateSdlEvent(e, metrics, accumulator); }

  WindowMetrics metrics;
  Input input;
  InputAccumulator accumulator{input};
};

TEST_F(SdlTranslation, MouseIsScaledToPixelsAndTouchCopiesAreDropped) {
  SDL_Event e{};
  e.type = SDL_MOUSEBUTTONDOWN;
  e.button.button = SDL_BUTTON_RIGHT;
  e.button.x = 100;
  e.button.y = 50;
  Send(e);
  // Twice the density turns the point (100, 50) into the pixel (200, 100).
  EXPECT_EQ(input.mouse_position, Vec2(200, 100));
  EXPECT_TRUE(input.Pressed(MouseButton::Right));

  // SDL_Event is a union, so it is cleared before reuse to keep bytes of the last event from being
  // read as fields of the next.
  e = {};
  e.type = SDL_MOUSEMOTION;
  // SDL also reports touches as mouse events under this id. Letting them through would count a
  // finger twice and move the pointer to (2, 2).
  e.motion.which = SDL_TOUCH_MOUSEID;
  e.motion.x = 1;
  e.motion.y = 1;
  Send(e);
  EXPECT_EQ(input.mouse_position, Vec2(200, 100));

  e = {};
  e.type = SDL_MOUSEWHEEL;
  e.wheel.preciseY = 1.5f;
  e.wheel.direction = SDL_MOUSEWHEEL_FLIPPED;
  Send(e);
  // A flipped wheel reports the opposite sign, so 1.5 is negated.
  EXPECT_EQ(input.wheel, Vec2(0, -1.5f));
}

TEST_F(SdlTranslation, SideButtonsAndZoomKeys) {
  SDL_Event e{};
  e.type = SDL_MOUSEBUTTONDOWN;
  e.button.button = SDL_BUTTON_X1;
  Send(e);
  EXPECT_TRUE(input.Pressed(MouseButton::Back));
  e.button.button = SDL_BUTTON_X2;
  Send(e);
  EXPECT_TRUE(input.Pressed(MouseButton::Forward));

  const std::pair<SDL_Keycode, Key> keys[] = {
      {SDLK_MINUS, Key::Minus},           {SDLK_EQUALS, Key::Equals},
      {SDLK_PLUS, Key::Equals},           {SDLK_KP_PLUS, Key::Keypad_plus},
      {SDLK_KP_MINUS, Key::Keypad_minus},
  };
  for (const auto& [code, key] : keys) EXPECT_EQ(KeyFromSdl(code), key) << code;
}

TEST_F(SdlTranslation, FingersKeysAndText) {
  SDL_Event e{};
  e.type = SDL_FINGERDOWN;
  e.tfinger.fingerId = 2;
  e.tfinger.x = 0.5f;
  e.tfinger.y = 0.25f;
  Send(e);
  ASSERT_EQ(input.touches.size(), 1u);
  // SDL gives finger positions as fractions of the window, so they scale by the drawable size: 0.5
  // * 1280 = 640 and 0.25 * 720 = 180.
  EXPECT_EQ(input.touches[0].position, Vec2(640, 180));
  EXPECT_EQ(input.touches[0].phase, TouchPhase::Began);

  e = {};
  e.type = SDL_KEYDOWN;
  e.key.keysym.sym = SDLK_ESCAPE;
  Send(e);
  EXPECT_TRUE(input.Pressed(Key::Escape));
  e.key.keysym.sym = SDLK_F12;
  Send(e);
  EXPECT_TRUE(input.Held(Key::F12));

  e = {};
  e.type = SDL_TEXTINPUT;
  std::snprintf(e.text.text, sizeof e.text.text, "%s", "ß");
  Send(e);
  e = {};
  e.type = SDL_TEXTEDITING;
  std::snprintf(e.edit.text, sizeof e.edit.text, "%s", "か");
  Send(e);
  // Committed text and the unfinished composition are kept apart, so the second event must not add
  // to the first.
  EXPECT_EQ(input.text, "ß");
  EXPECT_EQ(input.composition, "か");
}

TEST_F(SdlTranslation, WindowEventsReachTheHost) {
  SDL_Event e{};
  e.type = SDL_QUIT;
  EXPECT_EQ(Send(e), WindowEvent::Quit);
  e.type = SDL_APP_LOWMEMORY;
  EXPECT_EQ(Send(e), WindowEvent::Low_memory);
  e = {};
  e.type = SDL_WINDOWEVENT;
  e.window.event = SDL_WINDOWEVENT_FOCUS_LOST;
  EXPECT_EQ(Send(e), WindowEvent::Focus_lost);
  e.window.event = SDL_WINDOWEVENT_SIZE_CHANGED;
  EXPECT_EQ(Send(e), WindowEvent::Resized);
}

TEST(SdlKeys, MappingCoversTheKeyTable) {
  EXPECT_EQ(KeyFromSdl(SDLK_a), Key::A);
  EXPECT_EQ(KeyFromSdl(SDLK_z), Key::Z);
  EXPECT_EQ(KeyFromSdl(SDLK_0), Key::Digit_0);
  EXPECT_EQ(KeyFromSdl(SDLK_9), Key::Digit_9);
  EXPECT_EQ(KeyFromSdl(SDLK_F1), Key::F1);
  EXPECT_EQ(KeyFromSdl(SDLK_RSHIFT), Key::Right_shift);
  // The back button of Android devices acts as Escape.
  EXPECT_EQ(KeyFromSdl(SDLK_AC_BACK), Key::Escape);
  // A key outside the table maps to Unknown instead of to some neighbour.
  EXPECT_EQ(KeyFromSdl(SDLK_CAPSLOCK), Key::Unknown);
}

}  // namespace
}  // namespace velmora::engine::host
