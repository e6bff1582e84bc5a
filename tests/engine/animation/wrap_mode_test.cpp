#include "engine/animation/wrap_mode.h"

#include <gtest/gtest.h>

#include <vector>

namespace velmora::engine::animation {
namespace {

TEST(WrapMode, WrappedTimeAcrossPasses) {
  struct Case {
    WrapMode wrap;
    float playhead;
    float expected;
  };
  const Case cases[] = {
      {WrapMode::Once, -1.0f, 0.0f},     {WrapMode::Once, 2.5f, 2.0f},
      {WrapMode::Clamp, 7.0f, 2.0f},     {WrapMode::Loop, 0.0f, 0.0f},
      {WrapMode::Loop, 2.5f, 0.5f},      {WrapMode::Loop, 4.0f, 0.0f},
      {WrapMode::Loop, -0.5f, 1.5f},     {WrapMode::Ping_pong, 1.5f, 1.5f},
      {WrapMode::Ping_pong, 2.0f, 2.0f}, {WrapMode::Ping_pong, 2.5f, 1.5f},
      {WrapMode::Ping_pong, 4.5f, 0.5f}, {WrapMode::Ping_pong, -0.5f, 0.5f},
  };
  for (const Case& c : cases) {
    EXPECT_FLOAT_EQ(WrappedTime(c.playhead, 2.0f, c.wrap), c.expected)
        << "wrap " << static_cast<int>(c.wrap) << " playhead " << c.playhead;
  }
  EXPECT_EQ(WrappedTime(5.0f, 0.0f, WrapMode::Loop), 0.0f);
}

std::vector<int> Crossed(std::vector<float> times, float length, WrapMode wrap, float from,
                         float to, bool include_from = false) {
  std::vector<int> seen;
  ForEachCrossed(
      times.size(), [&](std::size_t i) { return times[i]; }, length, wrap, from, to, include_from,
      [&](std::size_t i) { seen.push_back(static_cast<int>(i)); });
  return seen;
}

TEST(WrapMode, CrossingsFollowPlaybackOrder) {
  const std::vector<float> times = {0.0f, 0.5f, 1.0f};
  using V = std::vector<int>;
  // Forward: from < u <= to.
  EXPECT_EQ(Crossed(times, 1.0f, WrapMode::Once, 0.0f, 0.5f), V({1}));
  EXPECT_EQ(Crossed(times, 1.0f, WrapMode::Once, 0.0f, 0.5f, true), V({0, 1}));
  EXPECT_EQ(Crossed(times, 1.0f, WrapMode::Once, 0.5f, 0.6f), V({}));
  // Clamp keeps counting past the end but each instant fires once.
  EXPECT_EQ(Crossed(times, 1.0f, WrapMode::Clamp, 0.9f, 3.0f), V({2}));
  // A loop step across the end meets the end instant, then the start instant.
  EXPECT_EQ(Crossed(times, 1.0f, WrapMode::Loop, 0.9f, 1.6f), V({2, 0, 1}));
  // Two whole passes in one step.
  EXPECT_EQ(Crossed(times, 1.0f, WrapMode::Loop, 0.2f, 2.2f), V({1, 2, 0, 1, 2, 0}));
  // Ping-pong turns at the end: the second pass meets instants in reverse.
  EXPECT_EQ(Crossed(times, 1.0f, WrapMode::Ping_pong, 0.9f, 1.6f), V({2, 1}));
  // Backward: to <= u < from.
  EXPECT_EQ(Crossed(times, 1.0f, WrapMode::Once, 1.0f, 0.0f), V({1, 0}));
  EXPECT_EQ(Crossed(times, 1.0f, WrapMode::Loop, 1.2f, 0.4f), V({0, 2, 1}));
  // Starting on a loop boundary shows the start: the end of the pass before is not met.
  EXPECT_EQ(Crossed(times, 1.0f, WrapMode::Loop, 1.0f, 1.2f, true), V({0}));
  EXPECT_EQ(Crossed(times, 1.0f, WrapMode::Once, 1.0f, 0.8f, true), V({2}));
}

TEST(WrapMode, ZeroLengthFiresOnlyFromTheStart) {
  const std::vector<float> times = {0.0f};
  EXPECT_EQ(Crossed(times, 0.0f, WrapMode::Loop, 0.0f, 0.0f, true), std::vector<int>({0}));
  EXPECT_EQ(Crossed(times, 0.0f, WrapMode::Loop, 0.0f, 0.0f, false), std::vector<int>());
  EXPECT_EQ(Crossed(times, 0.0f, WrapMode::Ping_pong, 0.0f, 0.0f, true), std::vector<int>({0}));
}

}  // namespace
}  // namespace velmora::engine::animation
