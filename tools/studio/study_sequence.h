#pragma once

// A study sequence: the Dummy's single jump played on a time line of its own, in
// real time through the approach, slowed and held where the jump is decided (the
// take-off edge, the toe pick, the flight with the arms pulled in, the landing
// edge); camera keys that move to the best view of each phase; and illustration
// panels with short texts in five languages and pictures the studio draws.
// docs/study-format.md describes the file it becomes (tools/studio/study_bundle.h).
//
// Camera keys are in the studio's model space like the clip; the file's writer
// mirrors them with everything else.

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/platform/image_codec.h"
#include "tools/studio/avatar.h"
#include "tools/studio/jump_clip.h"
#include "tools/studio/jump_kind.h"

namespace velmora::studio {

// The languages of every panel text, in this order.
inline constexpr std::array<const char*, 5> kStudyLanguages = {"en", "de", "es", "fr", "ru"};
using StudyText = std::array<std::string, kStudyLanguages.size()>;

struct StudyCameraKey {
  float time = 0.0f;  // seconds of the sequence
  Vec3 position{0.0f};
  Vec3 target{0.0f};
  float field_of_view = 35.0f;  // vertical, degrees
};

struct StudyPanel {
  float start = 0.0f;  // shown for start <= t < end, seconds of the sequence
  float end = 0.0f;
  StudyText title;
  StudyText text;
  int picture = -1;  // into StudySequence::pictures; -1 for none
};

struct StudyPicture {
  std::string name;               // "take-off edge", "toe pick", ...
  engine::platform::Image image;  // RGB
};

// One stretch of the sequence's time line: `length` seconds that play the jump's
// clip from `clip_from` to `clip_to` at a steady rate; a hold when the two are equal.
struct StudyStretch {
  float length = 0.0f;
  float clip_from = 0.0f;
  float clip_to = 0.0f;
};

struct StudyTimeline {
  std::vector<StudyStretch> stretches;

  float Duration() const;
  // The jump's clip time shown at a time of the sequence (clamped to the sequence).
  float ClipTime(float sequence_time) const;
};

// The moments of the jump the sequence stops at, seconds of the jump's clip.
struct StudyMoments {
  float edge = 0.0f;      // the take-off blade loaded on its edge
  float pick = -1.0f;     // the toe pick planted; negative for edge jumps
  float take_off = 0.0f;  // the last blade leaves the ice
  float flight = 0.0f;    // the middle of the flight, arms pulled in
  float landing = 0.0f;   // the landing blade meets the ice
  float landed = 0.0f;    // the landing edge held, free leg stretched back
};

struct StudySequence {
  ElementId element;  // Dummy, the jump, one turn, option Study
  JumpKind kind;
  StudyMoments moments;
  StudyTimeline timeline;
  JumpClip clip;  // the skater on the sequence's time line, at kJumpSampleRate
  std::vector<StudyCameraKey> camera;
  std::vector<StudyPanel> panels;
  std::vector<StudyPicture> pictures;
  bool play_on_enable = false;

  float Duration() const { return clip.Duration(); }
};

// The six jumps with a study sequence, in the catalogue's order.
const std::vector<FigureSkatingAction>& StudyActions();
// The catalogue entry of a jump's study sequence.
ElementId StudyElement(FigureSkatingAction action);
// "Dummy-Lutz-1-Study": the element key with the option.
std::string StudyKey(const ElementId& element);
// The study element of a StudyKey, case-insensitively; nothing for anything else.
std::optional<ElementId> ParseStudyKey(std::string_view key);
// A jump by its enumeration member name ("Lutz", "ToeLoop"), case-insensitively;
// nothing for anything else.
std::optional<FigureSkatingAction> ParseStudyAction(std::string_view name);

// The sequence of one of StudyActions(); the avatar must be built with meshes
// (the moments are measured on the skates, the pictures drawn from the clip).
StudySequence BuildStudySequence(const Avatar& avatar, FigureSkatingAction action);

// The camera at a time of the sequence: between two keys it eases (smoothstep of
// the fraction) from one to the next; before the first and after the last it holds.
StudyCameraKey CameraAt(const std::vector<StudyCameraKey>& keys, float time);

// Where a point of model space lands in a picture of `aspect` (width / height)
// seen by the camera: x and y from -1 to 1 across the picture (y up), and the
// distance in front of the camera (not above 0 behind it, x and y then 0).
Vec3 ProjectThroughCamera(const StudyCameraKey& camera, float aspect, Vec3 point);

// Landscape and portrait screens: the sequence's camera keeps the skater in view
// on both.
inline constexpr std::array<float, 2> kStudyAspects = {16.0f / 9.0f, 9.0f / 16.0f};

}  // namespace velmora::studio
