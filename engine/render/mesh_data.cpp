/*
 * Checks geometry for agreement between its arrays, measures it and derives normals from its
 * triangles. Validate is the only function here that tests index values; ComputeNormals uses them
 * directly as array positions, so indices from outside have to pass Validate first. Normals are
 * rebuilt from positions and indices alone, whatever the mesh held before.
 */
#include "engine/render/mesh_data.h"

#include <algorithm>

namespace velmora::engine::render {

std::string MeshData::Validate() const {
  const size_t n = positions.size();
  if (!normals.empty() && normals.size() != n) return "normals do not match the positions";
  if (!uvs.empty() && uvs.size() != n) return "uvs do not match the positions";
  if (!colors.empty() && colors.size() != n) return "colours do not match the positions";
  if (bone_indices.size() != bone_weights.size()) return "bone indices do not match bone weights";
  if (!bone_indices.empty() && bone_indices.size() != n) return "bones do not match the positions";
  if (indices.size() % 3 != 0) return "index count is not a multiple of three";
  for (uint32_t index : indices) {
    if (index >= n) return "index outside the vertices";
  }
  for (const SubMesh& range : submeshes) {
    // The sum is taken in 64 bits because in 32 bits a first index of 4294967295 plus a count of 3
    // would wrap to 2 and pass.
    if (range.index_count % 3 != 0 ||
        static_cast<uint64_t>(range.first_index) + range.index_count > indices.size()) {
      return "submesh outside the indices";
    }
  }
  return {};
}

Bounds MeshData::ComputeBounds() const {
  Bounds bounds;
  if (positions.empty()) return bounds;
  bounds.min = bounds.max = positions.front();
  for (const Vec3& p : positions) {
    bounds.min = glm::min(bounds.min, p);
    bounds.max = glm::max(bounds.max, p);
  }
  return bounds;
}

std::vector<SubMesh> MeshData::Ranges() const {
  if (!submeshes.empty()) return submeshes;
  return {SubMesh{0, static_cast<uint32_t>(indices.size())}};
}

void ComputeNormals(MeshData& mesh) {
  mesh.normals.assign(mesh.positions.size(), Vec3(0.0f));
  for (size_t i = 0; i + 2 < mesh.indices.size(); i += 3) {
    const uint32_t a = mesh.indices[i], b = mesh.indices[i + 1], c = mesh.indices[i + 2];
    // Clockwise seen from the front in a left-handed space: (b - a) x (c - a) points out.
    const Vec3 n =
        glm::cross(mesh.positions[b] - mesh.positions[a], mesh.positions[c] - mesh.positions[a]);
    // The cross product is added at full length, twice the triangle's area, so larger triangles
    // pull the shared normal harder.
    mesh.normals[a] += n;
    mesh.normals[b] += n;
    mesh.normals[c] += n;
  }
  for (Vec3& n : mesh.normals) {
    const float length = glm::length(n);
    // Vertices without a usable triangle keep a zero sum; dividing by it would give NaN.
    n = length > 1e-12f ? n / length : axis::kUp;
  }
}

}  // namespace velmora::engine::render
