#pragma once

// LocalToModelJob: model-space matrices of every joint from local poses, by
// concatenating each joint's local matrix onto its parent's in one forward pass
// (parents come first in a Skeleton). Roots are placed by `root`.

#include <span>

#include "engine/animation/joint_pose.h"
#include "engine/animation/skeleton.h"

namespace velmora::engine::animation {

struct LocalToModelJob {
  const Skeleton* skeleton = nullptr;
  std::span<const JointPose> input;  // at least Joint_count() local poses
  Mat4 root{1.0f};                   // parent matrix of the root joints
  std::span<Mat4> output;            // at least Joint_count() matrices

  bool Validate() const;
  bool Run() const;
};

}  // namespace velmora::engine::animation
