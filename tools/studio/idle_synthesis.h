#pragma once

// The idle avatar's animation: standing at ease on both blades, a seamless loop.
// The chest rises and falls with one slow breath, the weight shifts a little from
// foot to foot and back (pelvis sideways, knees soft, the blades flat and still on
// the ice), the arms hang relaxed with the elbows slightly bent and sway with the
// breath; the head balances the pelvis. The last frame is the first again, so a
// looping player wraps without a jump.

#include "tools/studio/avatar.h"
#include "tools/studio/jump_clip.h"

namespace velmora::studio {

inline constexpr float kIdleLoopSeconds = 4.0f;
inline constexpr float kIdleSampleRate = 60.0f;

JumpClip SynthesizeIdle(const Avatar& avatar);

}  // namespace velmora::studio
