#include "tools/studio/blade_lean_gauge.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <string>

#include "tools/studio/avatar.h"
#include "tools/studio/jump_report.h"
#include "tools/studio/jump_synthesis.h"

namespace velmora::studio {

namespace {

const Avatar& SkatesOf(AvatarType type) {
  static const std::map<AvatarType, Avatar> avatars = [] {
    std::map<AvatarType, Avatar> built;
    for (AvatarType t : DefaultAvatars()) built.emplace(t, BuildAvatar(t, AvatarMeshes::Skates));
    return built;
  }();
  return avatars.at(type);
}

// The clockwise element is the counterclockwise one mirrored in x.
Vec3 Mirror(Vec3 v) { return {-v.x, v.y, v.z}; }

struct PosedBlade {
  Foot foot;
  float roll_right;  // degrees the blade's top leans towards the model's right (+X)
  float pitch;       // degrees toe down
  EdgeDirection travel;
  float lean;  // expected, degrees, + outside
};

class BladeLeanOfAPose : public ::testing::TestWithParam<PosedBlade> {};

}  // namespace

// The skate of a skater at rest, its ankle turned by a known roll and pitch and
// moved along +Z (forward) or -Z (backward): the gauge reads that roll, signed
// by the foot and the direction of travel, and does not take pitch for lean.
TEST_P(BladeLeanOfAPose, ReadsTheRollOfTheSkinnedBlade) {
  const PosedBlade c = GetParam();
  const Avatar& avatar = SkatesOf(AvatarType::Woman);
  const int side = static_cast<int>(c.foot);
  const BladeLeanGauge gauge(avatar.skates[side], c.foot);
  ASSERT_GT(gauge.Vertex_count(), 20u);
  // A roll about the forward axis that moves the top towards +X.
  Quat roll = engine::AngleAxis(c.roll_right, engine::axis::kForward);
  if ((roll * engine::axis::kUp).x * c.roll_right < 0.0f)
    roll = engine::AngleAxis(-c.roll_right, engine::axis::kForward);
  Quat pitch = engine::AngleAxis(c.pitch, engine::axis::kRight);
  if ((pitch * engine::axis::kForward).y * c.pitch > 0.0f)
    pitch = engine::AngleAxis(-c.pitch, engine::axis::kRight);
  std::vector<BladePlane> planes;
  for (int f = 0; f < 3; ++f) {
    Pose pose = RestPose(avatar.skeleton);
    pose.local_rotations[avatar.indices.ankle[side]] = roll * pitch;
    const float step = (c.travel == EdgeDirection::Forward ? 1.0f : -1.0f) * 0.08f;
    pose.root_translation += Vec3(0.0f, 0.0f, step * f);
    planes.push_back(
        gauge.Plane(SkinMatrices(avatar.skeleton, ComputeWorld(avatar.skeleton, pose))));
    // Down onto the ice, as a gliding blade is.
    const float drop = planes.back().lowest;
    planes.back().centre.y -= drop;
    planes.back().lowest = 0.0f;
  }
  const std::vector<BladeLeanSample> samples = MeasureBladeLean(planes, 60.0f, c.foot);
  ASSERT_TRUE(samples[1].gliding);
  ASSERT_TRUE(samples[1].lean.has_value());
  EXPECT_EQ(samples[1].lean->direction, c.travel);
  EXPECT_NEAR(samples[1].lean->lean, c.lean, 0.05f);
  EXPECT_NEAR(samples[1].speed, 0.08f * 60.0f, 1e-3f);
}

INSTANTIATE_TEST_SUITE_P(
    RollPitchAndTravel, BladeLeanOfAPose,
    ::testing::Values(PosedBlade{Foot::Right, 10.0f, 0.0f, EdgeDirection::Forward, 10.0f},
                      PosedBlade{Foot::Left, 10.0f, 0.0f, EdgeDirection::Forward, -10.0f},
                      PosedBlade{Foot::Right, 10.0f, 0.0f, EdgeDirection::Backward, 10.0f},
                      PosedBlade{Foot::Left, -12.0f, 0.0f, EdgeDirection::Backward, 12.0f},
                      PosedBlade{Foot::Left, 4.0f, 0.0f, EdgeDirection::Backward, -4.0f},
                      PosedBlade{Foot::Right, 0.0f, 40.0f, EdgeDirection::Forward, 0.0f},
                      PosedBlade{Foot::Left, -7.0f, 30.0f, EdgeDirection::Backward, 7.0f}));

TEST(BladeLean, StillOrLiftedBladeHasNoLean) {
  const Avatar& avatar = SkatesOf(AvatarType::Dummy);
  const BladeLeanGauge gauge(avatar.skates[0], Foot::Left);
  BladePlane plane = gauge.Plane(
      SkinMatrices(avatar.skeleton, ComputeWorld(avatar.skeleton, RestPose(avatar.skeleton))));
  plane.lowest = 0.0f;
  BladePlane lifted = plane;
  lifted.lowest = kIceContactHeight + 0.001f;
  lifted.centre.z += 0.1f;
  // Still on the ice, then moving off it.
  const auto samples = MeasureBladeLean({plane, plane, lifted}, 60.0f, Foot::Left);
  EXPECT_TRUE(samples[0].on_ice);
  EXPECT_FALSE(samples[0].gliding);
  EXPECT_FALSE(samples[0].lean.has_value());
  EXPECT_FALSE(samples[2].on_ice);
  EXPECT_FALSE(samples[2].lean.has_value());
}

namespace {

std::vector<ElementId> ToeJumps() {
  std::vector<ElementId> all;
  for (AvatarType avatar : DefaultAvatars()) {
    for (const ElementId& e : DefaultCatalogue(avatar)) {
      if (JumpKindFor(e.action, e.feature).toe_pick) all.push_back(e);
    }
  }
  return all;
}

class ToeJumpTakeOff : public ::testing::TestWithParam<ElementId> {};

bool OnEdge(float lean, EdgeSide edge) {
  return edge == EdgeSide::Outside ? lean >= kClearEdge : lean <= -kClearEdge;
}

}  // namespace

// The take-off blade of every toe jump holds its edge, clearly leaning, for its
// last moments on the ice, which end after the toe pick has planted, and on the
// approach before; the clockwise element, the mirror image, reads the same edge
// on the other foot.
TEST_P(ToeJumpTakeOff, BladeStaysOnItsEdgeUntilThePickPlants) {
  const ElementId element = GetParam();
  const Avatar& avatar = SkatesOf(element.avatar);
  const JumpKind kind = JumpKindFor(element.action, element.feature);
  const JumpClip clip = SynthesizeJump(avatar, element);
  const JumpReport report = MeasureJump(avatar, clip);
  ASSERT_TRUE(report.valid);
  const TakeOffLean& lean = report.take_off_lean;
  ASSERT_TRUE(lean.measured);
  EXPECT_EQ(lean.foot, kind.take_off_foot);
  EXPECT_EQ(report.take_off.direction, EdgeDirection::Backward);

  // The last 0.15 s at 60 frames a second: 9 frames, every one gliding on the edge.
  const int last_frames = static_cast<int>(std::floor(kLastOnIce * clip.sample_rate));
  EXPECT_GE(lean.last.frames, last_frames);
  EXPECT_EQ(lean.last.gliding, lean.last.frames);
  ASSERT_EQ(lean.last_frames.size(), static_cast<size_t>(lean.last.frames));
  for (size_t i = 0; i < lean.last_frames.size(); ++i) {
    EXPECT_TRUE(OnEdge(lean.last_frames[i], kind.take_off_edge))
        << "frame " << i << " of the last moments leans " << lean.last_frames[i];
  }
  EXPECT_TRUE(OnEdge(lean.last.min, kind.take_off_edge) &&
              OnEdge(lean.last.max, kind.take_off_edge))
      << lean.last.min << ".." << lean.last.max;
  // The approach, the quadruple Lutz's included: on the edge all the way.
  EXPECT_GE(lean.approach.frames, static_cast<int>(kApproach * clip.sample_rate) - 1);
  EXPECT_EQ(lean.approach.gliding, lean.approach.frames);
  EXPECT_TRUE(OnEdge(lean.approach.min, kind.take_off_edge) &&
              OnEdge(lean.approach.max, kind.take_off_edge))
      << lean.approach.min << ".." << lean.approach.max;

  // The edge leaves only once the pick holds the ice, and before the flight.
  EXPECT_LT(lean.leaves, report.take_off_time);
  const int pick_side = static_cast<int>(*kind.toe_pick);
  const BladeLeanGauge pick(avatar.skates[pick_side], *kind.toe_pick);
  const std::vector<BladePlane> pick_planes = pick.Planes(avatar.skeleton, clip);
  const int leave_frame = static_cast<int>(std::floor(lean.leaves * clip.sample_rate));
  EXPECT_LE(pick_planes[leave_frame].lowest, kIceContactHeight);
  EXPECT_LE(pick_planes[leave_frame - 1].lowest, kIceContactHeight);

  // The mirror image: the same blade's skinned vertices mirrored in x, read as
  // the other foot's.
  const int side = static_cast<int>(kind.take_off_foot);
  const BladeLeanGauge gauge(avatar.skates[side], kind.take_off_foot);
  std::vector<BladePlane> mirrored;
  std::vector<Vec3> skinned;
  for (const Pose& pose : clip.frames) {
    gauge.Skin(SkinMatrices(avatar.skeleton, ComputeWorld(avatar.skeleton, pose)), skinned);
    for (Vec3& v : skinned) v = Mirror(v);
    mirrored.push_back(gauge.PlaneOf(skinned));
  }
  const Foot other = kind.take_off_foot == Foot::Left ? Foot::Right : Foot::Left;
  const std::vector<BladeLeanSample> clockwise =
      MeasureBladeLean(mirrored, clip.sample_rate, other);
  const int first = static_cast<int>(std::ceil((lean.leaves - kLastOnIce) * clip.sample_rate));
  // An edge runs along the blade's length: no sideways skid in the last moments
  // (the bound of the glide test in jump_report_test.cpp). The last frame on the
  // ice is left out: its travel reaches into the next frame, where the foot has
  // already lifted off towards its air position.
  const std::vector<BladeLeanSample> counterclockwise = gauge.Measure(avatar.skeleton, clip);
  for (size_t i = 0; i < lean.last_frames.size(); ++i) {
    const BladeLeanSample& s = counterclockwise[first + i];
    if (!counterclockwise[first + i + 1].on_ice) continue;
    const Vec3 length = glm::normalize(Vec3(s.plane.heel_to_toe.x, 0.0f, s.plane.heel_to_toe.z));
    EXPECT_LT(glm::length(glm::cross(length, s.travel)), std::sin(6.0f * engine::kDegToRad))
        << "frame " << first + i;
  }
  for (size_t i = 0; i < lean.last_frames.size(); ++i) {
    const BladeLeanSample& s = clockwise[first + i];
    ASSERT_TRUE(s.lean.has_value()) << "frame " << first + i;
    EXPECT_EQ(s.lean->direction, EdgeDirection::Backward);
    EXPECT_NEAR(s.lean->lean, lean.last_frames[i], 0.01f);
  }
}

INSTANTIATE_TEST_SUITE_P(AllAvatarsAndTurns, ToeJumpTakeOff, ::testing::ValuesIn(ToeJumps()),
                         [](const auto& info) {
                           std::string key = ElementKey(info.param);
                           for (char& c : key)
                             if (c == '-') c = '_';
                           return key;
                         });

TEST(ToeJumpTable, CoversEveryToeJumpOfTheCatalogue) {
  // Three avatars, Flip, Lutz and Toe loop, one to four turns.
  EXPECT_EQ(ToeJumps().size(), 36u);
}

}  // namespace velmora::studio
