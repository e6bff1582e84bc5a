#pragma once

// Local transform of one joint relative to its parent: translation, rotation,
// scale, applied scale first, then rotation, then translation.

#include "engine/core/math.h"

namespace velmora::engine::animation {

struct JointPose {
  Vec3 translation{0.0f};
  Quat rotation = IdentityQuat();
  Vec3 scale{1.0f};

  Mat4 Matrix() const { return Trs(translation, rotation, scale); }
};

// Rotation between `a` (t = 0) and `b` (t = 1) along the shorter arc: `b` is
// negated when the two lie in opposite hemispheres. Spherical for wide angles,
// normalised-linear below half a degree where the two agree to float precision.
Quat InterpolateRotation(Quat a, Quat b, float t);

}  // namespace velmora::engine::animation
