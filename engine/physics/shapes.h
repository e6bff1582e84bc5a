#pragma once

// World-space collision shapes and their exact tests. Plain maths: colliders
// build these from their transforms, the physics world runs the tests.
// Touching shapes (distance exactly 0) count as overlapping.

#include <optional>

#include "engine/core/math.h"

namespace velmora::engine::physics {

struct OrientedBox {
  Vec3 center{0.0f};
  Mat3 axes{1.0f};          // orthonormal columns: the box's local x, y, z in world space
  Vec3 half_extents{0.5f};  // along each axis, >= 0
};

struct Sphere {
  Vec3 center{0.0f};
  float radius = 0.5f;  // >= 0
};

struct Aabb {
  Vec3 center{0.0f};
  Vec3 extents{0.0f};  // half sizes
  Vec3 Min() const { return center - extents; }
  Vec3 Max() const { return center + extents; }
};

struct RayIntersection {
  float distance = 0.0f;  // along the unit direction
  Vec3 normal{0.0f};      // outward surface normal at the hit, unit length
};

// Where a ray from `origin` along unit `direction` first enters the shape within
// `max_distance`. A ray that starts inside (or on the surface of) a shape does not
// hit it: casts report surfaces the ray enters, so a probe inside a volume still
// finds what lies beyond.
std::optional<RayIntersection> IntersectRay(Vec3 origin, Vec3 direction, float max_distance,
                                            const OrientedBox& box);
std::optional<RayIntersection> IntersectRay(Vec3 origin, Vec3 direction, float max_distance,
                                            const Sphere& sphere);

bool Overlaps(const OrientedBox& a, const OrientedBox& b);  // separating axes
bool Overlaps(const Sphere& sphere, const OrientedBox& box);
bool Overlaps(const Sphere& a, const Sphere& b);

// Smallest axis-aligned box around each shape.
Aabb BoundsOf(const OrientedBox& box);
Aabb BoundsOf(const Sphere& sphere);

}  // namespace velmora::engine::physics
