#pragma once

// The humanoid skeleton of the avatars: joint names, body parts, rest pose
// (an A-pose: arms 50 degrees from the sides, standing on skates with the blades
// on the ice plane y = 0) and segment masses.

#include <array>

#include "tools/studio/avatar_proportions.h"
#include "tools/studio/skeleton.h"

namespace velmora::studio {

// Height of the boot sole above the ice when the blade stands flat, metres.
inline constexpr float kSkateLift = 0.085f;
// Downward angle of the arms from horizontal in the rest pose, degrees.
inline constexpr float kRestArmDropDegrees = 40.0f;

// Joint indices resolved once by name; side index 0 is left ("_L"), 1 is right ("_R").
struct SkeletonIndices {
  int hips = -1, spine = -1, chest = -1, neck = -1, head = -1, nose = -1;
  std::array<int, 2> eye{-1, -1}, ear{-1, -1}, shoulder{-1, -1}, elbow{-1, -1}, wrist{-1, -1},
      hand{-1, -1}, hip{-1, -1}, knee{-1, -1}, ankle{-1, -1}, toe{-1, -1};

  static SkeletonIndices Resolve(const Skeleton& skeleton);
};

Skeleton BuildAvatarSkeleton(const AvatarProportions& proportions);

}  // namespace velmora::studio
