/*
 * Plays parsed scripts into an input accumulator and checks what a game would see in each frame.
 * The fixture opens a new input frame, lets the player apply the events that are due, and returns
 * the actions the host must carry out itself, such as screenshots and quitting. Several events
 * span frames, so the tests count steps closely. A separate test checks that key names and keys
 * convert both ways.
 */
#include "engine/host/scripted_input_player.h"

#include <gtest/gtest.h>

#include "engine/host/key_names.h"

namespace velmora::engine::host {
namespace {

// Plays a script frame by frame at a fixed step, as the hosts do.
class PlayerFixture : public ::testing::Test {
 protected:
  // ASSERT_TRUE returns from the enclosing function, which is why this helper must return void; on
  // a bad script it leaves the player unchanged.
  void Load(std::string_view text) {
    const ScriptParseResult parsed = ParseInputScript(text);
    ASSERT_TRUE(parsed.ok) << parsed.error;
    player = ScriptedInputPlayer(parsed.events);
  }
  ScriptedInputPlayer::FrameActions Step() {
    // Must come before Play: it clears the previous frame's edges, text and wheel, and would wipe
    // fresh events if called after.
    accumulator.BeginFrame();
    auto actions = player.Play(frame, frame * dt, accumulator);
    ++frame;
    return actions;
  }

  Input input;
  // Bound to the input above, which therefore has to be declared first.
  InputAccumulator accumulator{input};
  ScriptedInputPlayer player;
  long long frame = 0;
  double dt = 0.1;
};

TEST_F(PlayerFixture, ClickPressesThenReleasesNextFrame) {
  Load("0.2 click 30 40\n");
  Step();  // t = 0
  Step();  // t = 0.1
  EXPECT_FALSE(input.Pressed(MouseButton::Left));
  Step();  // t = 0.2: due (summed float time may be a hair early)
  EXPECT_TRUE(input.Pressed(MouseButton::Left));
  EXPECT_TRUE(input.Held(MouseButton::Left));
  EXPECT_EQ(input.mouse_position, Vec2(30, 40));
  // The press has been sent but its release is still owed, so the script can't count as finished
  // yet.
  EXPECT_FALSE(player.Finished());
  Step();
  EXPECT_TRUE(input.Released(MouseButton::Left));
  EXPECT_FALSE(input.Held(MouseButton::Left));
  EXPECT_TRUE(player.Finished());
  Step();
  EXPECT_FALSE(input.Released(MouseButton::Left));
}

TEST_F(PlayerFixture, DragMovesInAStraightLineAndReleasesAfterArriving) {
  Load("1f drag 0 0 100 50 0.2\n");
  Step();
  Step();  // frame 1, t = 0.1: down at the start
  EXPECT_TRUE(input.Pressed(MouseButton::Left));
  EXPECT_EQ(input.mouse_position, Vec2(0, 0));
  // The drag began at t = 0.1 and takes 0.2, so half of it has passed and the pointer is at half
  // of (100, 50).
  Step();  // t = 0.2: half way
  EXPECT_NEAR(input.mouse_position.x, 50.0f, 1e-3f);
  EXPECT_NEAR(input.mouse_position.y, 25.0f, 1e-3f);
  EXPECT_TRUE(input.Held(MouseButton::Left));
  Step();  // t = 0.3: arrived, still held
  EXPECT_EQ(input.mouse_position, Vec2(100, 50));
  EXPECT_TRUE(input.Held(MouseButton::Left));
  // The release waits one frame after arrival, so a frame with the button held at the end point is
  // seen first.
  Step();
  EXPECT_TRUE(input.Released(MouseButton::Left));
  EXPECT_EQ(input.mouse_position, Vec2(100, 50));
  EXPECT_TRUE(player.Finished());
}

TEST_F(PlayerFixture, KeysTextWheelScreenshotAndQuit) {
  Load(
      "0f key_down shift\n0f key a\n0f text \"é\"\n0f wheel 0 2\n1f key_up shift\n"
      "1f screenshot a.png\n1f screenshot b.png\n2f quit\n");
  auto actions = Step();
  EXPECT_TRUE(input.Pressed(Key::Left_shift));
  EXPECT_TRUE(input.Pressed(Key::A));
  EXPECT_EQ(input.text, "é");
  EXPECT_EQ(input.wheel, Vec2(0, 2));
  EXPECT_TRUE(actions.screenshots.empty());
  EXPECT_FALSE(actions.quit);
  actions = Step();
  EXPECT_TRUE(input.Released(Key::Left_shift));
  // The script has no key_up for this one: "key" releases by itself a frame later, while key_down
  // holds until told otherwise.
  EXPECT_TRUE(input.Released(Key::A));
  EXPECT_TRUE(input.text.empty());
  EXPECT_EQ(input.wheel, Vec2(0, 0));
  // Both captures fall in the same frame and keep their script order.
  EXPECT_EQ(actions.screenshots, (std::vector<std::string>{"a.png", "b.png"}));
  EXPECT_TRUE(Step().quit);
}

TEST_F(PlayerFixture, TouchPhasesAcrossFrames) {
  Load(
      "0f touch_down 3 10 10\n0f touch_up 3 10 10\n"
      "2f touch_down 4 0 0\n3f touch_move 4 5 0\n5f touch_up 4 6 0\n");
  Step();
  ASSERT_EQ(input.touches.size(), 1u);
  EXPECT_EQ(input.touches[0].phase, TouchPhase::Began);
  Step();  // the tap that began and ended in frame 0 is reported ended now
  ASSERT_EQ(input.touches.size(), 1u);
  EXPECT_EQ(input.touches[0].phase, TouchPhase::Ended);
  Step();
  ASSERT_EQ(input.touches.size(), 1u);
  EXPECT_EQ(input.touches[0].id, 4);
  EXPECT_EQ(input.touches[0].phase, TouchPhase::Began);
  Step();
  EXPECT_EQ(input.touches[0].phase, TouchPhase::Moved);
  // Moved from (0, 0) to (5, 0) since the last frame; with no event in the next one the touch
  // stays listed with a zero delta.
  EXPECT_EQ(input.touches[0].delta, Vec2(5, 0));
  Step();
  EXPECT_EQ(input.touches[0].phase, TouchPhase::Stationary);
  EXPECT_EQ(input.touches[0].delta, Vec2(0, 0));
  Step();
  EXPECT_EQ(input.touches[0].phase, TouchPhase::Ended);
  Step();
  EXPECT_TRUE(input.touches.empty());
}

TEST(KeyNames, EveryKeyRoundTripsThroughItsName) {
  // Starts at 1 because index 0 has no name to round-trip. Two keys sharing a name would fail
  // here, as the name could lead back to only one of them.
  for (size_t k = 1; k < kKeyCount; ++k) {
    const Key key = static_cast<Key>(k);
    const std::string_view name = KeyName(key);
    ASSERT_NE(name, "unknown") << k;
    EXPECT_EQ(KeyFromName(name), key) << name;
  }
  EXPECT_EQ(KeyFromName("SHIFT"), Key::Left_shift);
  EXPECT_EQ(KeyFromName("Q"), Key::Q);
  EXPECT_EQ(KeyFromName("f13"), std::nullopt);
  EXPECT_EQ(KeyFromName(""), std::nullopt);
}

}  // namespace
}  // namespace velmora::engine::host
