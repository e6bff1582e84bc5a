#pragma once

// Skeleton: the joint hierarchy an animation clip is authored against. Joints are
// stored parents first, so a single forward pass visits every parent before its
// children. Names are resolved to indices once, when the skeleton is built.

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/animation/joint_pose.h"

namespace velmora::engine::animation {

class Skeleton {
 public:
  static constexpr int kNoParent = -1;

  struct Joint {
    std::string name;
    int parent = kNoParent;  // index of an earlier joint, or kNoParent for a root
    JointPose rest;          // local rest (bind) pose
  };

  Skeleton() = default;

  // Builds a skeleton from content. Fails (nullopt, `error` filled with a fixed
  // text naming the joint) when a parent index does not point to an earlier joint,
  // a name is empty or a name repeats.
  static std::optional<Skeleton> Create(std::vector<Joint> joints, std::string* error = nullptr);

  int Joint_count() const { return static_cast<int>(names_.size()); }
  const std::string& Joint_name(int joint) const;
  int Parent(int joint) const;
  std::span<const int> Parents() const { return parents_; }
  std::span<const std::string> Joint_names() const { return names_; }
  std::span<const JointPose> Rest_poses() const { return rest_; }

  // Index of the joint called `name`, or -1.
  int FindJoint(std::string_view name) const;

 private:
  std::vector<std::string> names_;
  std::vector<int> parents_;
  std::vector<JointPose> rest_;
  std::unordered_map<std::string, int> index_by_name_;
};

}  // namespace velmora::engine::animation
