/*
 * Blends two rotations by weighting both quaternions along the arc between them.
 */
#include "engine/animation/joint_pose.h"

namespace velmora::engine::animation {

Quat InterpolateRotation(Quat a, Quat b, float t) {
  float cos_angle = glm::dot(a, b);
  if (cos_angle < 0.0f) {
    b = -b;
    cos_angle = -cos_angle;
  }
  // Nearly equal rotations bring sin_angle close to 0, and the divisions further down would break
  // down.
  if (cos_angle > 0.99999f) {
    return glm::normalize(a * (1.0f - t) + b * t);
  }
  const float angle = std::acos(glm::clamp(cos_angle, -1.0f, 1.0f));
  const float sin_angle = std::sin(angle);
  const float wa = std::sin((1.0f - t) * angle) / sin_angle;
  const float wb = std::sin(t * angle) / sin_angle;
  return glm::normalize(a * wa + b * wb);
}

}  // namespace velmora::engine::animation
