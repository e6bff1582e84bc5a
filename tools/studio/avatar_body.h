#pragma once

// The skater's body: one seamless implicit surface of blended shapes around the
// rest skeleton, meshed by surface nets, skinned by distance to the shapes each
// joint carries (up to four influences, smooth across joints) and coloured by
// clothing regions.

#include "tools/studio/avatar_proportions.h"
#include "tools/studio/implicit_surface.h"
#include "tools/studio/skeleton.h"
#include "tools/studio/skinned_mesh.h"

namespace velmora::studio {

// Grid cell of the body mesh, metres; gives roughly 10-16 thousand triangles.
inline constexpr float kBodyCell = 0.0165f;

// The blended shapes of the body in the rest pose.
ImplicitSurface BuildBodySurface(const AvatarProportions& proportions, const Skeleton& skeleton);

SkinnedMesh BuildBodyMesh(const AvatarProportions& proportions, const Skeleton& skeleton);

// Skin weights for points of `surface` by distance to the shapes of each joint:
// joints on the other side of the body (by name suffix) never influence a point
// more than a finger's width past the middle.
void SkinByShapeDistance(const ImplicitSurface& surface, const Skeleton& skeleton,
                         SkinnedMesh& mesh);

}  // namespace velmora::studio
