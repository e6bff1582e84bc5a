#pragma once

// A study sequence as a glTF 2.0 binary file (docs/study-format.md): the still root
// "Study Base" carrying the sequence in `extras.velmora_study`, the skater under
// "Study Skater" exactly as a skater bundle has it under "Model Base" but without
// the skater configuration, the skater's clip on the sequence's time line as the
// animation "Study", and the panels' pictures as embedded PNG images. Model space
// is mirrored in x on the way out, camera keys included. The same avatar and
// sequence give the same bytes.

#include <cstdint>
#include <vector>

#include "tools/studio/avatar.h"
#include "tools/studio/study_sequence.h"

namespace velmora::studio {

inline constexpr const char* kStudyBaseNode = "Study Base";
inline constexpr const char* kStudySkaterNode = "Study Skater";
inline constexpr const char* kStudyAnimation = "Study";
inline constexpr int kStudyFormat = 1;

// The avatar must be built with meshes. Empty when a picture cannot be encoded.
std::vector<uint8_t> WriteStudyGlb(const Avatar& avatar, const StudySequence& sequence);

}  // namespace velmora::studio
