/*
 * Turns a jump clip into trails of the tracked body parts. RecordTrails samples the clip at fixed
 * step times, computes the joints' world positions and appends sections joined end to end. Ankles
 * draw where a skate probe touches the ice, the other parts at the joint itself. A trail's last
 * section serves as its state: marked End, it makes the next point start a new stroke.
 */
#include "tools/studio/trail_recording.h"

#include <algorithm>
#include <cmath>
#include <optional>

#include "engine/core/check.h"

namespace velmora::studio {

namespace {

// Positions closer than this count as unchanged between two steps.
constexpr float kUnchangedDistance = 1e-5f;

bool IsAnkle(BodyPart part) { return part == BodyPart::LAnkle || part == BodyPart::RAnkle; }

// The contact point of a skate for this pose: the first touching probe, front to
// back; none while the blade is off the ice.
std::optional<Vec3> ContactPoint(const JointWorld& ankle, const SkateProbes& probes) {
  for (const Vec3& local : probes.centres) {
    const Vec3 centre = ankle.Transform(local);
    // Gives the probe's centre, not its lowest point; RecordTrails replaces the height afterwards.
    if (ProbeTouchesIce(centre, probes.radius)) return centre;
  }
  return std::nullopt;
}

}  // namespace

SkateProbes ProbesOf(const BladeGeometry& blade) {
  SkateProbes probes;
  probes.centres[static_cast<int>(ProbePlace::Front)] = blade.front_point;
  probes.centres[static_cast<int>(ProbePlace::Middle)] = blade.glide_point;
  probes.centres[static_cast<int>(ProbePlace::Back)] = blade.heel_point;
  return probes;
}

// The ice is the plane y = 0. The comparison is strict, so a centre exactly one radius up doesn't
// touch.
bool ProbeTouchesIce(Vec3 centre_world, float radius) { return centre_world.y < radius; }

// Blends the two neighbouring frames: at 30 samples a second, 0.05 s gives x = 1.5, halfway
// between frames 1 and 2. Times outside the clip hold its first or last frame.
Pose SampleClip(const JumpClip& clip, float seconds) {
  VELMORA_CHECK_OR_RETURN(!clip.frames.empty(), Pose{});
  const float last = static_cast<float>(clip.frames.size() - 1);
  const float x = std::clamp(seconds * clip.sample_rate, 0.0f, last);
  const size_t i = static_cast<size_t>(x);
  const float u = x - static_cast<float>(i);
  if (i + 1 >= clip.frames.size() || u <= 0.0f)
    return clip.frames[std::min(i, clip.frames.size() - 1)];
  const Pose& a = clip.frames[i];
  const Pose& b = clip.frames[i + 1];
  Pose pose;
  pose.root_translation = a.root_translation + (b.root_translation - a.root_translation) * u;
  pose.local_rotations.resize(a.local_rotations.size());
  for (size_t j = 0; j < a.local_rotations.size(); ++j) {
    pose.local_rotations[j] =
        glm::normalize(glm::slerp(a.local_rotations[j], b.local_rotations[j], u));
  }
  return pose;
}

std::vector<float> TrailStepTimes(float duration) {
  std::vector<float> times;
  for (int k = 0;; ++k) {
    // Dividing the step number avoids the rounding drift of a running sum.
    const float t = static_cast<float>(k) / kTrailStepsPerSecond;
    if (t > duration) break;
    times.push_back(t);
  }
  // The clip's last moment, unless a step already falls on it.
  if (times.empty() || duration - times.back() > 1e-4f) times.push_back(duration);
  return times;
}

std::vector<RecordedTrail> RecordTrails(const Avatar& avatar, const JumpClip& clip) {
  const Skeleton& skeleton = avatar.skeleton;
  const SkateProbes probes = ProbesOf(avatar.blade);
  std::vector<RecordedTrail> trails;
  for (BodyPart part : kTrackedBodyParts) {
    RecordedTrail trail;
    trail.body_part = part;
    trail.joint = skeleton.FindBodyPart(part);
    VELMORA_CHECK(trail.joint >= 0);
    if (trail.joint < 0) continue;  // an avatar without the part records no trail for it
    trail.mode = IsAnkle(part) ? TrailVisualizationMode::Surface : TrailVisualizationMode::Always;
    trails.push_back(std::move(trail));
  }
  struct Previous {
    bool any = false;
    float time = 0.0f;
    Vec3 position{0.0f};
  };
  // Sized after the loop above because it runs parallel to trails, which may lack parts the avatar
  // doesn't have.
  std::vector<Previous> previous(trails.size());

  for (const float t : TrailStepTimes(clip.Duration())) {
    const std::vector<JointWorld> world = ComputeWorld(skeleton, SampleClip(clip, t));
    for (size_t e = 0; e < trails.size(); ++e) {
      RecordedTrail& trail = trails[e];
      const JointWorld& joint = world[static_cast<size_t>(trail.joint)];
      Previous& last_step = previous[e];
      // Compares with the last step that wasn't skipped, so slow movement adds up until it passes
      // the threshold.
      if (last_step.any &&
          (t == last_step.time ||
           glm::length(joint.position - last_step.position) < kUnchangedDistance)) {
        continue;
      }
      last_step = {true, t, joint.position};

      std::optional<Vec3> point;
      float width = kHandTrailWidth;
      if (trail.mode == TrailVisualizationMode::Always) {
        point = joint.position;
      } else {
        width = kSkateTrailWidth;
        point = ContactPoint(joint, probes);
        if (point) point->y = kDrawingSurfaceHeight;
      }
      std::vector<TrailSectionRecord>& sections = trail.sections;
      if (!point) {
        // Leaving the ice closes the stroke at its last contact; repeating this while airborne
        // changes nothing.
        if (!sections.empty()) sections.back().state = TrailSectionState::End;
        continue;
      }
      TrailSectionRecord section;
      section.time = t;
      section.start_width = section.end_width = width;
      section.end = *point;
      if (sections.empty() || sections.back().state == TrailSectionState::End) {
        section.state = TrailSectionState::Start;
        section.start = *point;
      } else {
        section.state = TrailSectionState::Motion;
        // Starting at the previous end leaves no gap, even after skipped steps.
        section.start = sections.back().end;
      }
      sections.push_back(section);
    }
  }
  for (RecordedTrail& trail : trails) {
    // Closes strokes still open when the clip ends. A trail with a single section thereby changes
    // from Start to End.
    if (!trail.sections.empty()) trail.sections.back().state = TrailSectionState::End;
  }
  return trails;
}

}  // namespace velmora::studio
