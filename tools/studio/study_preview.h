#pragma once

// Frames of a study sequence as its camera shows them, drawn by the software
// rasteriser for looking at a sequence without the application: the skater in
// perspective through the camera keys, the ice grid, the time and the panel's title.

#include <vector>

#include "tools/studio/avatar.h"
#include "tools/studio/software_rasterizer.h"
#include "tools/studio/study_sequence.h"

namespace velmora::studio {

// A sheet of frames at `times` (seconds of the sequence), `columns` a row, each
// `cell_width` × `cell_height` pixels; the avatar must be built with meshes.
SoftwareRasterizer DrawStudySheet(const Avatar& avatar, const StudySequence& sequence,
                                  const std::vector<float>& times, int columns, int cell_width,
                                  int cell_height);

}  // namespace velmora::studio
