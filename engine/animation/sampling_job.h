#pragma once

// SamplingJob: local joint poses of `clip` at `time` seconds. Joints without a
// track, and channels without keys, take the skeleton's rest pose. The time is
// clamped to [0, duration]; wrapping (loops, ping-pong) is the caller's business.

#include <span>

#include "engine/animation/animation_clip.h"
#include "engine/animation/joint_pose.h"
#include "engine/animation/skeleton.h"

namespace velmora::engine::animation {

struct SamplingJob {
  const AnimationClip* clip = nullptr;
  const Skeleton* skeleton = nullptr;
  float time = 0.0f;            // seconds
  std::span<JointPose> output;  // at least skeleton->Joint_count() entries

  // Both inputs set, the clip has no more tracks than the skeleton has joints and
  // the output is large enough.
  bool Validate() const;
  // Writes the first Joint_count() poses of `output`; false (and nothing written)
  // when Validate() fails.
  bool Run() const;
};

}  // namespace velmora::engine::animation
