#pragma once

// One jump element as a glTF 2.0 binary file (.glb): the avatar's skeleton as a
// node hierarchy, the body and both skates as meshes skinned to it (one
// primitive per material slot, vertex colours), and the clip as one animation of
// joint rotations and the root's translation, sampled linearly. glTF is
// right-handed with +X on the model's left, so model space is mirrored in x on
// the way out (positions, normals, rotations and triangle winding); +Y stays up
// and +Z forward. The same avatar and clip give the same bytes.

#include <cstdint>
#include <vector>

#include "tools/studio/avatar.h"
#include "tools/studio/jump_clip.h"

namespace velmora::studio {

// The .glb bytes. The avatar must be built with meshes.
std::vector<uint8_t> WriteJumpGlb(const Avatar& avatar, const JumpClip& clip);

}  // namespace velmora::studio
