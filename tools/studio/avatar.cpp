/*
 * Assembles an avatar in order of dependency: proportions, then the skeleton measured from them,
 * then the blade geometry and the meshes fitted to both.
 */
#include "tools/studio/avatar.h"

#include "tools/studio/avatar_body.h"

namespace velmora::studio {

Avatar BuildAvatar(AvatarType type, AvatarMeshes meshes) {
  Avatar avatar;
  avatar.proportions = ProportionsFor(type);
  avatar.skeleton = BuildAvatarSkeleton(avatar.proportions);
  avatar.indices = SkeletonIndices::Resolve(avatar.skeleton);
  avatar.blade = BuildBladeGeometry(avatar.proportions);
  if (meshes == AvatarMeshes::Build)
    avatar.body = BuildBodyMesh(avatar.proportions, avatar.skeleton);
  // Skates and Build both enter here; Skip leaves all three meshes empty.
  if (meshes != AvatarMeshes::Skip) {
    for (int side = 0; side < 2; ++side) {
      avatar.skates[side] = BuildSkateMesh(avatar.proportions, avatar.skeleton, side);
    }
  }
  return avatar;
}

}  // namespace velmora::studio
