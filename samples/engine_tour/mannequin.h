#pragma once

// A procedurally built test figure: a 17-joint skeleton with a smooth skinned
// body of tapered capsules (torso, head, limbs), 1.8 units tall, standing on
// y = 0, facing +Z. Used where a real avatar would be, to exercise skinning.

#include <vector>

#include "engine/animation/joint_pose.h"
#include "engine/animation/skeleton.h"
#include "engine/render/mesh_data.h"

namespace velmora::engine::samples {

namespace mannequin_joint {
inline constexpr int kPelvis = 0, kSpine = 1, kChest = 2, kNeck = 3, kHead = 4;
inline constexpr int kLeftShoulder = 5, kLeftElbow = 6, kLeftWrist = 7;
inline constexpr int kRightShoulder = 8, kRightElbow = 9, kRightWrist = 10;
inline constexpr int kLeftHip = 11, kLeftKnee = 12, kLeftAnkle = 13;
inline constexpr int kRightHip = 14, kRightKnee = 15, kRightAnkle = 16;
inline constexpr int kCount = 17;
}  // namespace mannequin_joint

struct Mannequin {
  animation::Skeleton skeleton;
  render::MeshData mesh;           // bone indices are joint indices
  std::vector<Mat4> inverse_bind;  // one per joint
};

// `segments`: vertices around each capsule (at least 6).
Mannequin BuildMannequin(int segments = 20);

// Local joint poses at `seconds`: arms lifting and folding, knees bending, a
// gentle breathing sway. Deterministic in `seconds`.
void PoseMannequin(const animation::Skeleton& skeleton, float seconds,
                   std::vector<animation::JointPose>& out);

}  // namespace velmora::engine::samples
