#pragma once

// Synthesis of a jump from a biomechanical model rather than keys:
//  - the centre of mass glides along the curve of the entry edge, leaning into it
//    so that gravity balances the centripetal force, lowers into the knee bend,
//    is driven up to the take-off velocity, flies the ballistic parabola of the
//    flight time, and is absorbed on landing;
//  - rotation starts on the ice, then follows conserved angular momentum with the
//    moment of inertia of the actual pose (arms and free leg pulled in after the
//    take-off, opened before landing) and stops on the landing edge;
//  - the blades stay on the ice along their edges while a foot is down (two-bone
//    leg inverse kinematics), the toe pick vaults toe jumps.
// Counterclockwise rotation; the clockwise element is the mirror image.

#include "tools/studio/avatar.h"
#include "tools/studio/jump_clip.h"
#include "tools/studio/jump_kind.h"

namespace velmora::studio {

inline constexpr float kJumpSampleRate = 60.0f;

// Times the synthesis plans, in seconds from the clip's start; the report
// measures its own from the animation.
struct JumpTiming {
  float take_off = 0.0f;
  float landing = 0.0f;
  float duration = 0.0f;
};

JumpTiming PlannedTiming(const JumpKind& kind);

// The clip of a jump element (action Axel..ToeLoop, 1-4 turns or the waltz jump)
// for the avatar; the element's avatar field is not consulted.
JumpClip SynthesizeJump(const Avatar& avatar, const ElementId& element);

}  // namespace velmora::studio
