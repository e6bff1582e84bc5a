/*
 * Decides where a ray enters a box or sphere, whether two shapes overlap, and how large their
 * axis-aligned bounds are. Box tests first move the problem into a box's own frame, where its
 * faces line up with the axes and each axis can be handled separately. The functions share no
 * state and rely on their inputs: ray directions of unit length, orthonormal box axes, and sizes
 * that are not negative.
 */
#include "engine/physics/shapes.h"

#include <cmath>
#include <limits>

namespace velmora::engine::physics {

std::optional<RayIntersection> IntersectRay(Vec3 origin, Vec3 direction, float max_distance,
                                            const OrientedBox& box) {
  // Slabs in the box's own frame.
  const Mat3 to_local = glm::transpose(box.axes);
  const Vec3 o = to_local * (origin - box.center);
  const Vec3 d = to_local * direction;
  const Vec3 h = box.half_extents;
  if (std::abs(o.x) <= h.x && std::abs(o.y) <= h.y && std::abs(o.z) <= h.z) return std::nullopt;
  // The origin is outside, so the entry is the latest slab entry.
  float enter = -std::numeric_limits<float>::infinity();
  float leave = std::numeric_limits<float>::infinity();
  int enter_axis = -1;
  for (int i = 0; i < 3; ++i) {
    if (std::abs(d[i]) < 1e-12f) {
      if (std::abs(o[i]) > h[i]) return std::nullopt;  // parallel and outside this slab
      continue;
    }
    // With h.x = 1, o.x = -3 and d.x = 1 the slab is entered at 2 and left at 4. For a negative d
    // the two values come out reversed, hence the swap.
    float t_near = (-h[i] - o[i]) / d[i];
    float t_far = (h[i] - o[i]) / d[i];
    if (t_near > t_far) std::swap(t_near, t_far);
    if (t_near > enter) {
      enter = t_near;
      enter_axis = i;
    }
    leave = std::min(leave, t_far);
  }
  // The ray misses when it leaves one slab before entering another; a negative entry means the box
  // lies behind the origin.
  if (enter_axis < 0 || enter > leave || enter < 0.0f || enter > max_distance) return std::nullopt;
  Vec3 local_normal(0.0f);
  // A ray moving toward positive values enters through the negative face, so the normal opposes
  // the direction on that axis.
  local_normal[enter_axis] = d[enter_axis] > 0.0f ? -1.0f : 1.0f;
  return RayIntersection{enter, box.axes * local_normal};
}

std::optional<RayIntersection> IntersectRay(Vec3 origin, Vec3 direction, float max_distance,
                                            const Sphere& sphere) {
  const Vec3 m = origin - sphere.center;
  const float b = glm::dot(m, direction);
  const float c = glm::dot(m, m) - sphere.radius * sphere.radius;
  if (c <= 0.0f) return std::nullopt;  // starts inside or on the surface
  if (b > 0.0f) return std::nullopt;   // outside and pointing away
  const float discriminant = b * b - c;
  if (discriminant < 0.0f) return std::nullopt;
  // The smaller root is the entry point. From 3 units away, aimed at the centre of a sphere of
  // radius 1: b = -3, c = 8, the discriminant is 1 and t = 2.
  const float t = -b - std::sqrt(discriminant);
  if (t > max_distance) return std::nullopt;
  const Vec3 point = origin + direction * t;
  const Vec3 outward = point - sphere.center;
  const float length = glm::length(outward);
  return RayIntersection{t, length > 0.0f ? outward / length : -direction};
}

bool Overlaps(const OrientedBox& a, const OrientedBox& b) {
  // Separating-axis test over the 3 + 3 face normals and 9 edge cross products,
  // all in a's frame. The epsilon keeps near-parallel edge pairs from producing
  // a false separating axis out of rounding noise.
  constexpr float kEpsilon = 1e-6f;
  float r[3][3];
  float abs_r[3][3];
  for (int i = 0; i < 3; ++i) {
    for (int j = 0; j < 3; ++j) {
      r[i][j] = glm::dot(a.axes[i], b.axes[j]);
      abs_r[i][j] = std::abs(r[i][j]) + kEpsilon;
    }
  }
  const Vec3 offset = b.center - a.center;
  const Vec3 t(glm::dot(offset, a.axes[0]), glm::dot(offset, a.axes[1]),
               glm::dot(offset, a.axes[2]));
  const Vec3& ea = a.half_extents;
  const Vec3& eb = b.half_extents;
  for (int i = 0; i < 3; ++i) {
    const float ra = ea[i];
    // This is b's half-width projected onto a's axis i. Two aligned boxes with half extents 0.5
    // and centres 1.2 apart on x separate here, as 1.2 exceeds about 1.0.
    const float rb = eb[0] * abs_r[i][0] + eb[1] * abs_r[i][1] + eb[2] * abs_r[i][2];
    if (std::abs(t[i]) > ra + rb) return false;
  }
  for (int j = 0; j < 3; ++j) {
    const float ra = ea[0] * abs_r[0][j] + ea[1] * abs_r[1][j] + ea[2] * abs_r[2][j];
    const float rb = eb[j];
    const float distance = std::abs(t[0] * r[0][j] + t[1] * r[1][j] + t[2] * r[2][j]);
    if (distance > ra + rb) return false;
  }
  for (int i = 0; i < 3; ++i) {
    const int i1 = (i + 1) % 3;
    const int i2 = (i + 2) % 3;
    for (int j = 0; j < 3; ++j) {
      const int j1 = (j + 1) % 3;
      const int j2 = (j + 2) % 3;
      // The axis is a's edge i crossed with b's edge j. Both edges are perpendicular to it, so
      // ea[i] and eb[j] drop out. It is not normalised, but both radii and the distance carry the
      // same factor, so the comparison holds.
      const float ra = ea[i1] * abs_r[i2][j] + ea[i2] * abs_r[i1][j];
      const float rb = eb[j1] * abs_r[i][j2] + eb[j2] * abs_r[i][j1];
      const float distance = std::abs(t[i2] * r[i1][j] - t[i1] * r[i2][j]);
      if (distance > ra + rb) return false;
    }
  }
  return true;
}

bool Overlaps(const Sphere& sphere, const OrientedBox& box) {
  const Vec3 local = glm::transpose(box.axes) * (sphere.center - box.center);
  // Clamping gives the box point nearest the sphere's centre; a centre inside the box gives a gap
  // of zero and so overlaps.
  const Vec3 closest = glm::clamp(local, -box.half_extents, box.half_extents);
  const Vec3 gap = local - closest;
  return glm::dot(gap, gap) <= sphere.radius * sphere.radius;
}

bool Overlaps(const Sphere& a, const Sphere& b) {
  const Vec3 gap = a.center - b.center;
  const float reach = a.radius + b.radius;
  return glm::dot(gap, gap) <= reach * reach;
}

Aabb BoundsOf(const OrientedBox& box) {
  Vec3 extents(0.0f);
  // Each axis adds its absolute reach. A box with half extents 0.5 turned 45 degrees about z
  // reaches about 0.707 on x and y.
  for (int i = 0; i < 3; ++i) extents += glm::abs(box.axes[i]) * box.half_extents[i];
  return {box.center, extents};
}

Aabb BoundsOf(const Sphere& sphere) { return {sphere.center, Vec3(sphere.radius)}; }

}  // namespace velmora::engine::physics
