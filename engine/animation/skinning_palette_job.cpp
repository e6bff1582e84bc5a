/*
 * Builds the matrix palette for a skinned mesh and inverts bind poses for content that lacks the
 * inverses. Run calls Validate before it writes, so a false result leaves the output untouched.
 */
#include "engine/animation/skinning_palette_job.h"

#include "engine/core/check.h"

namespace velmora::engine::animation {

bool SkinningPaletteJob::Validate() const {
  if (output.size() < inverse_bind.size()) return false;
  if (joint_of_entry.empty()) return model.size() >= inverse_bind.size();
  if (joint_of_entry.size() != inverse_bind.size()) return false;
  for (const int joint : joint_of_entry) {
    if (joint < 0 || static_cast<std::size_t>(joint) >= model.size()) return false;
  }
  return true;
}

bool SkinningPaletteJob::Run() const {
  if (!Validate()) return false;
  for (std::size_t i = 0; i < inverse_bind.size(); ++i) {
    const std::size_t joint =
        joint_of_entry.empty() ? i : static_cast<std::size_t>(joint_of_entry[i]);
    // The right-hand matrix acts on the vertex first: bind space to joint space, then joint space
    // to the current pose.
    output[i] = model[joint] * inverse_bind[i];
  }
  return true;
}

void InvertBindMatrices(std::span<const Mat4> bind_model, std::span<Mat4> inverse_bind) {
  VELMORA_CHECK_OR_RETURN(inverse_bind.size() >= bind_model.size());
  for (std::size_t i = 0; i < bind_model.size(); ++i) inverse_bind[i] = glm::inverse(bind_model[i]);
}

}  // namespace velmora::engine::animation
