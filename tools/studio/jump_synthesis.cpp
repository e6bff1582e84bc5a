#include "tools/studio/jump_synthesis.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "engine/core/check.h"
#include "tools/studio/leg_ik.h"

namespace velmora::studio {

namespace {

using engine::AngleAxis;
using engine::kPi;

constexpr float kTwoPi = 2.0f * kPi;
constexpr float kTakeOffTime = 2.0f;    // seconds of glide and preparation before leaving the ice
constexpr float kRunOut = 1.9f;         // seconds after landing
constexpr float kPickDuration = 0.16f;  // seconds the toe pick vaults the body
constexpr float kFreeBladeClearance = 0.07f;  // metres between a free blade and the ice
constexpr float kEdgeLeadOnPick = 0.05f;  // seconds the edge leaves before the pick of a toe jump
constexpr float kReleaseBlend = 0.16f;    // seconds a released foot takes to reach its air position

float Smooth(float edge0, float edge1, float t) {
  if (edge1 <= edge0) return t >= edge1 ? 1.0f : 0.0f;
  const float x = std::clamp((t - edge0) / (edge1 - edge0), 0.0f, 1.0f);
  return x * x * (3.0f - 2.0f * x);
}

// Cubic Hermite of position and velocity over [t0, t1].
float Hermite(float t0, float y0, float v0, float t1, float y1, float v1, float t) {
  const float d = t1 - t0;
  const float u = std::clamp((t - t0) / d, 0.0f, 1.0f);
  const float u2 = u * u, u3 = u2 * u;
  return (2 * u3 - 3 * u2 + 1) * y0 + (u3 - 2 * u2 + u) * d * v0 + (-2 * u3 + 3 * u2) * y1 +
         (u3 - u2) * d * v1;
}

Vec3 Lerp(Vec3 a, Vec3 b, float t) { return a + (b - a) * t; }
Vec3 Direction(float heading) { return {std::sin(heading), 0.0f, std::cos(heading)}; }
Vec3 RightOf(float heading) { return {std::cos(heading), 0.0f, -std::sin(heading)}; }
Quat Yaw(float radians) { return AngleAxis(radians * engine::kRadToDeg, engine::axis::kUp); }
Quat Pitch(float degrees) { return AngleAxis(degrees, engine::axis::kRight); }

// A limb's placement relative to the pelvis: ankle offset from the hip in leg
// lengths (x outward from the body's middle), toe-down pitch and turn-out in degrees.
struct LegShape {
  Vec3 offset;
  float pitch;
  float turn_out;
};

constexpr LegShape kFreeBack{{0.06f, -0.82f, -0.50f}, 55.0f, 25.0f};
constexpr LegShape kFreeFrontCross{{-0.12f, -0.86f, 0.38f}, 25.0f, 0.0f};
constexpr LegShape kSwingUp{{0.02f, -0.50f, 0.52f}, 35.0f, 0.0f};
constexpr LegShape kDownBeside{{0.02f, -0.93f, 0.04f}, 25.0f, 5.0f};
constexpr LegShape kTakeOffExtended{{0.0f, -0.975f, -0.16f}, 55.0f, 0.0f};
constexpr LegShape kAirStraight{{-0.03f, -0.97f, 0.03f}, 30.0f, 0.0f};
constexpr LegShape kLandFreeBack{{0.14f, -0.74f, -0.60f}, 65.0f, 35.0f};
constexpr LegShape kPickReach{{0.03f, -0.84f, -0.56f}, 45.0f, 0.0f};

// Arm directions (upper arm, forearm) in the chest's frame, for the left arm;
// x is outward for the right arm when mirrored.
struct ArmShape {
  Vec3 upper;
  Vec3 fore;
};
struct ArmsShape {
  ArmShape left, right;  // right given with x outward (mirrored on use)
};

constexpr ArmsShape kArmsGlide{{{0.80f, -0.40f, 0.45f}, {0.65f, -0.25f, 0.72f}},
                               {{0.90f, -0.45f, -0.10f}, {0.90f, -0.35f, -0.15f}}};
constexpr ArmsShape kArmsWound{{{0.45f, -0.50f, -0.72f}, {0.30f, -0.45f, -0.84f}},
                               {{0.55f, -0.45f, -0.70f}, {0.40f, -0.40f, -0.82f}}};
constexpr ArmsShape kArmsSwing{{{0.30f, -0.10f, 0.95f}, {0.05f, 0.25f, 0.97f}},
                               {{0.35f, -0.10f, 0.93f}, {0.05f, 0.20f, 0.98f}}};
constexpr ArmsShape kArmsTight{{{0.28f, -0.82f, 0.50f}, {-0.80f, 0.30f, 0.50f}},
                               {{0.28f, -0.85f, 0.45f}, {-0.80f, 0.18f, 0.58f}}};
constexpr ArmsShape kArmsLand{{{0.85f, 0.02f, 0.50f}, {0.80f, 0.06f, 0.60f}},
                              {{0.95f, 0.02f, -0.22f}, {0.95f, 0.06f, -0.26f}}};
constexpr ArmsShape kArmsRunOut{{{0.85f, -0.20f, 0.45f}, {0.80f, -0.15f, 0.55f}},
                                {{0.92f, -0.25f, -0.25f}, {0.92f, -0.20f, -0.28f}}};

ArmsShape Mix(const ArmsShape& a, const ArmsShape& b, float t) {
  auto mix = [&](Vec3 x, Vec3 y) { return glm::normalize(Lerp(x, y, t)); };
  return {{mix(a.left.upper, b.left.upper), mix(a.left.fore, b.left.fore)},
          {mix(a.right.upper, b.right.upper), mix(a.right.fore, b.right.fore)}};
}

struct FootGoal {
  // Ice contact: world point under `local` (a blade point in the ankle frame).
  float contact = 0.0f;  // weight of the ice goal against the body-relative goal
  // Weight of the ice goal's foot rotation; it lets go more slowly than the
  // position, so a blade leaving the ice does not flick its toe down in a frame
  // (which would snap the knee up to keep the pick clear).
  float align = -1.0f;  // negative: the same as `contact`
  Vec3 world_point{0.0f};
  Vec3 local{0.0f};
  Quat world_rotation{1.0f, 0.0f, 0.0f, 0.0f};
  // Body-relative goal: ankle position and foot rotation in the pelvis frame.
  Vec3 body_ankle{0.0f};
  Quat body_rotation{1.0f, 0.0f, 0.0f, 0.0f};
};

class Synthesizer {
 public:
  Synthesizer(const Avatar& avatar, const JumpKind& kind)
      : avatar_(avatar), skeleton_(avatar.skeleton), j_(avatar.indices), kind_(kind) {
    rest_ = skeleton_.RestPositions();
    for (int side = 0; side < 2; ++side) {
      thigh_[side] = glm::length(rest_[j_.knee[side]] - rest_[j_.hip[side]]);
      shin_[side] = glm::length(rest_[j_.ankle[side]] - rest_[j_.knee[side]]);
      hip_local_[side] = rest_[j_.hip[side]] - rest_[j_.hips];
    }
    leg_ = thigh_[0] + shin_[0];
    scale_ = avatar.proportions.height / 1.75f;
    const Pose rest_pose = RestPose(skeleton_);
    stand_ = CentreOfMass(skeleton_, ComputeWorld(skeleton_, rest_pose)).y;
    t_to_ = kTakeOffTime;
    t_l_ = t_to_ + kind.flight_time;
    duration_ = t_l_ + kRunOut;
    frames_ = static_cast<int>(std::round(duration_ * kJumpSampleRate)) + 1;
    const int turns = TurnsOf(kind.feature);
    const bool waltz = kind.feature == FigureSkatingFeature::Waltz_jump;
    static constexpr float kAirSpeed[5] = {5.0f, 4.9f, 4.7f, 4.4f, 4.1f};     // m/s
    static constexpr float kTakeOffRate[5] = {0.8f, 1.5f, 1.7f, 1.9f, 2.7f};  // rev/s
    v_air_ = kAirSpeed[waltz ? 0 : turns];
    omega0_ = kTakeOffRate[waltz ? 0 : turns] * kTwoPi;
    backward_entry_ = kind.take_off_direction == EdgeDirection::Backward;
    toe_ = kind.toe_pick.has_value();
    edge_foot_ = static_cast<int>(kind.take_off_foot);
    other_foot_ = 1 - edge_foot_;
    const float entry_sign = kind.counter_rotated_entry ? 1.0f : -1.0f;  // -1: counterclockwise
    kappa_entry_ = entry_sign / kind.entry_radius;
    kappa_exit_ = -1.0f / 6.0f;
  }

  JumpClip Run() {
    IntegratePath();
    // Rotation first with estimated take-off heights, then the heights from the
    // legs' reach, then the rotation again with those.
    y0_ = stand_ + 0.03f;
    y1_ = stand_ - 0.01f;
    SolveRotation();
    SolveHeights();
    // The released feet change the take-off pose, and with it the heights.
    RecordRelease();
    SolveHeights();
    RecordRelease();
    SolveRotation();
    JumpClip clip;
    clip.sample_rate = kJumpSampleRate;
    clip.frames.reserve(frames_);
    for (int f = 0; f < frames_; ++f) clip.frames.push_back(BuildFrame(f));
    return clip;
  }

 private:
  float Time(int frame) const { return frame / kJumpSampleRate; }

  // --- Path of the centre of mass over the ice --------------------------------
  float Speed(float t) const {
    if (t < t_to_) return v_air_ + 0.9f * (1.0f - Smooth(0.6f, t_to_, t));
    if (t <= t_l_) return v_air_;
    return v_air_ * (0.9f - 0.15f * Smooth(t_l_, duration_, t));
  }
  // The take-off instant still belongs to the entry edge, so that the lean and
  // the blade's track reach it continuously. A toe jump stays on the curve of its
  // edge until the pick plants and the edge leaves: going straight before the
  // pick would bring the blade up flat.
  float Curvature(float t) const {
    if (t <= t_to_) return kappa_entry_;
    if (t <= t_l_) return 0.0f;
    return kappa_exit_ * Smooth(t_l_, t_l_ + 0.15f, t);
  }
  void IntegratePath() {
    constexpr int kSub = 20;
    const float dt = 1.0f / (kJumpSampleRate * kSub);
    heading_.resize(frames_);
    ground_.resize(frames_);
    Vec3 p(0.0f);
    // The skater enters towards +Z and the path is laid so that take-off is near the origin.
    float psi = 0.0f;
    for (int f = 0; f < frames_; ++f) {
      heading_[f] = psi;
      ground_[f] = p;
      for (int s = 0; s < kSub; ++s) {
        const float t = Time(f) + s * dt;
        const float v = Speed(t);
        psi += Curvature(t) * v * dt;
        p += Direction(psi) * (v * dt);
      }
    }
    const int take_off = static_cast<int>(std::round(t_to_ * kJumpSampleRate));
    const Vec3 shift = ground_[take_off];
    const float turn = heading_[take_off];
    // Turn the path so that the flight goes along +Z.
    const Quat undo = Yaw(-turn);
    for (int f = 0; f < frames_; ++f) {
      ground_[f] = undo * (ground_[f] - shift);
      heading_[f] -= turn;
    }
  }
  float HeadingAt(float t) const { return Sample(heading_, t); }
  Vec3 GroundAt(float t) const {
    const float x = std::clamp(t * kJumpSampleRate, 0.0f, frames_ - 1.0f);
    const int i = std::min(static_cast<int>(x), frames_ - 2);
    return Lerp(ground_[i], ground_[i + 1], x - i);
  }
  float Sample(const std::vector<float>& values, float t) const {
    const float x = std::clamp(t * kJumpSampleRate, 0.0f, frames_ - 1.0f);
    const int i = std::min(static_cast<int>(x), frames_ - 2);
    return values[i] + (values[i + 1] - values[i]) * (x - i);
  }
  // Lean into the curve (radians, positive towards the left of travel): the
  // tilt at which gravity balances the centripetal force. Half of it is given up
  // over the last moments on the ice; in the air the rest goes within a tenth of
  // a second, starting from the lean the body left the ice with.
  float Lean(float t) const {
    if (t > t_to_ && t <= t_l_) return Lean(t_to_) * (1.0f - Smooth(t_to_, t_to_ + 0.1f, t));
    float lean = BalanceLean(t);
    if (t <= t_to_) lean *= 1.0f - 0.5f * Smooth(t_to_ - 0.3f, t_to_, t);
    return lean;
  }
  float BalanceLean(float t) const {
    const float v = Speed(t);
    return -std::atan(v * v * Curvature(t) / kGravity);
  }
  // Lean of a gliding blade about its track. The take-off blade of a toe jump
  // stays on its edge while the body gives up half its lean for the vault: the
  // ankle holds it at the curve's whole lean until the edge leaves the ice (a few
  // degrees of ankle roll), then lets it go with the foot's other ice ties.
  float BladeLean(int side, float t) const {
    const float lean = Lean(t);
    if (!toe_ || side != edge_foot_) return lean;
    const float until = std::min(t, t_to_);
    const float off = t_to_ - kEdgeLeadOnPick;
    return lean + (BalanceLean(until) - Lean(until)) * (1.0f - Smooth(off, off + 0.15f, t));
  }

  // --- Height of the centre of mass -------------------------------------------
  float V0() const { return (y1_ - y0_) / kind_.flight_time + 0.5f * kGravity * kind_.flight_time; }
  float Height(float t) const {
    const float glide = stand_ - 0.045f * scale_;
    const float low = stand_ - 0.17f * scale_;
    const float land_low = stand_ - 0.16f * scale_;
    const float run = stand_ - 0.07f * scale_;
    const float lean_cos = std::cos(Lean(t));
    if (t <= t_to_) {
      const float v0 = V0();
      const float push = std::clamp(2.2f * (y0_ - low) / v0, 0.15f, 0.3f);
      if (t < 1.0f) return glide * lean_cos;
      if (t < t_to_ - push)
        return Hermite(1.0f, glide, 0.0f, t_to_ - push, low, 0.0f, t) * lean_cos;
      return Hermite(t_to_ - push, low * lean_cos, 0.0f, t_to_, y0_, v0, t);
    }
    if (t <= t_l_) {
      const float u = t - t_to_;
      return y0_ + V0() * u - 0.5f * kGravity * u * u;
    }
    const float v1 = V0() - kGravity * kind_.flight_time;
    const float absorb = std::clamp(2.5f * (y1_ - land_low) / std::abs(v1), 0.14f, 0.3f);
    if (t < t_l_ + absorb)
      return Hermite(t_l_, y1_, v1, t_l_ + absorb, land_low * lean_cos, 0.0f, t);
    return Hermite(t_l_ + absorb, land_low, 0.0f, t_l_ + 1.0f, run, 0.0f, t) * lean_cos;
  }
  Vec3 Com(float t) const {
    const Vec3 g = GroundAt(t);
    return {g.x, Height(t), g.z};
  }

  // --- Rotation ---------------------------------------------------------------
  static constexpr float kPostDuration =
      0.24f;  // seconds the landing edge takes to check the rotation
  // Arm tightness over the flight for a peak of `peak`.
  float Tightness(float t, float peak) const {
    if (t <= t_to_ || t >= t_l_) return 0.0f;
    // Quadruples pull in and open fastest.
    const float in =
        std::min(0.12f, 0.25f * kind_.flight_time) * (kind_.flight_time > 0.7f ? 0.7f : 1.0f);
    const float out =
        std::min(0.12f, 0.22f * kind_.flight_time) * (kind_.flight_time > 0.7f ? 0.7f : 1.0f);
    return peak * Smooth(t_to_, t_to_ + in, t) * (1.0f - Smooth(t_l_ - out, t_l_, t));
  }
  float LegClosure(float t) const {
    if (t <= t_to_ || t >= t_l_) return 0.0f;
    // Quadruples cross the legs quickest, to spin near their peak rate for most of the flight.
    const float close = TurnsOf(kind_.feature) == 4 ? 0.07f : 0.11f;
    return Smooth(t_to_ + 0.01f, t_to_ + 0.01f + close, t) *
           (1.0f - Smooth(t_l_ - 0.02f - close, t_l_ - 0.02f, t));
  }
  // Moment of inertia about the vertical through the centre of mass of the flight pose.
  float Inertia(float t, float peak) const {
    const Pose pose = BodyPose(t, Vec3(0.0f, 1.0f, 0.0f), 0.0f, peak, /*ice=*/false);
    const auto world = ComputeWorld(skeleton_, pose);
    return VerticalMomentOfInertia(skeleton_, world, CentreOfMass(skeleton_, world));
  }
  // Total rotation relative to the direction of travel (radians) for a take-off
  // rate and a peak tightness; fills the flight rate table.
  float TotalRotation(float omega0, float peak, std::vector<float>* rates) const {
    const int f0 = static_cast<int>(std::ceil(t_to_ * kJumpSampleRate));
    const int f1 = static_cast<int>(std::floor(t_l_ * kJumpSampleRate));
    const float i_take_off = Inertia(t_to_, peak);
    const float momentum = omega0 * i_take_off;
    // Rates at the flight's frames plus its two ends, integrated by trapezoids.
    std::vector<float> times{t_to_};
    for (int f = f0; f <= f1; ++f) {
      if (Time(f) > t_to_ && Time(f) < t_l_) times.push_back(Time(f));
    }
    times.push_back(t_l_);
    float air = 0.0f;
    std::vector<float> w(times.size());
    for (size_t i = 0; i < times.size(); ++i) w[i] = momentum / Inertia(times[i], peak);
    for (size_t i = 1; i < times.size(); ++i)
      air += 0.5f * (w[i] + w[i - 1]) * (times[i] - times[i - 1]);
    if (rates != nullptr) {
      rate_times_ = times;
      *rates = w;
    }
    const float pre = omega0 * PreDuration(omega0) / 3.0f;
    const float post = w.back() * kPostDuration / 3.0f;
    return pre + air + post;
  }
  // Wind-up on the ice before take-off: the rate grows quadratically over this
  // time, which turns a third of take-off rate x time, about 0.2 revolution.
  float PreDuration(float omega0) const { return std::min(0.3f, 0.64f / (omega0 / kTwoPi)); }
  // Elite quadruples peak at about 5.5-6 rev/s and no jump passes 6.5. A rate
  // table that would peak higher starts the jump with more rotation from the ice
  // and pulls in less, which flattens the rise of the rate in the air; a
  // quadruple that would peak lower takes off slower and pulls in harder.
  void SolveRotation() {
    const bool quadruple = TurnsOf(kind_.feature) == 4;
    const float high = (quadruple ? 5.85f : 6.2f) * kTwoPi;
    const float low = quadruple ? 5.62f * kTwoPi : 0.0f;
    float omega0 = omega0_;
    for (int attempt = 0; attempt < 16; ++attempt) {
      SolveRotationFrom(omega0);
      const float peak = *std::max_element(rates_.begin(), rates_.end());
      if (peak > high) {
        omega0 = omega_take_off_ * 1.04f;
      } else if (peak < low) {
        omega0 = omega_take_off_ * 0.97f;
      } else {
        break;
      }
    }
  }
  void SolveRotationFrom(float omega0) {
    const float target = kTwoPi * kind_.revolutions;
    // Keep the take-off rate where the arms can make up the rest; move it only
    // when the arms alone cannot.
    for (int attempt = 0; attempt < 40; ++attempt) {
      if (TotalRotation(omega0, 1.0f, nullptr) < target) {
        omega0 *= 1.04f;
        continue;
      }
      if (TotalRotation(omega0, 0.0f, nullptr) > target) {
        omega0 *= 0.96f;
        continue;
      }
      break;
    }
    float lo = 0.0f, hi = 1.0f;
    for (int i = 0; i < 24; ++i) {
      const float mid = 0.5f * (lo + hi);
      (TotalRotation(omega0, mid, nullptr) < target ? lo : hi) = mid;
    }
    peak_ = 0.5f * (lo + hi);
    omega_take_off_ = omega0;
    TotalRotation(omega0, peak_, &rates_);
    // Relative yaw over the clip, integrated from the rates.
    relative_yaw_.assign(frames_, 0.0f);
    const float start = backward_entry_ ? kPi : 0.0f;
    constexpr int kSub = 20;
    float phi = start;
    for (int f = 0; f < frames_; ++f) {
      relative_yaw_[f] = phi;
      const float dt = 1.0f / (kJumpSampleRate * kSub);
      for (int s = 0; s < kSub; ++s) phi -= Rate(Time(f) + (s + 0.5f) * dt) * dt;
    }
  }
  // Counterclockwise rotation rate about the vertical, rad/s.
  float Rate(float t) const {
    const float pre = PreDuration(omega_take_off_);
    if (t < t_to_ - pre) return 0.0f;
    if (t < t_to_) {
      const float u = (t - (t_to_ - pre)) / pre;
      return omega_take_off_ * u * u;
    }
    if (t < t_l_) {
      const auto it = std::upper_bound(rate_times_.begin(), rate_times_.end(), t);
      const size_t i = std::clamp<size_t>(it - rate_times_.begin(), 1, rate_times_.size() - 1);
      const float u = (t - rate_times_[i - 1]) / (rate_times_[i] - rate_times_[i - 1]);
      return rates_[i - 1] + (rates_[i] - rates_[i - 1]) * u;
    }
    if (t < t_l_ + kPostDuration) {
      const float u = 1.0f - (t - t_l_) / kPostDuration;
      return rates_.back() * u * u;
    }
    return 0.0f;
  }
  float BodyYaw(float t) const { return HeadingAt(t) + Sample(relative_yaw_, t); }

  // Heights at take-off and touchdown: the pushing leg all but straight, the
  // landing leg slightly bent when the blade meets the ice.
  void SolveHeights() {
    auto extension_at = [&](float t, int foot, float height) {
      const Vec3 com(GroundAt(t).x, height, GroundAt(t).z);
      float extension = 0.0f;
      BuildPoseFor(t, com, &extension, foot);
      return extension;
    };
    auto solve = [&](float t, int foot, float wanted) {
      float lo = stand_ - 0.4f * scale_, hi = stand_ + 0.4f * scale_;
      for (int i = 0; i < 30; ++i) {
        const float mid = 0.5f * (lo + hi);
        (extension_at(t, foot, mid) < wanted ? lo : hi) = mid;
      }
      return 0.5f * (lo + hi);
    };
    y0_ = solve(t_to_, toe_ ? other_foot_ : edge_foot_, 0.99f);
    y1_ = solve(t_l_, static_cast<int>(kLandingFoot), 0.955f);
  }

  // --- Poses ------------------------------------------------------------------
  Vec3 ShapeAnkle(int side, const LegShape& shape) const {
    const float out = side == 0 ? -1.0f : 1.0f;
    return hip_local_[side] + Vec3(out * shape.offset.x, shape.offset.y, shape.offset.z) * leg_;
  }
  Quat ShapeRotation(int side, const LegShape& shape) const {
    const float out = side == 0 ? -1.0f : 1.0f;
    return AngleAxis(out * shape.turn_out, engine::axis::kUp) * Pitch(shape.pitch);
  }
  // Body-relative goal of a foot before take-off, by its role in the jump.
  LegShape PreFlightShape(int side, float t) const {
    auto blend = [](const LegShape& a, const LegShape& b, float w) {
      return LegShape{Lerp(a.offset, b.offset, w), a.pitch + (b.pitch - a.pitch) * w,
                      a.turn_out + (b.turn_out - a.turn_out) * w};
    };
    if (side == edge_foot_) return kDownBeside;
    const FigureSkatingAction action = kind_.action;
    if (toe_) {
      const LegShape entry = action == FigureSkatingAction::ToeLoop ? kFreeBack : kFreeFrontCross;
      return blend(entry, kPickReach, Smooth(1.1f, t_to_ - kPickDuration - 0.1f, t));
    }
    if (action == FigureSkatingAction::Loop) {
      return blend(kFreeFrontCross, kSwingUp, 0.3f * Smooth(t_to_ - 0.25f, t_to_, t));
    }
    if (action == FigureSkatingAction::Salchow) {
      // The free leg sweeps from behind, out to the side and through to the front.
      const float w = Smooth(t_to_ - 0.4f, t_to_, t);
      const LegShape wide{{0.35f, -0.80f, 0.05f}, 40.0f, 20.0f};
      return w < 0.5f ? blend(kFreeBack, wide, 2.0f * w) : blend(wide, kSwingUp, 2.0f * w - 1.0f);
    }
    // Axel and waltz jump: the free leg comes through from behind and drives up in front.
    const LegShape passed = blend(kFreeBack, kDownBeside, Smooth(1.2f, t_to_ - 0.35f, t));
    return blend(passed, kSwingUp, Smooth(t_to_ - 0.3f, t_to_, t));
  }
  void LegGoal(int side, float t, float tight_legs, Vec3& ankle, Quat& rotation) const {
    // Open shape: the pre-flight role until take-off, then towards the landing.
    LegShape open = PreFlightShape(side, std::min(t, t_to_));
    if (t > t_to_) {
      if (side == edge_foot_ || (toe_ && side == other_foot_)) open = kTakeOffExtended;
      const LegShape landing =
          side == static_cast<int>(kLandingFoot) ? kAirStraight : kLandFreeBack;
      const float w = Smooth(t_to_ + 0.1f, t_l_, t);
      open = LegShape{Lerp(open.offset, landing.offset, w),
                      open.pitch + (landing.pitch - open.pitch) * w,
                      open.turn_out + (landing.turn_out - open.turn_out) * w};
    }
    if (t > t_l_ && side != static_cast<int>(kLandingFoot)) {
      const LegShape run{{0.10f, -0.78f, -0.55f}, 60.0f, 30.0f};
      const float w = Smooth(t_l_ + 0.3f, t_l_ + 1.2f, t);
      open =
          LegShape{Lerp(kLandFreeBack.offset, run.offset, w), 65.0f - 5.0f * w, 35.0f - 5.0f * w};
    }
    ankle = ShapeAnkle(side, open);
    rotation = ShapeRotation(side, open);
    if (tight_legs > 0.0f) {
      // Rotation position: the landing leg straight under the body, the other
      // crossed in front of it at the ankle.
      const Vec3 straight = hip_local_[1] + Vec3(-0.035f, -0.965f, 0.0f) * leg_;
      const Vec3 tight = side == 1 ? straight : straight + Vec3(-0.07f, 0.06f, 0.08f) * scale_;
      ankle = Lerp(ankle, tight, tight_legs);
      rotation = glm::slerp(rotation, Pitch(side == 1 ? 35.0f : 30.0f), tight_legs);
    }
    // A foot that pushed off leaves from where it was: its place under the pelvis
    // at release hands over to the flight shape over a few frames, so the leg
    // does not jump to its air position.
    if (released_[side] && t > release_time_[side]) {
      // Quadruples close the legs fastest.
      const float blend = TurnsOf(kind_.feature) == 4 ? 0.5f * kReleaseBlend : kReleaseBlend;
      const float w = Smooth(release_time_[side], release_time_[side] + blend, t);
      ankle = Lerp(release_ankle_[side], ankle, w);
      rotation = glm::slerp(release_rotation_[side], rotation, w);
    }
  }
  // Records where the pushing feet are under the pelvis as they leave the ice.
  void RecordRelease() {
    released_ = {false, false};
    std::array<float, 2> times{-1.0f, -1.0f};
    times[edge_foot_] = toe_ ? t_to_ - kEdgeLeadOnPick : t_to_;
    if (toe_) times[other_foot_] = t_to_;
    for (int side = 0; side < 2; ++side) {
      if (times[side] < 0.0f) continue;
      const Pose pose = BuildPoseFor(times[side], Com(times[side]));
      const auto world = ComputeWorld(skeleton_, pose);
      const JointWorld& pelvis = world[j_.hips];
      const Quat to_pelvis = glm::inverse(pelvis.rotation);
      release_ankle_[side] = to_pelvis * (world[j_.ankle[side]].position - pelvis.position);
      release_rotation_[side] = to_pelvis * world[j_.ankle[side]].rotation;
      release_time_[side] = times[side];
    }
    for (int side = 0; side < 2; ++side) released_[side] = times[side] >= 0.0f;
  }
  // Point of the ice under a gliding blade: beside the centre of mass, out of
  // the curve by the lean; the Axel steps forward onto its take-off edge.
  Vec3 GlidePoint(float t) const {
    const Vec3 com = Com(t);
    const float psi = HeadingAt(t);
    Vec3 point = Vec3(com.x, 0.0f, com.z) + RightOf(psi) * (com.y * std::tan(Lean(t)));
    if (kind_.action == FigureSkatingAction::Axel && t < t_l_) {
      point += Direction(psi) * (0.12f * Smooth(t_to_ - 0.35f, t_to_, t));
    }
    return point;
  }
  // Where each foot is on the ice, and how much that goal counts.
  FootGoal Goal(int side, float t, float tight_legs) const {
    FootGoal goal;
    LegGoal(side, t, tight_legs, goal.body_ankle, goal.body_rotation);
    const float psi = HeadingAt(t);
    const float lean = BladeLean(side, t);
    const BladeGeometry& blade = avatar_.blade;
    const float zc = blade.glide_point.z;
    auto rocker = [&](float z, Vec3& local, float& pitch_degrees) {
      local =
          Vec3(0.0f, blade.glide_point.y + (z - zc) * (z - zc) / (2.0f * blade.rocker_radius), z);
      pitch_degrees = std::atan((z - zc) / blade.rocker_radius) * engine::kRadToDeg;
    };
    // A gliding blade points along its own track, not along the path of the
    // centre of mass: where the lean changes the two differ by several degrees.
    float track_yaw = psi;
    auto glide_goal = [&](float backward, float z) {
      float pitch = 0.0f;
      rocker(z, goal.local, pitch);
      goal.world_point = GlidePoint(t);
      constexpr float kStep = 0.5f / kJumpSampleRate;
      const Vec3 v = GlidePoint(t + kStep) - GlidePoint(t - kStep);
      if (v.x * v.x + v.z * v.z > 1e-10f) track_yaw = std::atan2(v.x, v.z);
      const Quat lean_along = AngleAxis(lean * engine::kRadToDeg, Direction(track_yaw));
      goal.world_rotation =
          lean_along * Yaw(track_yaw + (backward > 0.5f ? kPi : 0.0f)) * Pitch(pitch);
    };
    const float front_z = blade.front_point.z;
    if (t < t_l_ - 0.2f) {
      if (side == edge_foot_) {
        const float off = toe_ ? t_to_ - kEdgeLeadOnPick : t_to_;
        goal.contact = 1.0f - Smooth(off, off + 0.03f, t);
        goal.align = 1.0f - Smooth(off, off + 0.15f, t);
        glide_goal(backward_entry_ ? 1.0f : 0.0f,
                   zc + (front_z - zc) * Smooth(t_to_ - 0.25f, t_to_, t));
      } else if (toe_) {
        const float plant = t_to_ - kPickDuration;
        goal.contact = Smooth(plant - 0.12f, plant, t) * (1.0f - Smooth(t_to_, t_to_ + 0.03f, t));
        goal.align = Smooth(plant - 0.12f, plant, t) * (1.0f - Smooth(t_to_, t_to_ + 0.15f, t));
        const float psi_to = HeadingAt(t_to_);
        const float lateral = side == 1 ? -0.1f : 0.1f;  // the skater's side, travelling backwards
        const Vec3 com_to = Com(t_to_);
        goal.world_point = Vec3(com_to.x, 0.0f, com_to.z) - Direction(psi_to) * 0.08f +
                           RightOf(psi_to) * (lateral * scale_);
        goal.local = blade.pick_point;
        goal.world_rotation = Yaw(psi_to + kPi) * Pitch(60.0f);
      }
    } else if (side == static_cast<int>(kLandingFoot)) {
      // Touchdown on the front of the blade, rocking back to the middle of the rocker.
      const float psi_l = HeadingAt(t_l_);
      const Vec3 com_l = Com(t_l_);
      if (t < t_l_) {
        goal.contact = Smooth(t_l_ - 0.16f, t_l_ - 0.03f, t);
        float pitch = 0.0f;
        rocker(front_z, goal.local, pitch);
        goal.world_rotation = Yaw(psi_l + kPi) * Pitch(pitch + 6.0f);
        // Moves with the body until it meets the ice at touchdown.
        goal.world_point = Vec3(com_l.x, 0.0f, com_l.z) + (Com(t) - com_l);
        goal.world_point.y = std::max(goal.world_point.y, 0.0f);
      } else {
        goal.contact = 1.0f;
        const float w = Smooth(t_l_, t_l_ + 0.1f, t);
        glide_goal(1.0f, front_z + (zc - front_z) * w);
        if (w < 1.0f) {
          float pitch = 0.0f;
          Vec3 unused;
          rocker(front_z + (zc - front_z) * w, unused, pitch);
          goal.world_rotation = AngleAxis(lean * engine::kRadToDeg, Direction(track_yaw)) *
                                Yaw(track_yaw + kPi) * Pitch(pitch + 6.0f * (1.0f - w));
        }
      }
    }
    return goal;
  }

  // Upper body, arms and root rotation, then legs by inverse kinematics.
  Pose BodyPose(float t, Vec3 root, float yaw, float peak, bool ice, float* extension = nullptr,
                int extension_foot = -1) const {
    Pose pose = RestPose(skeleton_);
    pose.root_translation = root;
    const float lean = ice ? Lean(t) : 0.0f;
    const float psi = HeadingAt(t);
    // Trunk flexion (degrees forward) and chest twist (positive winds clockwise,
    // against the rotation).
    float flex, twist, pelvis_pitch;
    if (t < t_to_) {
      const float prep = Smooth(1.0f, t_to_ - 0.35f, t), drive = Smooth(t_to_ - 0.3f, t_to_, t);
      flex = 8.0f + 10.0f * prep - 14.0f * drive;
      twist = 22.0f * prep - 32.0f * drive;
      pelvis_pitch = 5.0f + 8.0f * prep - 10.0f * drive;
    } else if (t <= t_l_) {
      const float w = Smooth(t_to_, t_to_ + 0.15f, t);
      flex = 4.0f * (1.0f - w);
      twist = -10.0f * (1.0f - w);
      pelvis_pitch = 3.0f * (1.0f - w) + 4.0f * Smooth(t_l_ - 0.1f, t_l_, t);
    } else {
      const float absorb =
          Smooth(t_l_, t_l_ + 0.2f, t) * (1.0f - 0.5f * Smooth(t_l_ + 0.4f, t_l_ + 1.2f, t));
      flex = 4.0f + 16.0f * absorb;
      twist = 12.0f * absorb;
      pelvis_pitch = 4.0f + 12.0f * absorb;
    }
    const Quat root_rotation =
        AngleAxis(lean * engine::kRadToDeg, Direction(psi)) * Yaw(yaw) * Pitch(pelvis_pitch);
    pose.local_rotations[j_.hips] = root_rotation;
    pose.local_rotations[j_.spine] =
        Pitch(0.4f * flex) * AngleAxis(0.4f * twist, engine::axis::kUp);
    pose.local_rotations[j_.chest] =
        Pitch(0.6f * flex) * AngleAxis(0.6f * twist, engine::axis::kUp);
    pose.local_rotations[j_.neck] =
        Pitch(-0.5f * flex) * AngleAxis(-0.5f * twist, engine::axis::kUp);
    pose.local_rotations[j_.head] = Pitch(-0.3f * flex);

    // Arms.
    ArmsShape arms;
    if (t < t_to_) {
      arms = Mix(kArmsGlide, kArmsWound, Smooth(1.1f, t_to_ - 0.35f, t));
      arms = Mix(arms, kArmsSwing, Smooth(t_to_ - 0.3f, t_to_, t));
    } else if (t <= t_l_) {
      // The arms open for the landing in its last moments; quadruples open latest.
      const float opening = TurnsOf(kind_.feature) == 4 ? 0.18f : 0.25f;
      const ArmsShape open = Mix(kArmsSwing, kArmsLand, Smooth(t_l_ - opening, t_l_, t));
      arms = Mix(open, kArmsTight, Tightness(t, peak));
    } else {
      arms = Mix(kArmsLand, kArmsRunOut, Smooth(t_l_ + 0.3f, t_l_ + 1.2f, t));
    }
    for (int side = 0; side < 2; ++side) {
      const float out = side == 0 ? -1.0f : 1.0f;
      const ArmShape& a = side == 0 ? arms.left : arms.right;
      const Vec3 upper(out * a.upper.x, a.upper.y, a.upper.z);
      const Vec3 fore(out * a.fore.x, a.fore.y, a.fore.z);
      const Vec3 rest_dir = glm::normalize(rest_[j_.elbow[side]] - rest_[j_.shoulder[side]]);
      // Directions are in the chest's frame, which is the shoulder's parent frame.
      const Quat shoulder =
          RotationFromAxes(rest_dir, engine::axis::kForward, upper, engine::axis::kForward);
      pose.local_rotations[j_.shoulder[side]] = shoulder;
      const Vec3 fore_local = glm::inverse(shoulder) * fore;
      pose.local_rotations[j_.elbow[side]] = RotationBetween(rest_dir, fore_local);
    }

    // Legs.
    const float tight_legs = LegClosure(t);
    std::vector<JointWorld> world = ComputeWorld(skeleton_, pose);
    const JointWorld& pelvis = world[j_.hips];
    for (int side = 0; side < 2; ++side) {
      FootGoal goal = Goal(side, t, tight_legs);
      if (goal.align < 0.0f) goal.align = goal.contact;
      if (!ice) goal.contact = goal.align = 0.0f;
      Vec3 ankle = pelvis.Transform(goal.body_ankle);
      Quat foot = pelvis.rotation * goal.body_rotation;
      if (goal.contact > 0.0f || goal.align > 0.0f) {
        const Vec3 ice_ankle = goal.world_point - goal.world_rotation * goal.local;
        ankle = Lerp(ankle, ice_ankle, goal.contact);
        foot = glm::slerp(foot, goal.world_rotation, goal.align);
      }
      if (ice) {
        // No blade point below the ice, and a free blade well clear of it.
        float lowest = 1e9f;
        for (const Vec3& p : avatar_.blade.runner) lowest = std::min(lowest, (foot * p).y);
        lowest = std::min(lowest, (foot * avatar_.blade.pick_point).y);
        ankle.y = std::max(ankle.y, -lowest + kFreeBladeClearance * (1.0f - goal.contact));
      }
      SolveLeg(pose, world, side, ankle, foot, extension, side == extension_foot);
    }
    return pose;
  }

  void SolveLeg(Pose& pose, const std::vector<JointWorld>& world, int side, Vec3 ankle, Quat foot,
                float* extension, bool report) const {
    const JointWorld& pelvis = world[j_.hips];
    const Vec3 hip = pelvis.Transform(hip_local_[side]);
    // The knee points over the toes, a little towards the body's front.
    Vec3 toe = foot * engine::axis::kForward;
    toe.y = 0.0f;
    Vec3 body_forward = pelvis.rotation * engine::axis::kForward;
    body_forward.y = 0.0f;
    Vec3 pole = glm::length(toe) > 1e-3f ? glm::normalize(toe) : body_forward;
    pole = pole + 0.3f * body_forward;
    const TwoBoneSolution s = SolveTwoBone(hip, thigh_[side], shin_[side], ankle, pole);
    if (report && extension != nullptr)
      *extension = glm::length(ankle - hip) / (thigh_[side] + shin_[side]);
    const Vec3 rest_thigh = rest_[j_.knee[side]] - rest_[j_.hip[side]];
    const Vec3 rest_shin = rest_[j_.ankle[side]] - rest_[j_.knee[side]];
    const Vec3 plane = glm::normalize(pole - glm::normalize(s.end - hip) *
                                                 glm::dot(pole, glm::normalize(s.end - hip)));
    const Quat thigh_world =
        RotationFromAxes(rest_thigh, engine::axis::kForward, s.middle - hip, plane);
    const Quat shin_world =
        RotationFromAxes(rest_shin, engine::axis::kForward, s.end - s.middle, plane);
    pose.local_rotations[j_.hip[side]] = glm::inverse(pelvis.rotation) * thigh_world;
    pose.local_rotations[j_.knee[side]] = glm::inverse(thigh_world) * shin_world;
    pose.local_rotations[j_.ankle[side]] = glm::inverse(shin_world) * foot;
  }

  // A pose whose centre of mass is at `com`, found by moving the root.
  Pose BuildPoseFor(float t, Vec3 com, float* extension = nullptr, int extension_foot = -1) const {
    Vec3 root = com + (rest_[j_.hips] - Vec3(0.0f, stand_, 0.0f));
    Pose pose;
    for (int iteration = 0; iteration < 4; ++iteration) {
      pose = BodyPose(t, root, BodyYaw(t), peak_, true, extension, extension_foot);
      const Vec3 actual = CentreOfMass(skeleton_, ComputeWorld(skeleton_, pose));
      root += com - actual;
    }
    return BodyPose(t, root, BodyYaw(t), peak_, true, extension, extension_foot);
  }

  Pose BuildFrame(int frame) const { return BuildPoseFor(Time(frame), Com(Time(frame))); }

  const Avatar& avatar_;
  const Skeleton& skeleton_;
  const SkeletonIndices& j_;
  JumpKind kind_;
  std::vector<Vec3> rest_;
  std::array<float, 2> thigh_{}, shin_{};
  std::array<Vec3, 2> hip_local_{};
  float leg_ = 0.9f, scale_ = 1.0f, stand_ = 1.0f;
  float t_to_ = 0.0f, t_l_ = 0.0f, duration_ = 0.0f;
  int frames_ = 0;
  float v_air_ = 4.5f, omega0_ = 10.0f, omega_take_off_ = 10.0f, peak_ = 1.0f;
  bool backward_entry_ = false, toe_ = false;
  int edge_foot_ = 0, other_foot_ = 1;
  float kappa_entry_ = 0.0f, kappa_exit_ = 0.0f;
  float y0_ = 1.0f, y1_ = 1.0f;
  std::array<bool, 2> released_{false, false};
  std::array<float, 2> release_time_{};
  std::array<Vec3, 2> release_ankle_{};
  std::array<Quat, 2> release_rotation_{};
  std::vector<float> heading_;
  std::vector<Vec3> ground_;
  std::vector<float> relative_yaw_;
  std::vector<float> rates_;
  mutable std::vector<float> rate_times_;
};

}  // namespace

JumpTiming PlannedTiming(const JumpKind& kind) {
  JumpTiming timing;
  timing.take_off = kTakeOffTime;
  timing.landing = kTakeOffTime + kind.flight_time;
  timing.duration = timing.landing + kRunOut;
  return timing;
}

JumpClip SynthesizeJump(const Avatar& avatar, const ElementId& element) {
  const JumpKind kind = JumpKindFor(element.action, element.feature);
  Synthesizer synthesizer(avatar, kind);
  JumpClip clip = synthesizer.Run();
  clip.element = element;
  clip.element.avatar = avatar.proportions.type;
  return clip;
}

}  // namespace velmora::studio
