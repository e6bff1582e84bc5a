#include "tools/studio/implicit_surface.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "engine/core/check.h"

namespace velmora::studio {

namespace {

float Dot2(Vec3 v) { return glm::dot(v, v); }

}  // namespace

float SmoothMin(float a, float b, float k) {
  if (k <= 0.0f) return std::min(a, b);
  const float h = std::max(k - std::abs(a - b), 0.0f) / k;
  return std::min(a, b) - h * h * k * 0.25f;
}

ImplicitShape ImplicitShape::RoundCone(Vec3 a, float radius_a, Vec3 b, float radius_b, int joint,
                                       int tag) {
  ImplicitShape s;
  s.kind = Kind::Round_cone;
  s.a = a;
  s.b = b;
  s.radius_a = radius_a;
  s.radius_b = radius_b;
  s.joint = joint;
  s.tag = tag;
  return s;
}

ImplicitShape ImplicitShape::Ellipsoid(Vec3 centre, Vec3 radii, int joint, int tag, Mat3 axes) {
  ImplicitShape s;
  s.kind = Kind::Ellipsoid;
  s.centre = centre;
  s.radii = radii;
  s.axes = axes;
  s.joint = joint;
  s.tag = tag;
  return s;
}

ImplicitShape ImplicitShape::RoundedBox(Vec3 centre, Vec3 half_extents, float rounding, int joint,
                                        int tag, Mat3 axes) {
  ImplicitShape s;
  s.kind = Kind::Rounded_box;
  s.centre = centre;
  s.radii = half_extents;
  s.rounding = rounding;
  s.axes = axes;
  s.joint = joint;
  s.tag = tag;
  return s;
}

float ImplicitShape::Distance(Vec3 p) const {
  switch (kind) {
    case Kind::Round_cone: {
      // Sphere-swept cone between two spheres of different radii.
      const Vec3 ba = b - a;
      const float l2 = glm::dot(ba, ba);
      if (l2 < 1e-12f) return glm::length(p - a) - std::max(radius_a, radius_b);
      const float rr = radius_a - radius_b;
      const float a2 = l2 - rr * rr;
      const float il2 = 1.0f / l2;
      const Vec3 pa = p - a;
      const float y = glm::dot(pa, ba);
      const float z = y - l2;
      const float x2 = Dot2(pa * l2 - ba * y);
      const float y2 = y * y * l2;
      const float z2 = z * z * l2;
      const float k = (rr > 0.0f ? 1.0f : (rr < 0.0f ? -1.0f : 0.0f)) * rr * rr * x2;
      const float sz = z > 0.0f ? 1.0f : (z < 0.0f ? -1.0f : 0.0f);
      const float sy = y > 0.0f ? 1.0f : (y < 0.0f ? -1.0f : 0.0f);
      if (sz * a2 * z2 > k) return std::sqrt(x2 + z2) * il2 - radius_b;
      if (sy * a2 * y2 < k) return std::sqrt(x2 + y2) * il2 - radius_a;
      return (std::sqrt(std::max(x2 * a2 * il2, 0.0f)) + y * rr) * il2 - radius_a;
    }
    case Kind::Ellipsoid: {
      const Vec3 q = glm::transpose(axes) * (p - centre);
      const float k0 = glm::length(q / radii);
      const float k1 = glm::length(q / (radii * radii));
      if (k1 < 1e-9f) return -std::min(radii.x, std::min(radii.y, radii.z));
      return k0 * (k0 - 1.0f) / k1;
    }
    case Kind::Rounded_box: {
      const Vec3 q = glm::abs(glm::transpose(axes) * (p - centre)) - (radii - Vec3(rounding));
      return glm::length(glm::max(q, Vec3(0.0f))) +
             std::min(std::max(q.x, std::max(q.y, q.z)), 0.0f) - rounding;
    }
  }
  return 1e9f;
}

void ImplicitShape::Bounds(Vec3& min, Vec3& max) const {
  if (kind == Kind::Round_cone) {
    min = glm::min(a - Vec3(radius_a), b - Vec3(radius_b));
    max = glm::max(a + Vec3(radius_a), b + Vec3(radius_b));
    return;
  }
  // Half-extents of the rotated box around the shape.
  Vec3 extent(0.0f);
  for (int axis = 0; axis < 3; ++axis) extent += glm::abs(axes[axis]) * radii[axis];
  min = centre - extent;
  max = centre + extent;
}

float ImplicitSurface::Evaluate(Vec3 p) const {
  float d = 1e9f;
  for (const ImplicitShape& shape : shapes) d = SmoothMin(d, shape.Distance(p), blend);
  return d;
}

Vec3 ImplicitSurface::Gradient(Vec3 p, float step) const {
  const Vec3 dx(step, 0.0f, 0.0f), dy(0.0f, step, 0.0f), dz(0.0f, 0.0f, step);
  const Vec3 g(Evaluate(p + dx) - Evaluate(p - dx), Evaluate(p + dy) - Evaluate(p - dy),
               Evaluate(p + dz) - Evaluate(p - dz));
  const float length = glm::length(g);
  return length > 1e-12f ? g / length : Vec3(0.0f, 1.0f, 0.0f);
}

void ImplicitSurface::Bounds(Vec3& min, Vec3& max) const {
  min = Vec3(1e9f);
  max = Vec3(-1e9f);
  for (const ImplicitShape& shape : shapes) {
    Vec3 lo, hi;
    shape.Bounds(lo, hi);
    min = glm::min(min, lo);
    max = glm::max(max, hi);
  }
}

SurfaceMesh MeshSurface(const ImplicitSurface& surface, float cell) {
  VELMORA_CHECK_OR_RETURN(cell > 0.0f, SurfaceMesh{});
  SurfaceMesh mesh;
  Vec3 lo, hi;
  surface.Bounds(lo, hi);
  lo -= Vec3(2.0f * cell);
  hi += Vec3(2.0f * cell);
  const int nx = static_cast<int>(std::ceil((hi.x - lo.x) / cell)) + 1;
  const int ny = static_cast<int>(std::ceil((hi.y - lo.y) / cell)) + 1;
  const int nz = static_cast<int>(std::ceil((hi.z - lo.z) / cell)) + 1;
  auto node = [&](int i, int j, int k) { return (static_cast<size_t>(k) * ny + j) * nx + i; };
  auto node_position = [&](int i, int j, int k) {
    return lo + Vec3(static_cast<float>(i), static_cast<float>(j), static_cast<float>(k)) * cell;
  };

  // Field at the grid nodes. Shapes far from a node cannot change its value, so
  // each node only evaluates the shapes whose bounds are near it.
  std::vector<float> field(static_cast<size_t>(nx) * ny * nz, 1e9f);
  const float margin = surface.blend + 2.0f * cell;
  for (const ImplicitShape& shape : surface.shapes) {
    Vec3 smin, smax;
    shape.Bounds(smin, smax);
    smin -= Vec3(margin);
    smax += Vec3(margin);
    const int i0 = std::max(0, static_cast<int>((smin.x - lo.x) / cell));
    const int j0 = std::max(0, static_cast<int>((smin.y - lo.y) / cell));
    const int k0 = std::max(0, static_cast<int>((smin.z - lo.z) / cell));
    const int i1 = std::min(nx - 1, static_cast<int>((smax.x - lo.x) / cell) + 1);
    const int j1 = std::min(ny - 1, static_cast<int>((smax.y - lo.y) / cell) + 1);
    const int k1 = std::min(nz - 1, static_cast<int>((smax.z - lo.z) / cell) + 1);
    for (int k = k0; k <= k1; ++k) {
      for (int j = j0; j <= j1; ++j) {
        for (int i = i0; i <= i1; ++i) {
          float& value = field[node(i, j, k)];
          value = SmoothMin(value, shape.Distance(node_position(i, j, k)), surface.blend);
        }
      }
    }
  }

  // A grid face whose corners alternate inside, outside, inside, outside is
  // ambiguous: four surface crossings on one face would join the two cells behind
  // it by four quads and the surface would not be a manifold there. The bilinear
  // value at the face's centre decides whether the inside corners connect; the
  // corner nearest the surface on the losing side then changes side, which moves
  // the surface by less than a cell. Each change can only remove sign changes
  // along its face, so the passes end.
  const float nudge = 1e-5f * cell;
  auto inside = [&](size_t index) { return field[index] < 0.0f; };
  for (int pass = 0; pass < 16; ++pass) {
    bool changed = false;
    auto resolve = [&](size_t n0, size_t n1, size_t n2, size_t n3) {
      // n0..n3 go round the face: n0 and n2 are opposite corners.
      const bool s0 = inside(n0), s1 = inside(n1), s2 = inside(n2), s3 = inside(n3);
      if (!(s0 == s2 && s1 == s3 && s0 != s1)) return;
      const size_t corners[4] = {n0, n1, n2, n3};
      const bool join_inside = field[n0] + field[n1] + field[n2] + field[n3] < 0.0f;
      size_t pick = corners[0];
      float best = 1e30f;
      for (size_t c : corners) {
        if (inside(c) == join_inside) continue;  // only the losing side changes
        const float distance = std::abs(field[c]);
        if (distance < best) {
          best = distance;
          pick = c;
        }
      }
      field[pick] = join_inside ? -nudge : nudge;
      changed = true;
    };
    for (int k = 0; k < nz; ++k) {
      for (int j = 0; j < ny; ++j) {
        for (int i = 0; i < nx; ++i) {
          if (i + 1 < nx && j + 1 < ny) {
            resolve(node(i, j, k), node(i + 1, j, k), node(i + 1, j + 1, k), node(i, j + 1, k));
          }
          if (i + 1 < nx && k + 1 < nz) {
            resolve(node(i, j, k), node(i + 1, j, k), node(i + 1, j, k + 1), node(i, j, k + 1));
          }
          if (j + 1 < ny && k + 1 < nz) {
            resolve(node(i, j, k), node(i, j + 1, k), node(i, j + 1, k + 1), node(i, j, k + 1));
          }
        }
      }
    }
    if (!changed) break;
  }

  // One vertex per cell that the surface crosses, at the mean of the edge crossings.
  const int cx = nx - 1, cy = ny - 1, cz = nz - 1;
  std::vector<int32_t> cell_vertex(static_cast<size_t>(cx) * cy * cz, -1);
  auto cell_index = [&](int i, int j, int k) { return (static_cast<size_t>(k) * cy + j) * cx + i; };
  static constexpr int kEdges[12][2] = {{0, 1}, {2, 3}, {4, 5}, {6, 7}, {0, 2}, {1, 3},
                                        {4, 6}, {5, 7}, {0, 4}, {1, 5}, {2, 6}, {3, 7}};
  for (int k = 0; k < cz; ++k) {
    for (int j = 0; j < cy; ++j) {
      for (int i = 0; i < cx; ++i) {
        std::array<float, 8> v;
        std::array<Vec3, 8> p;
        int inside = 0;
        for (int c = 0; c < 8; ++c) {
          const int di = c & 1, dj = (c >> 1) & 1, dk = (c >> 2) & 1;
          v[c] = field[node(i + di, j + dj, k + dk)];
          p[c] = node_position(i + di, j + dj, k + dk);
          if (v[c] < 0.0f) ++inside;
        }
        if (inside == 0 || inside == 8) continue;
        Vec3 sum(0.0f);
        int count = 0;
        for (const auto& edge : kEdges) {
          const float a = v[edge[0]], b = v[edge[1]];
          if ((a < 0.0f) == (b < 0.0f)) continue;
          const float t = a / (a - b);
          sum += p[edge[0]] + (p[edge[1]] - p[edge[0]]) * t;
          ++count;
        }
        cell_vertex[cell_index(i, j, k)] = static_cast<int32_t>(mesh.positions.size());
        mesh.positions.push_back(sum / static_cast<float>(count));
      }
    }
  }
  mesh.normals.reserve(mesh.positions.size());
  for (const Vec3& position : mesh.positions) {
    mesh.normals.push_back(surface.Gradient(position, 0.5f * cell));
  }

  // One quad for every grid edge the surface crosses, joining the four cells around
  // it. `faces_out` tells whether the listed order of the cells already winds
  // towards the outside (the side of the edge's node that is outside); if not,
  // the quad is turned, so every triangle winds the same way.
  auto emit_quad = [&](bool faces_out, int32_t a, int32_t b, int32_t c, int32_t d) {
    if (a < 0 || b < 0 || c < 0 || d < 0) return;
    if (!faces_out) std::swap(b, d);
    for (uint32_t index : {a, b, c, a, c, d}) mesh.indices.push_back(static_cast<uint32_t>(index));
  };
  for (int k = 1; k < cz; ++k) {
    for (int j = 1; j < cy; ++j) {
      for (int i = 1; i < cx; ++i) {
        const bool here = field[node(i, j, k)] < 0.0f;
        // Cells in y then z order wind about +x, x then z about -y, x then y about +z.
        if (here != (field[node(i + 1, j, k)] < 0.0f)) {
          emit_quad(here, cell_vertex[cell_index(i, j - 1, k - 1)],
                    cell_vertex[cell_index(i, j, k - 1)], cell_vertex[cell_index(i, j, k)],
                    cell_vertex[cell_index(i, j - 1, k)]);
        }
        if (here != (field[node(i, j + 1, k)] < 0.0f)) {
          emit_quad(!here, cell_vertex[cell_index(i - 1, j, k - 1)],
                    cell_vertex[cell_index(i, j, k - 1)], cell_vertex[cell_index(i, j, k)],
                    cell_vertex[cell_index(i - 1, j, k)]);
        }
        if (here != (field[node(i, j, k + 1)] < 0.0f)) {
          emit_quad(here, cell_vertex[cell_index(i - 1, j - 1, k)],
                    cell_vertex[cell_index(i, j - 1, k)], cell_vertex[cell_index(i, j, k)],
                    cell_vertex[cell_index(i - 1, j, k)]);
        }
      }
    }
  }
  return mesh;
}

}  // namespace velmora::studio
