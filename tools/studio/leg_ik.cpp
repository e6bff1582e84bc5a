/*
 * Solves a two-bone chain in closed form and builds rotations that carry one set of directions
 * onto another. SolveTwoBone yields positions only, so bone orientations have to come from the two
 * rotation functions. RotationFromAxes compares two orthonormal bases, while RotationBetween needs
 * just one direction on each side. Nothing is kept between calls.
 */
#include "tools/studio/leg_ik.h"

#include <algorithm>
#include <cmath>

namespace velmora::studio {

namespace {

engine::Mat3 Basis(Vec3 axis, Vec3 secondary) {
  const Vec3 a = glm::normalize(axis);
  Vec3 s = secondary - a * glm::dot(secondary, a);
  if (glm::length(s) < 1e-6f) {
    // A secondary parallel to the axis leaves nothing to normalize, so world Y stands in, or X
    // when the axis is within about 26 degrees of vertical.
    s = std::abs(a.y) < 0.9f ? Vec3(0.0f, 1.0f, 0.0f) : Vec3(1.0f, 0.0f, 0.0f);
    s = s - a * glm::dot(s, a);
  }
  s = glm::normalize(s);
  engine::Mat3 m;
  m[0] = a;
  m[1] = s;
  m[2] = glm::cross(a, s);
  return m;
}

}  // namespace

Quat RotationFromAxes(Vec3 axis_from, Vec3 secondary_from, Vec3 axis_to, Vec3 secondary_to) {
  const engine::Mat3 from = Basis(axis_from, secondary_from);
  const engine::Mat3 to = Basis(axis_to, secondary_to);
  // The transpose of an orthonormal basis is its inverse.
  return glm::normalize(glm::quat_cast(to * glm::transpose(from)));
}

Quat RotationBetween(Vec3 from, Vec3 to) {
  const Vec3 a = glm::normalize(from), b = glm::normalize(to);
  const float c = glm::dot(a, b);
  if (c > 0.99999f) return engine::IdentityQuat();
  if (c < -0.99999f) {
    // Opposite directions have a zero cross product, so any perpendicular axis serves for the half
    // turn.
    Vec3 axis = glm::cross(a, Vec3(1.0f, 0.0f, 0.0f));
    if (glm::length(axis) < 1e-4f) axis = glm::cross(a, Vec3(0.0f, 1.0f, 0.0f));
    return glm::angleAxis(engine::kPi, glm::normalize(axis));
  }
  const Vec3 axis = glm::cross(a, b);
  // s is twice the cosine of the half angle. At 90 degrees c is 0, s is 1.414, and both w and the
  // axis part come to 0.707.
  const float s = std::sqrt((1.0f + c) * 2.0f);
  return glm::normalize(Quat(s * 0.5f, axis.x / s, axis.y / s, axis.z / s));
}

TwoBoneSolution SolveTwoBone(Vec3 root, float upper_length, float lower_length, Vec3 target,
                             Vec3 pole) {
  TwoBoneSolution solution;
  const float full = upper_length + lower_length;
  Vec3 to_target = target - root;
  float distance = glm::length(to_target);
  const Vec3 u = distance > 1e-6f ? to_target / distance : Vec3(0.0f, -1.0f, 0.0f);
  const float max_reach = full * 0.9995f;
  const float min_reach = std::abs(upper_length - lower_length) + 1e-4f;
  solution.reached = distance <= max_reach && distance >= min_reach;
  distance = std::clamp(distance, min_reach, max_reach);
  solution.extension = distance / full;
  // Angle at the root between the leg line and the thigh (law of cosines).
  const float cos_a =
      std::clamp((upper_length * upper_length + distance * distance - lower_length * lower_length) /
                     (2.0f * upper_length * distance),
                 -1.0f, 1.0f);
  // Lengths 3 and 4 with distance 5 give cosine 0.6 and sine 0.8, so the knee lies 1.8 along the
  // line and 2.4 towards the pole.
  const float sin_a = std::sqrt(std::max(0.0f, 1.0f - cos_a * cos_a));
  Vec3 v = pole - u * glm::dot(pole, u);
  if (glm::length(v) < 1e-6f) {
    v = std::abs(u.z) < 0.9f ? Vec3(0.0f, 0.0f, 1.0f) : Vec3(0.0f, 1.0f, 0.0f);
    v = v - u * glm::dot(v, u);
  }
  v = glm::normalize(v);
  solution.middle = root + upper_length * (cos_a * u + sin_a * v);
  solution.end = root + u * distance;
  return solution;
}

}  // namespace velmora::studio
