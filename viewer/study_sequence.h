#pragma once

// Reads a study sequence (docs/study-format.md) out of an instantiated study
// bundle and makes it playable: on the root ("Study Base") a StudyTimeline with
// its Sequencer, the element's ModelFigureSkaterDetails, and below the root a
// study camera the camera keys drive and a canvas of illustration panels.
//
//   the skater   an animation track plays the root Animator's state "Study"
//                over the whole sequence (the sequence's time is the clip's);
//   the camera   a camera track: position, target and field of view eased
//                between the keys, converted from the file's space like the
//                nodes;
//   the panels   one activation track each, start <= t < end, with the title
//                and text in `language` (English when the file lacks it) and
//                the panel's picture decoded from the file's images;
//   the signals  "Start" at 0 and "End" at the duration, to the timeline.
//
// A file that breaks the format is refused whole and nothing is added: a
// format newer than this reader, no element, a duration that is 0 or not
// finite, no camera key, keys out of order or outside the sequence, panels out
// of order or overlapping, a picture index outside the images, no "Study" clip.
// A picture that does not decode leaves its panel without a picture.

#include <string>

#include "core/system_language.h"

namespace velmora::engine {
class SceneObject;
namespace bundle {
struct Template;
}
}  // namespace velmora::engine

namespace orvant::velmora {

namespace engine = ::velmora::engine;

class StudyTimeline;

inline constexpr int kStudyFormatVersion = 1;

struct StudySequenceResult {
  StudyTimeline* timeline = nullptr;  // null when refused
  std::string error;                  // why it was refused; empty on success
  explicit operator bool() const { return timeline != nullptr; }
};

// `root` is the instance of `source` (the study bundle's template). The
// refusal is also logged as "Study sequence refused: <why>".
StudySequenceResult BuildStudyTimeline(engine::SceneObject& root,
                                       const engine::bundle::Template& source,
                                       modules::generic::SystemLanguage language);

// The two-letter key of a language in the sequence's texts ("en", "de", "es",
// "fr", "ru"); "en" for any other language.
const char* StudyTextKey(modules::generic::SystemLanguage language);

}  // namespace orvant::velmora
