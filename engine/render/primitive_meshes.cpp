/*
 * Builds meshes from two patterns: flat quads appended by AddFace, and a latitude and longitude
 * grid for the sphere. Faces do not share vertices, which gives a cube hard edges, while
 * neighbouring sphere triangles share theirs and shade smoothly. Both produce triangles whose
 * cross product points outwards, as ComputeNormals expects.
 */
#include "engine/render/primitive_meshes.h"

#include <array>
#include <cmath>
#include <utility>

namespace velmora::engine::render {

namespace {

// One quad with outward normal cross(v, u), centred at `center`, half-extents along u and v.
void AddFace(MeshData& mesh, Vec3 center, Vec3 u, Vec3 v) {
  // Read before the corners are added, so that the indices refer to this face's own four vertices.
  const uint32_t base = mesh.Vertex_count();
  // The order v, u matters: for the quad, up cross right gives -Z, the side it faces. The corner
  // order below winds both triangles to agree with it.
  const Vec3 normal = glm::normalize(glm::cross(v, u));
  const Vec3 corners[4] = {center - u - v, center - u + v, center + u + v, center + u - v};
  // uv origin at the top-left of the picture: v grows against the face's v axis.
  const Vec2 uvs[4] = {{0, 1}, {0, 0}, {1, 0}, {1, 1}};
  for (int i = 0; i < 4; ++i) {
    mesh.positions.push_back(corners[i]);
    mesh.normals.push_back(normal);
    mesh.uvs.push_back(uvs[i]);
  }
  mesh.indices.insert(mesh.indices.end(), {base, base + 1, base + 2, base, base + 2, base + 3});
}

}  // namespace

MeshData MakeCube(float size) {
  MeshData mesh;
  const float h = size * 0.5f;
  const Vec3 x = axis::kRight * h, y = axis::kUp * h, z = axis::kForward * h;
  AddFace(mesh, -z, x, y);   // -Z
  AddFace(mesh, z, -x, y);   // +Z
  AddFace(mesh, x, z, y);    // +X
  AddFace(mesh, -x, -z, y);  // -X
  AddFace(mesh, y, x, z);    // +Y
  AddFace(mesh, -y, x, -z);  // -Y
  return mesh;
}

MeshData MakePlane(float size) {
  MeshData mesh;
  const float h = size * 0.5f;
  AddFace(mesh, Vec3(0.0f), axis::kRight * h, axis::kForward * h);
  return mesh;
}

MeshData MakeQuad(float size) {
  MeshData mesh;
  const float h = size * 0.5f;
  AddFace(mesh, Vec3(0.0f), axis::kRight * h, axis::kUp * h);
  return mesh;
}

MeshData MakeSphere(float radius, int segments, int rings) {
  MeshData mesh;
  for (int r = 0; r <= rings; ++r) {
    const float v = static_cast<float>(r) / rings;
    const float polar = v * kPi;
    // The last column repeats the first position with u at 1 instead of 0, so the texture does not
    // run backwards across the seam. With 24 segments and 16 rings this makes 25 by 17, or 425
    // vertices.
    for (int s = 0; s <= segments; ++s) {
      const float u = static_cast<float>(s) / segments;
      const float azimuth = u * 2.0f * kPi;
      const Vec3 n(std::sin(polar) * std::sin(azimuth), -std::cos(polar),
                   std::sin(polar) * std::cos(azimuth));
      mesh.positions.push_back(n * radius);
      mesh.normals.push_back(n);
      mesh.uvs.emplace_back(u, v);
    }
  }
  const uint32_t stride = static_cast<uint32_t>(segments + 1);
  for (uint32_t r = 0; r < static_cast<uint32_t>(rings); ++r) {
    for (uint32_t s = 0; s < static_cast<uint32_t>(segments); ++s) {
      const uint32_t a = r * stride + s, b = a + 1, c = a + stride, d = c + 1;
      for (auto tri : {std::array<uint32_t, 3>{a, c, b}, std::array<uint32_t, 3>{b, c, d}}) {
        const Vec3 p0 = mesh.positions[tri[0]], p1 = mesh.positions[tri[1]],
                   p2 = mesh.positions[tri[2]];
        const Vec3 n = glm::cross(p1 - p0, p2 - p0);
        // In the first row a and b both lie on the bottom pole, so a, c, b has no area and only b,
        // c, d remains.
        if (glm::length(n) < 1e-12f) continue;  // degenerate at the poles
        // The corner sum points away from the centre, so a negative dot means the triangle faces
        // inwards; swapping two corners turns it round.
        if (glm::dot(n, p0 + p1 + p2) < 0.0f) std::swap(tri[1], tri[2]);
        mesh.indices.insert(mesh.indices.end(), tri.begin(), tri.end());
      }
    }
  }
  return mesh;
}

}  // namespace velmora::engine::render
