#pragma once

// BlendJob: mixes two local poses of the same skeleton. `weight` is the share of
// `second`: 0 gives `first`, 1 gives `second`. Translations and scales mix
// linearly, rotations along the shorter arc. `output` may alias either input.

#include <span>

#include "engine/animation/joint_pose.h"

namespace velmora::engine::animation {

struct BlendJob {
  std::span<const JointPose> first;
  std::span<const JointPose> second;
  float weight = 0.0f;  // clamped to [0, 1]
  std::span<JointPose> output;

  // Inputs of equal size and an output at least that large.
  bool Validate() const;
  bool Run() const;
};

}  // namespace velmora::engine::animation
