#pragma once

// Geometry handed to Renderer::CreateMesh. Triangles wind CLOCKWISE seen from
// their front side, the left-handed convention of the scene space (a right-handed
// source mirrored into our space, as glTF import does, comes out that way).

#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/math.h"
#include "engine/render/render_types.h"

namespace velmora::engine::render {

struct SubMesh {
  uint32_t first_index = 0;
  uint32_t index_count = 0;
};

struct MeshData {
  std::vector<Vec3> positions;
  std::vector<Vec3> normals;  // empty or one a position
  std::vector<Vec2> uvs;      // empty or one a position
  std::vector<Vec4> colors;   // empty (white) or one a position, straight alpha 0..1
  // Indices into the vertex arrays; stored on the GPU as 16-bit when every index
  // fits and `allow_16_bit_indices` is set, 32-bit otherwise.
  std::vector<uint32_t> indices;
  bool allow_16_bit_indices = true;
  // Skinning, both empty or one a position: up to four bones a vertex, weights
  // summing to 1. A mesh with bones draws with the skinned shader variant.
  std::vector<glm::u16vec4> bone_indices;
  std::vector<Vec4> bone_weights;
  // Index ranges drawn with their own material; empty means one range over all indices.
  std::vector<SubMesh> submeshes;

  bool Has_bones() const { return !bone_indices.empty(); }
  uint32_t Vertex_count() const { return static_cast<uint32_t>(positions.size()); }
  // Empty when the arrays agree with each other, otherwise a fixed text naming the
  // first inconsistency (used for geometry that comes from outside input).
  std::string Validate() const;
  Bounds ComputeBounds() const;
  // The submeshes, or one range over every index when none are given.
  std::vector<SubMesh> Ranges() const;
};

// Fills `normals` with area-weighted face normals (front side of a clockwise triangle).
void ComputeNormals(MeshData& mesh);

}  // namespace velmora::engine::render
