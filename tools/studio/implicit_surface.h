#pragma once

// Implicit surfaces made of smoothly blended shapes (signed distance fields joined
// by a smooth minimum) and their triangulation by surface nets on a regular grid.
// One field gives one seamless, closed surface; normals come from the field's gradient.

#include <cstdint>
#include <vector>

#include "engine/core/math.h"

namespace velmora::studio {

using engine::Mat3;
using engine::Vec3;

struct ImplicitShape {
  enum class Kind { Round_cone, Ellipsoid, Rounded_box };
  Kind kind = Kind::Ellipsoid;
  // Round cone: a sphere of radius_a at a swept to a sphere of radius_b at b.
  Vec3 a{0.0f}, b{0.0f};
  float radius_a = 0.0f, radius_b = 0.0f;
  // Ellipsoid and rounded box: centre, orientation (columns are the local axes) and
  // half-extents; the box's corners are rounded by `rounding`.
  Vec3 centre{0.0f};
  Mat3 axes{1.0f};
  Vec3 radii{0.1f};
  float rounding = 0.0f;
  int joint = 0;  // joint that carries the shape, for skinning
  int tag = 0;    // free label for the caller (e.g. a colour region)

  static ImplicitShape RoundCone(Vec3 a, float radius_a, Vec3 b, float radius_b, int joint,
                                 int tag = 0);
  static ImplicitShape Ellipsoid(Vec3 centre, Vec3 radii, int joint, int tag = 0,
                                 Mat3 axes = Mat3(1.0f));
  static ImplicitShape RoundedBox(Vec3 centre, Vec3 half_extents, float rounding, int joint,
                                  int tag = 0, Mat3 axes = Mat3(1.0f));

  // Signed distance (negative inside); exact for cones and boxes, a close bound for ellipsoids.
  float Distance(Vec3 p) const;
  // Axis-aligned bounds.
  void Bounds(Vec3& min, Vec3& max) const;
};

struct ImplicitSurface {
  std::vector<ImplicitShape> shapes;
  float blend = 0.025f;  // metres over which neighbouring shapes merge

  float Evaluate(Vec3 p) const;
  Vec3 Gradient(Vec3 p, float step) const;  // unit outward normal
  void Bounds(Vec3& min, Vec3& max) const;
};

struct SurfaceMesh {
  std::vector<Vec3> positions;
  std::vector<Vec3> normals;
  std::vector<uint32_t> indices;  // triangles; counterclockwise seen from outside in a
                                  // right-handed reading: cross(b - a, c - a) points out
};

// Triangulates the zero level of `surface` on a grid of `cell` metres.
SurfaceMesh MeshSurface(const ImplicitSurface& surface, float cell);

// Smooth minimum of two distances with blend radius k (polynomial form).
float SmoothMin(float a, float b, float k);

}  // namespace velmora::studio
