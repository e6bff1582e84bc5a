#pragma once

// Two-bone limb inverse kinematics: places a hip-knee-ankle chain so that the ankle
// reaches a target, the knee bending towards a pole direction.

#include "engine/core/math.h"

namespace velmora::studio {

using engine::Quat;
using engine::Vec3;

struct TwoBoneSolution {
  Vec3 middle{0.0f};       // knee position
  Vec3 end{0.0f};          // ankle position actually reached
  float extension = 0.0f;  // root-to-end distance over the chain's full length
  bool reached = false;    // the target was within reach
};

// `root` is the hip, lengths are thigh and shin in metres; `pole` is a direction
// the knee should point to (it need not be perpendicular to the leg). Targets
// beyond reach are approached along the same line, the chain kept just short of straight.
TwoBoneSolution SolveTwoBone(Vec3 root, float upper_length, float lower_length, Vec3 target,
                             Vec3 pole);

// Rotation taking the frame (axis_from, secondary_from) onto (axis_to, secondary_to):
// the axes match exactly, the secondaries as nearly as the axes allow.
Quat RotationFromAxes(Vec3 axis_from, Vec3 secondary_from, Vec3 axis_to, Vec3 secondary_to);

// Shortest rotation turning direction `from` onto direction `to`.
Quat RotationBetween(Vec3 from, Vec3 to);

}  // namespace velmora::studio
