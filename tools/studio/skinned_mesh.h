#pragma once

// A skinned triangle mesh in the bind pose (the skeleton's rest pose, model space).

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/math.h"
#include "tools/studio/skeleton.h"

namespace velmora::studio {

using engine::Mat4;
using engine::Vec3;
using engine::Vec4;

// Material slots of the skater's meshes; each triangle names one.
enum class MaterialSlot : uint8_t { Skin = 0, Hair = 1, Top = 2, Bottom = 3, Boot = 4, Blade = 5 };
inline constexpr int kMaterialSlotCount = 6;

struct SkinnedMesh {
  std::string name;
  std::vector<Vec3> positions;
  std::vector<Vec3> normals;
  std::vector<Vec3> colours;  // linear RGB per vertex
  std::vector<std::array<uint16_t, 4>> joints;
  std::vector<Vec4> weights;  // sums to 1; unused influences have weight 0
  std::vector<uint32_t> indices;
  std::vector<MaterialSlot> triangle_materials;  // one per triangle

  size_t Triangle_count() const { return indices.size() / 3; }
};

// Skinning matrices (joint world · inverse bind) of a posed skeleton whose bind
// pose is its rest pose.
std::vector<Mat4> SkinMatrices(const Skeleton& skeleton, const std::vector<JointWorld>& world);

// Linear blend skinning of positions and normals.
void SkinMesh(const SkinnedMesh& mesh, const std::vector<Mat4>& skin_matrices,
              std::vector<Vec3>& positions, std::vector<Vec3>& normals);

}  // namespace velmora::studio
