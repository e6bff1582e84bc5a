#include "tools/studio/study_sequence.h"

#include <algorithm>
#include <cctype>
#include <cmath>

#include "engine/core/check.h"
#include "tools/studio/jump_report.h"
#include "tools/studio/jump_synthesis.h"
#include "tools/studio/study_pictures.h"
#include "tools/studio/study_texts.h"
#include "tools/studio/trail_recording.h"

namespace velmora::studio {

namespace {

using engine::kPi;

// The time line, seconds of the sequence unless said otherwise.
constexpr float kOpeningHold = 3.5f;   // the skater still at the start, the approach panel read
constexpr float kSlowApproach = 0.6f;  // clip seconds before the edge moment played slowed
constexpr float kSlow = 0.25f;         // rate of the slowed take-off and landing
constexpr float kSlower = 0.125f;      // rate of the flight
constexpr float kEdgeHold = 3.5f;
constexpr float kPickHold = 3.5f;
constexpr float kFlightHold = 3.0f;
constexpr float kLandingHold = 3.5f;
constexpr float kSlowRunOut = 0.5f;  // clip seconds after the landing hold played slowed
constexpr float kClosingHold = 2.0f;

// Moments, clip seconds.
constexpr float kEdgeBeforeLeaving = 0.1f;  // edge jumps: the edge loaded before the blade leaves
constexpr float kEdgeBeforePick = 0.2f;     // toe jumps: the edge before the pick plants
constexpr float kLandedAfter = 0.15f;       // the landing edge held after touchdown
constexpr float kOnIce = 0.01f;             // metres: a blade point this low touches the ice

float Smoothstep(float x) {
  x = std::clamp(x, 0.0f, 1.0f);
  return x * x * (3.0f - 2.0f * x);
}

bool EqualsIgnoringCase(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::tolower(static_cast<unsigned char>(x)) ==
                  std::tolower(static_cast<unsigned char>(y));
         });
}

// Forward kinematics of the jump's clip at clip times.
class JumpSampler {
 public:
  JumpSampler(const Avatar& avatar, const JumpClip& clip) : avatar_(avatar), clip_(clip) {}

  std::vector<JointWorld> World(float t) const {
    return ComputeWorld(avatar_.skeleton, SampleClip(clip_, t));
  }
  Vec3 Centre(float t) const { return CentreOfMass(avatar_.skeleton, World(t)); }
  // Direction of the centre's travel over the ice; +Z when it stands still.
  Vec3 Heading(float t) const {
    constexpr float kHalfWindow = 0.05f;
    Vec3 d = Centre(std::min(t + kHalfWindow, clip_.Duration())) -
             Centre(std::max(t - kHalfWindow, 0.0f));
    d.y = 0.0f;
    return glm::length(d) < 1e-5f ? Vec3(0.0f, 0.0f, 1.0f) : glm::normalize(d);
  }
  BladeState Blade(float t, Foot foot) const {
    return MeasureBlade(avatar_, World(t), static_cast<int>(foot));
  }

 private:
  const Avatar& avatar_;
  const JumpClip& clip_;
};

// The moment a toe jump's pick plants: the start of the last stretch before the
// take-off in which the picking blade touches the ice on its pick.
float PickPlant(const JumpSampler& jump, Foot pick, float take_off) {
  const float step = 1.0f / kJumpSampleRate;
  std::optional<float> plant;
  for (float t = take_off; t > take_off - 1.0f; t -= step) {
    const BladeState blade = jump.Blade(t, pick);
    if (blade.lowest < kOnIce && blade.on_pick) {
      plant = t;
    } else if (plant) {
      break;
    }
  }
  return plant.value_or(take_off);
}

StudyMoments MeasureMoments(const Avatar& avatar, const JumpClip& clip, const JumpKind& kind,
                            const JumpSampler& jump) {
  const JumpReport report = MeasureJump(avatar, clip);
  StudyMoments moments;
  if (report.valid) {
    moments.take_off = report.take_off_time;
    moments.landing = report.landing_time;
  } else {
    // The studio's own jumps always fly once; fall back to the plan rather than fail.
    VELMORA_CHECK(report.valid);
    const JumpTiming planned = PlannedTiming(kind);
    moments.take_off = planned.take_off;
    moments.landing = planned.landing;
  }
  moments.flight = 0.5f * (moments.take_off + moments.landing);
  moments.landed = std::min(moments.landing + kLandedAfter, clip.Duration());
  if (kind.toe_pick) {
    moments.pick = PickPlant(jump, *kind.toe_pick, moments.take_off);
    moments.edge = moments.pick - kEdgeBeforePick;
  } else {
    const float leaves =
        report.take_off_lean.measured ? report.take_off_lean.leaves : moments.take_off;
    moments.edge = leaves - kEdgeBeforeLeaving;
  }
  moments.edge = std::max(moments.edge, kSlowApproach);
  return moments;
}

class TimelineBuilder {
 public:
  void Play(float clip_to, float rate) {
    VELMORA_CHECK_OR_RETURN(rate > 0.0f && clip_to >= clip_at_, );
    if (clip_to > clip_at_) {
      timeline.stretches.push_back({(clip_to - clip_at_) / rate, clip_at_, clip_to});
    }
    clip_at_ = clip_to;
  }
  void Hold(float seconds) { timeline.stretches.push_back({seconds, clip_at_, clip_at_}); }
  float Now() const { return timeline.Duration(); }

  StudyTimeline timeline;

 private:
  float clip_at_ = 0.0f;
};

// A camera placement relative to the skater's centre and travel: `azimuth`
// degrees from the travel direction towards the skater's left.
struct Shot {
  float azimuth;
  float distance;
  float height;         // of the camera above the ice
  float target_height;  // of the point it looks at
  float field_of_view;
};

constexpr Shot kSideWide{90.0f, 7.5f, 1.5f, 0.9f, 38.0f};
constexpr Shot kSideNear{90.0f, 6.5f, 2.0f, 0.9f, 38.0f};
constexpr Shot kLowBehind{180.0f, 4.6f, 0.35f, 0.75f, 36.0f};
constexpr Shot kLowSide{80.0f, 4.6f, 0.4f, 0.75f, 36.0f};
constexpr Shot kAbove{60.0f, 5.5f, 4.5f, 0.8f, 40.0f};

StudyCameraKey Place(const JumpSampler& jump, float sequence_time, float clip_time, Shot shot,
                     float orbit = 0.0f) {
  const Vec3 centre = jump.Centre(clip_time);
  const Vec3 heading = jump.Heading(clip_time);
  const Vec3 left{-heading.z, 0.0f, heading.x};  // left-handed, +Y up: +X is the right
  const float a = (shot.azimuth + orbit) * kPi / 180.0f;
  const Vec3 away = heading * std::cos(a) + left * std::sin(a);
  StudyCameraKey key;
  key.time = sequence_time;
  key.target = {centre.x, shot.target_height, centre.z};
  key.position = {centre.x + away.x * shot.distance, shot.height,
                  centre.z + away.z * shot.distance};
  key.field_of_view = shot.field_of_view;
  return key;
}

std::vector<Vec2> GroundTrack(const JumpSampler& jump, float from, float to, Foot foot,
                              bool blade) {
  std::vector<Vec2> points;
  const float step = 2.0f / kJumpSampleRate;
  for (float t = from; t <= to + 1e-4f; t += step) {
    const Vec3 p = blade ? jump.Blade(t, foot).middle : jump.Centre(t);
    points.push_back({p.x, p.z});
  }
  return points;
}

// Pulls camera keys back over the ice, away from the point they look at, until, at every time the
// camera passes through between its neighbours, each joint of the skater stays
// within kFramed of the picture's half width and height on every screen shape.
void KeepSkaterInView(std::vector<StudyCameraKey>& keys, const Avatar& avatar,
                      const JumpClip& clip) {
  constexpr float kFramed = 0.85f;
  constexpr float kNearest = 1.0f;  // metres in front of the camera
  constexpr float kStep = 3.0f / kJumpSampleRate;
  constexpr float kPullBack = 1.06f;
  constexpr int kPasses = 40;
  std::vector<float> times;
  std::vector<std::vector<JointWorld>> poses;
  for (float t = 0.0f; t <= clip.Duration(); t += kStep) {
    times.push_back(t);
    poses.push_back(ComputeWorld(avatar.skeleton, SampleClip(clip, t)));
  }
  for (int pass = 0; pass < kPasses; ++pass) {
    std::vector<bool> pull(keys.size(), false);
    bool any = false;
    for (size_t s = 0; s < times.size(); ++s) {
      const StudyCameraKey camera = CameraAt(keys, times[s]);
      bool framed = true;
      for (const JointWorld& joint : poses[s]) {
        for (const float aspect : kStudyAspects) {
          const Vec3 seen = ProjectThroughCamera(camera, aspect, joint.position);
          if (seen.z < kNearest || std::abs(seen.x) > kFramed || std::abs(seen.y) > kFramed)
            framed = false;
        }
      }
      if (framed) continue;
      // The keys the camera is between then.
      const auto next =
          std::upper_bound(keys.begin(), keys.end(), times[s],
                           [](float t, const StudyCameraKey& key) { return t < key.time; });
      const size_t after = std::min<size_t>(next - keys.begin(), keys.size() - 1);
      const size_t before = next == keys.begin() ? 0 : after - (next == keys.end() ? 0 : 1);
      pull[before] = pull[after] = true;
      any = true;
    }
    if (!any) return;
    for (size_t k = 0; k < keys.size(); ++k) {
      if (!pull[k]) continue;
      // Back over the ice at the same height: a low camera stays low, never under the ice.
      StudyCameraKey& key = keys[k];
      key.position.x = key.target.x + (key.position.x - key.target.x) * kPullBack;
      key.position.z = key.target.z + (key.position.z - key.target.z) * kPullBack;
    }
  }
}

}  // namespace

float StudyTimeline::Duration() const {
  float total = 0.0f;
  for (const StudyStretch& stretch : stretches) total += stretch.length;
  return total;
}

float StudyTimeline::ClipTime(float sequence_time) const {
  if (stretches.empty()) return 0.0f;
  float start = 0.0f;
  for (const StudyStretch& stretch : stretches) {
    if (sequence_time < start + stretch.length) {
      const float f = std::max(0.0f, sequence_time - start) / stretch.length;
      return stretch.clip_from + (stretch.clip_to - stretch.clip_from) * f;
    }
    start += stretch.length;
  }
  return stretches.back().clip_to;
}

const std::vector<FigureSkatingAction>& StudyActions() {
  static const std::vector<FigureSkatingAction> actions = {
      FigureSkatingAction::Axel, FigureSkatingAction::Flip,    FigureSkatingAction::Loop,
      FigureSkatingAction::Lutz, FigureSkatingAction::Salchow, FigureSkatingAction::ToeLoop};
  return actions;
}

ElementId StudyElement(FigureSkatingAction action) {
  return {AvatarType::Dummy, action, FigureSkatingFeature::Jump_1_Turn, FigureSkatingOption::Study,
          FigureSkatingSpin::Counterclockwise};
}

std::string StudyKey(const ElementId& element) { return ElementKey(element) + "-Study"; }

std::optional<FigureSkatingAction> ParseStudyAction(std::string_view name) {
  for (FigureSkatingAction action : StudyActions()) {
    if (EqualsIgnoringCase(name, ActionName(action))) return action;
  }
  return std::nullopt;
}

std::optional<ElementId> ParseStudyKey(std::string_view key) {
  for (FigureSkatingAction action : StudyActions()) {
    if (EqualsIgnoringCase(key, StudyKey(StudyElement(action)))) return StudyElement(action);
  }
  return std::nullopt;
}

StudyCameraKey CameraAt(const std::vector<StudyCameraKey>& keys, float time) {
  VELMORA_CHECK_OR_RETURN(!keys.empty(), {});
  if (time <= keys.front().time) return keys.front();
  for (size_t i = 0; i + 1 < keys.size(); ++i) {
    const StudyCameraKey& a = keys[i];
    const StudyCameraKey& b = keys[i + 1];
    if (time >= b.time) continue;
    const float u = b.time > a.time ? Smoothstep((time - a.time) / (b.time - a.time)) : 1.0f;
    StudyCameraKey key;
    key.time = time;
    key.position = a.position + (b.position - a.position) * u;
    key.target = a.target + (b.target - a.target) * u;
    key.field_of_view = a.field_of_view + (b.field_of_view - a.field_of_view) * u;
    return key;
  }
  StudyCameraKey last = keys.back();
  last.time = time;
  return last;
}

Vec3 ProjectThroughCamera(const StudyCameraKey& camera, float aspect, Vec3 point) {
  // Model space is left-handed with +Y up: the right of a view is up × forward.
  const Vec3 forward = glm::normalize(camera.target - camera.position);
  const Vec3 right = glm::normalize(glm::cross(Vec3(0.0f, 1.0f, 0.0f), forward));
  const Vec3 up = glm::cross(forward, right);
  const Vec3 d = point - camera.position;
  const float depth = glm::dot(d, forward);
  if (depth <= 1e-4f) return {0.0f, 0.0f, depth};
  const float tan_half = std::tan(0.5f * camera.field_of_view * kPi / 180.0f);
  return {glm::dot(d, right) / (depth * tan_half * aspect), glm::dot(d, up) / (depth * tan_half),
          depth};
}

StudySequence BuildStudySequence(const Avatar& avatar, FigureSkatingAction action) {
  StudySequence sequence;
  sequence.element = StudyElement(action);
  sequence.kind = JumpKindFor(action, sequence.element.feature);
  const JumpKind& kind = sequence.kind;
  const JumpClip jump_clip = SynthesizeJump(avatar, sequence.element);
  const JumpSampler jump(avatar, jump_clip);
  const StudyMoments m = MeasureMoments(avatar, jump_clip, kind, jump);
  sequence.moments = m;
  const float end = jump_clip.Duration();
  const bool toe = kind.toe_pick.has_value();

  // The time line: the approach in real time, the take-off slowed with a hold on
  // the edge (and on the pick), the flight slower still with a hold while the arms
  // are in, the landing slowed and held, the run-out in real time.
  TimelineBuilder line;
  line.Hold(kOpeningHold);
  line.Play(m.edge - kSlowApproach, 1.0f);
  const float take_off_panel = line.Now();
  line.Play(m.edge, kSlow);
  const float edge_hold = line.Now();
  line.Hold(kEdgeHold);
  float pick_hold = -1.0f;
  if (toe) {
    line.Play(m.pick, kSlow);
    pick_hold = line.Now();
    line.Hold(kPickHold);
  }
  line.Play(m.take_off, kSlow);
  const float take_off = line.Now();
  line.Play(m.flight, kSlower);
  const float flight_hold = line.Now();
  line.Hold(kFlightHold);
  line.Play(m.landing, kSlower);
  const float landing = line.Now();
  line.Play(m.landed, kSlow);
  const float landed_hold = line.Now();
  line.Hold(kLandingHold);
  const float run_out = std::min(m.landed + kSlowRunOut, end);
  line.Play(run_out, kSlow);
  const float real_time_again = line.Now();
  line.Play(end, 1.0f);
  const float closing_hold = line.Now();
  // The closing hold rounds the whole to a frame, so the clip ends on its last key.
  const float whole = std::ceil((closing_hold + kClosingHold) * kJumpSampleRate) / kJumpSampleRate;
  line.Hold(whole - closing_hold);
  sequence.timeline = std::move(line.timeline);

  // The skater on the sequence's time line.
  sequence.clip.element = sequence.element;
  sequence.clip.sample_rate = kJumpSampleRate;
  const int frames =
      static_cast<int>(std::lround(sequence.timeline.Duration() * kJumpSampleRate)) + 1;
  sequence.clip.frames.reserve(frames);
  for (int f = 0; f < frames; ++f) {
    const float t = static_cast<float>(f) / kJumpSampleRate;
    sequence.clip.frames.push_back(SampleClip(jump_clip, sequence.timeline.ClipTime(t)));
  }
  const float duration = sequence.Duration();

  // The camera: beside the approach, low behind the take-off edge (and beside the
  // pick), above and beside the flight, low behind the landing edge, then back out.
  std::vector<StudyCameraKey>& camera = sequence.camera;
  const float approach_end = m.edge - kSlowApproach;
  camera.push_back(Place(jump, 0.0f, 0.0f, kSideWide));
  camera.push_back(Place(jump, kOpeningHold, 0.0f, kSideWide));
  camera.push_back(
      Place(jump, 0.5f * (kOpeningHold + take_off_panel), 0.5f * approach_end, kSideWide));
  camera.push_back(Place(jump, take_off_panel, approach_end, kSideWide));
  camera.push_back(Place(jump, edge_hold, m.edge, kLowBehind));
  camera.push_back(Place(jump, edge_hold + kEdgeHold, m.edge, kLowBehind, -30.0f));
  if (toe) {
    camera.push_back(Place(jump, pick_hold, m.pick, kLowSide));
    camera.push_back(Place(jump, pick_hold + kPickHold, m.pick, kLowSide, -20.0f));
  }
  camera.push_back(Place(jump, take_off, m.take_off, kSideNear));
  camera.push_back(Place(jump, flight_hold, m.flight, kAbove));
  camera.push_back(Place(jump, flight_hold + kFlightHold, m.flight, kAbove, -35.0f));
  camera.push_back(Place(jump, landing, m.landing, kSideNear));
  camera.push_back(Place(jump, landed_hold, m.landed, kLowBehind));
  camera.push_back(Place(jump, landed_hold + kLandingHold, m.landed, kLowBehind, 30.0f));
  camera.push_back(Place(jump, real_time_again, run_out, kSideNear));
  camera.push_back(Place(jump, closing_hold, end, kSideWide));
  camera.push_back(Place(jump, duration, end, kSideWide));
  KeepSkaterInView(camera, avatar, sequence.clip);

  // Pictures.
  IceTrack track;
  track.take_off_foot = kind.take_off_foot;
  track.take_off_glide = GroundTrack(jump, 0.0f, m.take_off, kind.take_off_foot, true);
  track.flight = GroundTrack(jump, m.take_off, m.landing, kLandingFoot, false);
  track.landing_glide = GroundTrack(jump, m.landing, end, kLandingFoot, true);
  const auto add_picture = [&](std::string name, engine::platform::Image image) {
    sequence.pictures.push_back({std::move(name), std::move(image)});
    return static_cast<int>(sequence.pictures.size() - 1);
  };
  const int track_picture = add_picture("track", DrawTrackPicture(track));
  const int take_off_picture =
      add_picture("take-off edge",
                  DrawEdgePicture(kind.take_off_foot, kind.take_off_direction, kind.take_off_edge));
  const int pick_picture = toe ? add_picture("toe pick", DrawToePickPicture(*kind.toe_pick)) : -1;
  const int rotation_picture = add_picture("rotation", DrawRotationPicture(kind.revolutions));
  const int landing_picture =
      add_picture("landing edge", DrawEdgePicture(kLandingFoot, kLandingDirection, kLandingEdge));

  // Panels, one a phase, end to end.
  const auto add_panel = [&](float from, float to, StudyPhase phase, int picture) {
    const StudyPanelText text = StudyTextOf(action, phase);
    sequence.panels.push_back({from, to, text.title, text.text, picture});
  };
  add_panel(0.0f, take_off_panel, StudyPhase::Approach, track_picture);
  add_panel(take_off_panel, toe ? pick_hold : take_off, StudyPhase::Take_off_edge,
            take_off_picture);
  if (toe) add_panel(pick_hold, take_off, StudyPhase::Toe_pick, pick_picture);
  add_panel(take_off, landing, StudyPhase::Flight, rotation_picture);
  add_panel(landing, duration, StudyPhase::Landing, landing_picture);
  return sequence;
}

}  // namespace velmora::studio
