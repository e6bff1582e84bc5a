#include "samples/model_viewer/jump_framing.h"

#include <gtest/gtest.h>

#include <cmath>
#include <utility>
#include <vector>

namespace velmora::engine::samples {
namespace {

TEST(JumpWindow, FlightWidenedByTheMarginAndKeptInsideTheClip) {
  //                                   0     1     2     3     4     5     6     7
  const std::vector<float> heights = {0.02f, 0.02f, 0.03f, 0.10f, 0.30f, 0.08f, 0.02f, 0.02f};
  const SampleWindow narrow = FindJumpWindow(heights, 0.04f, 0);
  EXPECT_EQ(narrow.first, 3);
  EXPECT_EQ(narrow.last, 5);
  const SampleWindow wide = FindJumpWindow(heights, 0.04f, 2);
  EXPECT_EQ(wide.first, 1);
  EXPECT_EQ(wide.last, 7);
  const SampleWindow clamped = FindJumpWindow(heights, 0.04f, 10);
  EXPECT_EQ(clamped.first, 0);
  EXPECT_EQ(clamped.last, 7);
}

TEST(JumpWindow, NoFlightFramesTheWholeClip) {
  const std::vector<float> flat = {0.05f, 0.06f, 0.05f, 0.07f};
  const SampleWindow window = FindJumpWindow(flat, 0.04f, 1);
  EXPECT_EQ(window.first, 0);
  EXPECT_EQ(window.last, 3);
}

// True when `p` lies inside the view of a camera at `eye` looking at `target`.
bool InView(const JumpFraming& f, Vec3 p, float vertical_fov, float aspect) {
  const Quat rotation = LookRotation(f.target - f.eye);
  const Vec3 local = glm::inverse(rotation) * (p - f.eye);
  if (local.z <= 0.0f) return false;
  const float tan_half = std::tan(glm::radians(0.5f * vertical_fov));
  return std::abs(local.y / local.z) <= tan_half &&
         std::abs(local.x / local.z) <= tan_half * aspect;
}

TEST(JumpFraming, TravelRunsAlongXCentredOnTheOriginAndEverythingIsSeen) {
  // A jump travelling diagonally (+X and +Z), away from the origin, as the clip left it.
  std::vector<Vec3> hips;
  std::vector<Vec3> body;
  for (int i = 0; i <= 20; ++i) {
    const float s = static_cast<float>(i) / 20.0f;
    const Vec3 h(5.0f + 3.0f * s, 1.0f + 0.4f * std::sin(3.14159f * s), -2.0f + 3.0f * s);
    hips.push_back(h);
    body.push_back(h + Vec3(0.0f, 0.8f, 0.0f));  // head
    body.push_back(h + Vec3(0.6f, 0.3f, 0.2f));  // a hand out
    body.push_back(Vec3(h.x, 0.0f, h.z));        // feet on the ice
  }
  for (const auto& [aspect, elevation] : {std::pair{16.0f / 9.0f, 0.0f}, std::pair{0.5f, 0.0f},
                                          std::pair{16.0f / 9.0f, 20.0f}, std::pair{0.5f, 40.0f}}) {
    JumpFramingInput input;
    input.elevation_degrees = elevation;
    input.hips_path = hips;
    input.body_points = body;
    input.vertical_fov_degrees = 30.0f;
    input.aspect = aspect;
    const JumpFraming f = FrameJump(input);

    const Vec3 start = ApplyFraming(f, hips.front());
    const Vec3 end = ApplyFraming(f, hips.back());
    EXPECT_GT(end.x - start.x, 4.0f);  // all of the 3·√2 m travel lies along +X
    EXPECT_NEAR(end.z, start.z, 1e-4f);
    EXPECT_NEAR(start.y, hips.front().y, 1e-4f);  // heights are kept
    EXPECT_NEAR(f.bounds_min.x + f.bounds_max.x, 0.0f, 1e-4f);
    EXPECT_NEAR(f.bounds_min.z + f.bounds_max.z, 0.0f, 1e-4f);
    // The mirror plane x = 0 holds the camera.
    EXPECT_FLOAT_EQ(f.eye.x, 0.0f);
    EXPECT_FLOAT_EQ(f.target.x, 0.0f);
    EXPECT_LT(f.eye.z, f.bounds_min.z);
    for (const Vec3& p : body)
      EXPECT_TRUE(InView(f, ApplyFraming(f, p), 30.0f, aspect)) << aspect << " " << elevation;
    for (const Vec3& p : hips)
      EXPECT_TRUE(InView(f, ApplyFraming(f, p), 30.0f, aspect)) << aspect << " " << elevation;
    // Raised, the camera looks down on the jump by the elevation.
    const Vec3 view = glm::normalize(f.target - f.eye);
    EXPECT_NEAR(glm::degrees(std::asin(-view.y)), elevation, 1e-3f);
  }
}

TEST(JumpFraming, StandingStillKeepsTheHeading) {
  const std::vector<Vec3> hips = {Vec3(1.0f, 1.0f, 1.0f), Vec3(1.0f, 1.0f, 1.0f)};
  JumpFramingInput input;
  input.hips_path = hips;
  const JumpFraming f = FrameJump(input);
  EXPECT_FLOAT_EQ(f.yaw_degrees, 0.0f);
  EXPECT_TRUE(std::isfinite(f.eye.z));
  EXPECT_LT(f.eye.z, 0.0f);
}

}  // namespace
}  // namespace velmora::engine::samples
