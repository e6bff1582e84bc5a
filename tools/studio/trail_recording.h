#pragma once

// The recorded trails of an element: the clip played as the application records
// it, in steps of animation time, each of the four tracked joints laying down
// straight ribbon sections behind it.
//
//  - A wrist emitter (visualization Always) records every step at the wrist.
//  - An ankle emitter (visualization Surface) records only while one of its
//    skate's contact probes touches the ice, at the front probe if it touches,
//    else the middle, else the back, lifted to the drawing surface. When the
//    contact ends the run's last section becomes End; the next touch-down starts
//    a new run with a Start section at the new point.
//  - A step in which the time or the emitter's position did not change records
//    nothing. The recording's last section is End: emission stops with the clip.
//
// Model space (the engine's: left-handed, +Y up), the model's base at the origin,
// so section points are offsets from the base.

#include <array>
#include <vector>

#include "tools/studio/avatar.h"
#include "tools/studio/jump_clip.h"

namespace velmora::studio {

// Steps per second of animation time.
inline constexpr float kTrailStepsPerSecond = 30.0f;
// Height of the ice's drawing surface, where ankle ribbons lie: just above the ice
// (y = 0), so that they do not flicker into it.
inline constexpr float kDrawingSurfaceHeight = 0.005f;
// Ribbon widths, metres.
inline constexpr float kHandTrailWidth = 0.02f;
inline constexpr float kSkateTrailWidth = 0.03f;

// The contact probes of one skate, front to back, as spheres in the ankle's frame.
enum class ProbePlace { Front = 0, Middle = 1, Back = 2 };
inline constexpr int kProbesPerSkate = 3;
inline constexpr float kProbeRadius = 0.01f;  // metres

struct SkateProbes {
  std::array<Vec3, kProbesPerSkate> centres{};  // in the ankle's frame, by ProbePlace
  float radius = kProbeRadius;
};

// Probes at the lower edge of the blade: the front of the runner, the rocker's
// lowest point and the heel end.
SkateProbes ProbesOf(const BladeGeometry& blade);

// A probe touches the ice when its centre is less than its radius above y = 0.
bool ProbeTouchesIce(Vec3 centre_world, float radius);

struct TrailSectionRecord {
  TrailSectionState state = TrailSectionState::Motion;
  Vec3 start{0.0f};  // offsets from the base, model space
  Vec3 end{0.0f};
  float start_width = 0.0f;
  float end_width = 0.0f;
  float time = 0.0f;  // animation seconds at which it was laid down
};

struct RecordedTrail {
  BodyPart body_part = BodyPart::Body;
  int joint = -1;  // skeleton index of the emitter's joint
  TrailVisualizationMode mode = TrailVisualizationMode::Always;
  std::vector<TrailSectionRecord> sections;
};

// The tracked body parts in the model's order: left wrist, right wrist, left
// ankle, right ankle.
inline constexpr std::array<BodyPart, 4> kTrackedBodyParts = {BodyPart::LWrist, BodyPart::RWrist,
                                                              BodyPart::LAnkle, BodyPart::RAnkle};

// The pose of the clip at `seconds`, interpolated between its frames (clamped to
// the clip).
Pose SampleClip(const JumpClip& clip, float seconds);

// The step times: 0, 1/30, 2/30, ... and the clip's end when it falls between steps.
std::vector<float> TrailStepTimes(float duration);

// The four recorded trails, in kTrackedBodyParts order.
std::vector<RecordedTrail> RecordTrails(const Avatar& avatar, const JumpClip& clip);

}  // namespace velmora::studio
