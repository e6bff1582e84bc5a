/*
 * Walks the joints in index order, multiplying each local matrix onto its parent's finished one.
 */
#include "engine/animation/local_to_model_job.h"

namespace velmora::engine::animation {

bool LocalToModelJob::Validate() const {
  if (!skeleton) return false;
  const auto count = static_cast<std::size_t>(skeleton->Joint_count());
  return input.size() >= count && output.size() >= count;
}

bool LocalToModelJob::Run() const {
  if (!Validate()) return false;
  const std::span<const int> parents = skeleton->Parents();
  for (std::size_t joint = 0; joint < parents.size(); ++joint) {
    const int parent = parents[joint];
    const Mat4& parent_matrix =
        parent == Skeleton::kNoParent ? root : output[static_cast<std::size_t>(parent)];
    // The parent's entry was written earlier in this loop: Skeleton::Create rejects a parent index
    // that is not below the joint's own.
    output[joint] = parent_matrix * input[joint].Matrix();
  }
  return true;
}

}  // namespace velmora::engine::animation
