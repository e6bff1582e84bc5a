#include "tools/studio/idle_synthesis.h"

#include <cmath>

#include "engine/core/check.h"
#include "tools/studio/leg_ik.h"

namespace velmora::studio {

namespace {

using engine::AngleAxis;

Quat Pitch(float degrees) { return AngleAxis(degrees, engine::axis::kRight); }
Quat Roll(float degrees) { return AngleAxis(degrees, engine::axis::kForward); }
Quat Yaw(float degrees) { return AngleAxis(degrees, engine::axis::kUp); }

// Amplitudes of the loop, for an avatar of 1.75 m (lengths scale with height).
constexpr float kKneeSoftening = 0.022f;  // metres the pelvis stands lower than at rest
constexpr float kWeightShift = 0.018f;    // metres sideways, either way
constexpr float kPelvisRoll = 1.4f;       // degrees, the free hip dropping
constexpr float kPelvisYaw = 1.2f;        // degrees
constexpr float kBreathPitch = 1.6f;      // degrees the chest opens at the top of the breath
constexpr float kBreathRise = 0.004f;     // metres the trunk rises with the breath

// Relaxed arms in the chest's frame, for the left arm (x outward): the upper arm
// hanging a little away from the body, the forearm slightly forward.
constexpr Vec3 kUpperArm{0.16f, -0.985f, 0.03f};
constexpr Vec3 kForearm{0.10f, -0.93f, 0.33f};

class IdleSynthesizer {
 public:
  explicit IdleSynthesizer(const Avatar& avatar)
      : skeleton_(avatar.skeleton),
        j_(avatar.indices),
        rest_(avatar.skeleton.RestPositions()),
        scale_(avatar.proportions.height / 1.75f) {
    for (int side = 0; side < 2; ++side) {
      thigh_[side] = glm::length(rest_[j_.knee[side]] - rest_[j_.hip[side]]);
      shin_[side] = glm::length(rest_[j_.ankle[side]] - rest_[j_.knee[side]]);
      hip_local_[side] = rest_[j_.hip[side]] - rest_[j_.hips];
    }
  }

  JumpClip Run() const {
    JumpClip clip;
    clip.sample_rate = kIdleSampleRate;
    const int loop_frames = static_cast<int>(std::lround(kIdleLoopSeconds * kIdleSampleRate));
    for (int f = 0; f <= loop_frames; ++f) {
      // The last frame takes the first one's phase exactly: a seamless wrap.
      const float phase = 2.0f * engine::kPi * static_cast<float>(f % loop_frames) /
                          static_cast<float>(loop_frames);
      clip.frames.push_back(PoseAt(phase));
    }
    return clip;
  }

 private:
  Pose PoseAt(float phase) const {
    // One weight shift to the right and back to the left, one breath, per loop.
    const float shift = std::sin(phase);
    const float breath = 0.5f - 0.5f * std::cos(phase);
    Pose pose = RestPose(skeleton_);
    pose.root_translation =
        rest_[j_.hips] + Vec3(kWeightShift * scale_ * shift,
                              -kKneeSoftening * scale_ + kBreathRise * scale_ * breath,
                              0.004f * scale_ * std::sin(2.0f * phase));
    // +X is the skater's right: moving right loads the right foot and lets the left hip drop.
    pose.local_rotations[j_.hips] =
        Yaw(kPelvisYaw * std::sin(phase + 0.6f)) * Roll(kPelvisRoll * shift);
    pose.local_rotations[j_.spine] =
        Roll(-0.6f * kPelvisRoll * shift) * Pitch(-0.4f * kBreathPitch * breath);
    pose.local_rotations[j_.chest] =
        Roll(-0.5f * kPelvisRoll * shift) * Pitch(-0.6f * kBreathPitch * breath);
    pose.local_rotations[j_.neck] = Pitch(0.5f * kBreathPitch * breath);
    pose.local_rotations[j_.head] =
        Roll(-0.3f * kPelvisRoll * shift) * Pitch(0.3f * kBreathPitch * breath);

    for (int side = 0; side < 2; ++side) {
      const float out = side == 0 ? -1.0f : 1.0f;
      // The arms swing a little forward as the chest opens, and out with the shift.
      const float sway = 0.03f * breath + 0.015f * out * shift;
      const Vec3 upper = glm::normalize(Vec3(out * kUpperArm.x, kUpperArm.y, kUpperArm.z + sway));
      const Vec3 fore =
          glm::normalize(Vec3(out * kForearm.x, kForearm.y, kForearm.z + 1.5f * sway));
      const Vec3 rest_dir = glm::normalize(rest_[j_.elbow[side]] - rest_[j_.shoulder[side]]);
      const Quat shoulder =
          RotationFromAxes(rest_dir, engine::axis::kForward, upper, engine::axis::kForward);
      pose.local_rotations[j_.shoulder[side]] = shoulder;
      pose.local_rotations[j_.elbow[side]] =
          RotationBetween(rest_dir, glm::inverse(shoulder) * fore);
      // The hands follow the forearm, a touch curled.
      pose.local_rotations[j_.wrist[side]] = Pitch(6.0f);
    }

    // The blades stay flat where they stand at rest; the knees take up the rest.
    const std::vector<JointWorld> world = ComputeWorld(skeleton_, pose);
    for (int side = 0; side < 2; ++side) SolveLeg(pose, world[j_.hips], side);
    return pose;
  }

  void SolveLeg(Pose& pose, const JointWorld& pelvis, int side) const {
    const Vec3 hip = pelvis.Transform(hip_local_[side]);
    const Vec3 ankle = rest_[j_.ankle[side]];
    const Vec3 pole =
        glm::normalize(engine::axis::kForward + Vec3(side == 0 ? -0.1f : 0.1f, 0.0f, 0.0f));
    const TwoBoneSolution s = SolveTwoBone(hip, thigh_[side], shin_[side], ankle, pole);
    VELMORA_CHECK(s.reached);
    const Vec3 leg = glm::normalize(s.end - hip);
    const Vec3 plane = glm::normalize(pole - leg * glm::dot(pole, leg));
    const Vec3 rest_thigh = rest_[j_.knee[side]] - rest_[j_.hip[side]];
    const Vec3 rest_shin = rest_[j_.ankle[side]] - rest_[j_.knee[side]];
    const Quat thigh_world =
        RotationFromAxes(rest_thigh, engine::axis::kForward, s.middle - hip, plane);
    const Quat shin_world =
        RotationFromAxes(rest_shin, engine::axis::kForward, s.end - s.middle, plane);
    pose.local_rotations[j_.hip[side]] = glm::inverse(pelvis.rotation) * thigh_world;
    pose.local_rotations[j_.knee[side]] = glm::inverse(thigh_world) * shin_world;
    // The foot keeps its rest orientation in the world: the blade flat on the ice.
    pose.local_rotations[j_.ankle[side]] = glm::inverse(shin_world);
  }

  const Skeleton& skeleton_;
  const SkeletonIndices& j_;
  std::vector<Vec3> rest_;
  float scale_ = 1.0f;
  std::array<float, 2> thigh_{}, shin_{};
  std::array<Vec3, 2> hip_local_{};
};

}  // namespace

JumpClip SynthesizeIdle(const Avatar& avatar) {
  JumpClip clip = IdleSynthesizer(avatar).Run();
  clip.element = IdleElement(avatar.proportions.type);
  return clip;
}

}  // namespace velmora::studio
