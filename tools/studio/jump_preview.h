#pragma once

// Contact sheets drawn by the software rasteriser: side and top views of the
// skater at moments of the jump with the ice line, and plots of height and
// rotation over time.

#include <string>

#include "tools/studio/avatar.h"
#include "tools/studio/jump_clip.h"
#include "tools/studio/software_rasterizer.h"

namespace velmora::studio {

// The sheet of one jump; the avatar must have been built with meshes.
SoftwareRasterizer DrawJumpSheet(const Avatar& avatar, const JumpClip& clip);

// The avatar in its rest pose from the front, the side and the back.
SoftwareRasterizer DrawAvatarSheet(const Avatar& avatar);

}  // namespace velmora::studio
