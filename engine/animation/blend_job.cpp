/*
 * Mixes two local poses joint by joint; a failed size check leaves the output untouched, as do
 * entries beyond the inputs' size.
 */
#include "engine/animation/blend_job.h"

#include <algorithm>

namespace velmora::engine::animation {

bool BlendJob::Validate() const {
  return first.size() == second.size() && output.size() >= first.size();
}

bool BlendJob::Run() const {
  if (!Validate()) return false;
  const float w = std::clamp(weight, 0.0f, 1.0f);
  for (std::size_t i = 0; i < first.size(); ++i) {
    // Copied first, so writing output[i] cannot alter an aliased input before all three channels
    // are mixed.
    const JointPose a = first[i];
    const JointPose b = second[i];
    output[i].translation = a.translation + (b.translation - a.translation) * w;
    output[i].rotation = InterpolateRotation(a.rotation, b.rotation, w);
    output[i].scale = a.scale + (b.scale - a.scale) * w;
  }
  return true;
}

}  // namespace velmora::engine::animation
