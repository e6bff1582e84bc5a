#pragma once

// JumpFraming: where to put a jump so that a fixed side camera sees all of it.
//
// Input is plain data sampled from the clip in the skater's own space: the hips
// path and the body's joint positions over the whole clip. The output turns the
// skater so the hips travel along +X, centres the path on the origin (the
// floor stays at y = 0), and places a camera on -Z looking along +Z that holds
// every sampled point inside its view with a margin, raised by the elevation
// (so that what lies flat on the ice shows its width). Because the camera and the
// origin lie in the plane x = 0, a mirror across that plane (negative x scale
// on a parent at the origin) gives exactly the horizontally mirrored picture.

#include <span>

#include "engine/core/math.h"

namespace velmora::engine::samples {

struct JumpFramingInput {
  std::span<const Vec3> hips_path;    // in clip order; at least one point
  std::span<const Vec3> body_points;  // every point that must be seen; may be empty
  float vertical_fov_degrees = 30.0f;
  float aspect = 16.0f / 9.0f;     // width / height of the view
  float margin = 0.12f;            // fraction of the framed extent added on each side
  float elevation_degrees = 0.0f;  // the camera looks down on the jump by this angle, in [0, 90)
};

struct JumpFraming {
  float yaw_degrees = 0.0f;  // turn about +Y applied to the skater (before the offset)
  Vec3 offset{0.0f};         // then this translation (y is always 0)
  Vec3 bounds_min{0.0f};     // the points after turn and offset
  Vec3 bounds_max{0.0f};
  Vec3 eye{0.0f, 1.0f, -5.0f};
  Vec3 target{0.0f, 1.0f, 0.0f};
};

// Sample indices [first, last] of the clip that the camera frames.
struct SampleWindow {
  int first = 0;
  int last = 0;
};

// The jump within a clip: the samples where the lowest foot is more than
// `lift` metres above its lowest height of the whole clip (the flight), widened
// by `margin` samples each side and kept inside the clip. Without a flight (no
// sample lifts off) the whole clip. Contract: `lowest_foot_heights` not empty.
SampleWindow FindJumpWindow(std::span<const float> lowest_foot_heights, float lift, int margin);

// Contract: hips_path is not empty, fov in (0, 180), aspect > 0, elevation in [0, 90).
JumpFraming FrameJump(const JumpFramingInput& input);

// The skater-space point `p` placed by `framing` (turn, then offset).
Vec3 ApplyFraming(const JumpFraming& framing, Vec3 p);

}  // namespace velmora::engine::samples
