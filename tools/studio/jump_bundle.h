#pragma once

// Skater bundles as glTF 2.0 binary files (.glb): the avatar's skeleton as a node
// hierarchy under the still root "Model Base", the body and both skates as meshes
// skinned to it (one primitive per material slot, vertex colours), the clip as
// one animation of joint rotations and the root's translation, sampled linearly,
// and the skater configuration of the application's components in the root's
// extras (tools/studio/skater_configuration.h). glTF is right-handed with +X on
// the model's left, so model space is mirrored in x on the way out (positions,
// normals, rotations and triangle winding); +Y stays up and +Z forward. The same
// avatar and clip give the same bytes.

#include <cstdint>
#include <vector>

#include "tools/studio/avatar.h"
#include "tools/studio/jump_clip.h"

namespace velmora::studio {

// A jump element with its recorded trails. The avatar must be built with meshes.
std::vector<uint8_t> WriteJumpGlb(const Avatar& avatar, const JumpClip& clip);

// The avatar's reference model: at rest, without animation, with the materials
// and the quality standards of every graphics quality.
std::vector<uint8_t> WriteStandardGlb(const Avatar& avatar);

// The idle avatar playing `idle` (tools/studio/idle_synthesis.h): trail emitters
// and probes, no recorded trail.
std::vector<uint8_t> WriteIdleGlb(const Avatar& avatar, const JumpClip& idle);

}  // namespace velmora::studio
