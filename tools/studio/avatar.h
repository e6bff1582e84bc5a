#pragma once

// An avatar as content: proportions, skeleton, skinned body, the two skates and
// the blade contact geometry the animation keeps on the ice.

#include <array>

#include "tools/studio/avatar_proportions.h"
#include "tools/studio/avatar_skates.h"
#include "tools/studio/avatar_skeleton.h"
#include "tools/studio/skinned_mesh.h"

namespace velmora::studio {

struct Avatar {
  AvatarProportions proportions;
  Skeleton skeleton;
  SkeletonIndices indices;
  BladeGeometry blade;
  SkinnedMesh body;                   // empty unless built with meshes
  std::array<SkinnedMesh, 2> skates;  // left, right; empty unless built with meshes
};

// Skates: only the skate meshes, which the measurement of a blade's lean needs.
enum class AvatarMeshes { Skip, Skates, Build };

// Builds Dummy, Man or Woman (other types build the dummy). Meshing takes a few
// tens of milliseconds; animation needs only the skeleton, measurement the skates.
Avatar BuildAvatar(AvatarType type, AvatarMeshes meshes = AvatarMeshes::Build);

}  // namespace velmora::studio
