#pragma once

// The texts of the study panels: a title and one or two short sentences for each
// phase of a jump, in the languages of kStudyLanguages, for a skater who turns
// counterclockwise.

#include "tools/studio/study_sequence.h"

namespace velmora::studio {

enum class StudyPhase { Approach, Take_off_edge, Toe_pick, Flight, Landing };

struct StudyPanelText {
  StudyText title;
  StudyText text;
};

// The texts of one phase of a jump. Only the toe jumps (Flip, Lutz, Toe loop) have
// a Toe_pick phase; for the others it gives empty texts.
StudyPanelText StudyTextOf(FigureSkatingAction action, StudyPhase phase);

}  // namespace velmora::studio
