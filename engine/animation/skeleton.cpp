/*
 * Builds a joint hierarchy as parallel arrays, where index i means the same joint in names,
 * parents and rest poses, plus a map from name to index. Create checks each joint before storing
 * it and gives up at the first bad one, returning no partial skeleton.
 */
#include "engine/animation/skeleton.h"

#include "engine/core/check.h"

namespace velmora::engine::animation {

std::optional<Skeleton> Skeleton::Create(std::vector<Joint> joints, std::string* error) {
  auto fail = [error](std::string text) -> std::optional<Skeleton> {
    if (error) *error = std::move(text);
    return std::nullopt;
  };
  Skeleton skeleton;
  skeleton.names_.reserve(joints.size());
  skeleton.parents_.reserve(joints.size());
  skeleton.rest_.reserve(joints.size());
  for (std::size_t i = 0; i < joints.size(); ++i) {
    Joint& joint = joints[i];
    if (joint.name.empty()) return fail("Skeleton joint " + std::to_string(i) + " has no name");
    // Joint 2 may have parent 0 or 1, but not 2 or higher. This also rules out cycles.
    if (joint.parent != kNoParent && (joint.parent < 0 || joint.parent >= static_cast<int>(i))) {
      return fail("Skeleton joint \"" + joint.name +
                  "\" has a parent that does not come before it");
    }
    // The map keeps its own copy of the name, so the string can be moved into names_ once the
    // repeat check has used it.
    const auto [it, inserted] = skeleton.index_by_name_.emplace(joint.name, static_cast<int>(i));
    if (!inserted) return fail("Skeleton joint name \"" + joint.name + "\" repeats");
    skeleton.names_.push_back(std::move(joint.name));
    skeleton.parents_.push_back(joint.parent);
    skeleton.rest_.push_back(joint.rest);
  }
  return skeleton;
}

const std::string& Skeleton::Joint_name(int joint) const {
  // Static, so the reference returned for a bad index stays valid after the call.
  static const std::string kNoName;
  VELMORA_CHECK_OR_RETURN(joint >= 0 && joint < Joint_count(), kNoName);
  return names_[static_cast<std::size_t>(joint)];
}

int Skeleton::Parent(int joint) const {
  VELMORA_CHECK_OR_RETURN(joint >= 0 && joint < Joint_count(), -1);
  return parents_[static_cast<std::size_t>(joint)];
}

int Skeleton::FindJoint(std::string_view name) const {
  const auto it = index_by_name_.find(std::string(name));
  return it == index_by_name_.end() ? -1 : it->second;
}

}  // namespace velmora::engine::animation
