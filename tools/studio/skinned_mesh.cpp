/*
 * Turns a posed skeleton into one matrix per joint, then blends up to four of them per vertex to
 * carry a mesh from its bind pose into that pose.
 */
#include "tools/studio/skinned_mesh.h"

namespace velmora::studio {

std::vector<Mat4> SkinMatrices(const Skeleton& skeleton, const std::vector<JointWorld>& world) {
  const std::vector<Vec3> rest = skeleton.RestPositions();
  std::vector<Mat4> matrices(world.size());
  for (size_t i = 0; i < world.size(); ++i) {
    // The bind pose has identity rotations, so its inverse is a translation.
    matrices[i] = engine::Trs(world[i].position, world[i].rotation, Vec3(1.0f)) *
                  glm::translate(Mat4(1.0f), -rest[i]);
  }
  return matrices;
}

void SkinMesh(const SkinnedMesh& mesh, const std::vector<Mat4>& skin_matrices,
              std::vector<Vec3>& positions, std::vector<Vec3>& normals) {
  positions.resize(mesh.positions.size());
  normals.resize(mesh.positions.size());
  for (size_t v = 0; v < mesh.positions.size(); ++v) {
    Mat4 m(0.0f);
    for (int k = 0; k < 4; ++k) {
      const float w = mesh.weights[v][k];
      // An unused influence is skipped, so its joint index is never looked up.
      if (w > 0.0f) m += skin_matrices[mesh.joints[v][k]] * w;
    }
    positions[v] = Vec3(m * Vec4(mesh.positions[v], 1.0f));
    const Vec3 n = Mat3(m) * mesh.normals[v];
    const float length = glm::length(n);
    // Blending opposed rotations can shrink a normal to almost nothing; the bind-pose normal then
    // stands in and nothing divides by zero.
    normals[v] = length > 1e-9f ? n / length : mesh.normals[v];
  }
}

}  // namespace velmora::studio
