/*
 * Finds the airborne part of a clip and fits a side camera to a set of points directly, without a
 * search. FindJumpWindow gives the sample range from which a caller can pick the points for
 * FrameJump. FrameJump settles the turn first, measures the turned points, then derives the offset
 * and the camera distance from their box. It measures through ApplyFraming, so the box and the
 * final placement follow the same turn.
 */
#include "samples/model_viewer/jump_framing.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/core/check.h"

namespace velmora::engine::samples {

Vec3 ApplyFraming(const JumpFraming& framing, Vec3 p) {
  return AngleAxis(framing.yaw_degrees, axis::kUp) * p + framing.offset;
}

SampleWindow FindJumpWindow(std::span<const float> lowest_foot_heights, float lift, int margin) {
  VELMORA_CHECK_OR_RETURN(!lowest_foot_heights.empty(), SampleWindow{0, -1});
  const int count = static_cast<int>(lowest_foot_heights.size());
  const float ground = *std::min_element(lowest_foot_heights.begin(), lowest_foot_heights.end());
  int first = -1;
  int last = -1;
  for (int i = 0; i < count; ++i) {
    // Only the first and last hits are kept, so a touchdown between two hops stays in the window.
    // With 100 samples, hits from 40 to 55 and a margin of 18, the result is 22 to 73.
    if (lowest_foot_heights[static_cast<std::size_t>(i)] > ground + lift) {
      if (first < 0) first = i;
      last = i;
    }
  }
  if (first < 0) return {0, count - 1};
  return {std::max(0, first - margin), std::min(count - 1, last + margin)};
}

JumpFraming FrameJump(const JumpFramingInput& input) {
  VELMORA_CHECK_OR_RETURN(!input.hips_path.empty(), JumpFraming{});
  VELMORA_CHECK(input.vertical_fov_degrees > 0.0f && input.vertical_fov_degrees < 180.0f);
  VELMORA_CHECK(input.aspect > 0.0f);
  JumpFraming framing;

  // Heading of the travel, degrees from +Z towards +X; a path that does not
  // move keeps the skater as authored.
  const Vec3 travel = input.hips_path.back() - input.hips_path.front();
  if (travel.x * travel.x + travel.z * travel.z > 1e-6f) {
    const float heading = glm::degrees(std::atan2(travel.x, travel.z));
    // A positive turn about +Y carries +Z towards +X, so it adds to the heading: travel along -X
    // has heading -90 and gets yaw 180.
    framing.yaw_degrees = 90.0f - heading;
  }

  Vec3 lo(std::numeric_limits<float>::max());
  Vec3 hi(std::numeric_limits<float>::lowest());
  // The offset is still zero here, so ApplyFraming only turns the point; the offset must be set
  // after both loops.
  auto grow = [&](Vec3 p) {
    const Vec3 turned = ApplyFraming(framing, p);
    lo = glm::min(lo, turned);
    hi = glm::max(hi, turned);
  };
  for (const Vec3& p : input.hips_path) grow(p);
  for (const Vec3& p : input.body_points) grow(p);
  lo.y = std::min(lo.y, 0.0f);  // the ice is always in the picture

  framing.offset = Vec3(-0.5f * (lo.x + hi.x), 0.0f, -0.5f * (lo.z + hi.z));
  framing.bounds_min = lo + framing.offset;
  framing.bounds_max = hi + framing.offset;

  VELMORA_CHECK(input.elevation_degrees >= 0.0f && input.elevation_degrees < 90.0f);
  const Vec3 extent = framing.bounds_max - framing.bounds_min;
  const float pitch = glm::radians(input.elevation_degrees);
  // Seen from above the depth of the bounds adds to their height in the view.
  const float seen_height = extent.y * std::cos(pitch) + extent.z * std::sin(pitch);
  const float seen_depth = extent.z * std::cos(pitch) + extent.y * std::sin(pitch);
  const float half_width = 0.5f * extent.x * (1.0f + 2.0f * input.margin);
  const float half_height = 0.5f * seen_height * (1.0f + 2.0f * input.margin);
  const float tan_half = std::tan(glm::radians(0.5f * input.vertical_fov_degrees));
  // At fov 30, aspect 16:9, margin 0.12 and elevation 0, a box 6 wide and 2 high needs about 4.6
  // for height and 7.8 for width, so width decides.
  const float distance_for_height = half_height / tan_half;
  const float distance_for_width = half_width / (tan_half * input.aspect);
  // Measured from the centre plane; the near face of the bounds is closer by half the depth.
  const float distance = std::max(distance_for_height, distance_for_width) + 0.5f * seen_depth;

  const float centre_y = 0.5f * (framing.bounds_min.y + framing.bounds_max.y);
  framing.target = Vec3(0.0f, centre_y, 0.0f);
  framing.eye = framing.target + distance * Vec3(0.0f, std::sin(pitch), -std::cos(pitch));
  return framing;
}

}  // namespace velmora::engine::samples
