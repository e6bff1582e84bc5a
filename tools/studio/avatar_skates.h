#pragma once

// Skates: a boot and a blade with a rockered runner and a toe pick, one mesh per
// foot, rigidly bound to the ankle joint. The blade's contact points are given in
// the ankle's frame so that animation and measurement share one definition.

#include <vector>

#include "tools/studio/avatar_proportions.h"
#include "tools/studio/skeleton.h"
#include "tools/studio/skinned_mesh.h"

namespace velmora::studio {

// Points of the blade in the ankle joint's frame (rest axes: +Z towards the toe).
struct BladeGeometry {
  std::vector<Vec3> runner;  // bottom of the runner on both edges, heel to front
  Vec3 glide_point{0.0f};    // the rocker's lowest point, under the middle of the foot
  Vec3 front_point{0.0f};    // front of the runner just behind the pick, for pushing off
  Vec3 pick_point{0.0f};     // lowest tooth of the toe pick
  Vec3 heel_point{0.0f};
  float rocker_radius = 2.2f;  // metres
  float runner_width = 0.004f;
};

BladeGeometry BuildBladeGeometry(const AvatarProportions& proportions);

// Mesh of the skate on side 0 (left) or 1 (right), in the bind pose.
SkinnedMesh BuildSkateMesh(const AvatarProportions& proportions, const Skeleton& skeleton,
                           int side);

}  // namespace velmora::studio
