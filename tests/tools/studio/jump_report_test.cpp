#include "tools/studio/jump_report.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>

#include "tools/studio/jump_synthesis.h"

namespace velmora::studio {

namespace {

const Avatar& AvatarFor(AvatarType type) {
  static const std::map<AvatarType, Avatar> avatars = [] {
    std::map<AvatarType, Avatar> built;
    for (AvatarType t : DefaultAvatars()) built.emplace(t, BuildAvatar(t, AvatarMeshes::Skates));
    return built;
  }();
  return avatars.at(type);
}

std::vector<ElementId> AllElements() {
  std::vector<ElementId> all;
  for (AvatarType avatar : DefaultAvatars()) {
    for (const ElementId& e : DefaultCatalogue(avatar)) all.push_back(e);
  }
  return all;
}

struct FlightRange {
  float min, max;
};

// Flight times of elite jumps, seconds.
FlightRange FlightFor(FigureSkatingAction action, FigureSkatingFeature feature) {
  if (feature == FigureSkatingFeature::Waltz_jump) return {0.40f, 0.47f};
  switch (TurnsOf(feature)) {
    case 1:
      return {0.42f, 0.48f};
    case 2:
      return {action == FigureSkatingAction::Axel ? 0.47f : 0.49f, 0.55f};
    case 3:
      return {0.59f, 0.65f};
    default:
      return {0.68f, 0.75f};
  }
}

class JumpElementTest : public ::testing::TestWithParam<ElementId> {};

}  // namespace

TEST_P(JumpElementTest, MeasuredJumpMeetsTheBiomechanicalRanges) {
  const ElementId element = GetParam();
  const Avatar& avatar = AvatarFor(element.avatar);
  const JumpClip clip = SynthesizeJump(avatar, element);
  const JumpReport r = MeasureJump(avatar, clip);
  const JumpKind kind = JumpKindFor(element.action, element.feature);
  ASSERT_TRUE(r.valid);

  EXPECT_GE(r.duration, 4.0f);
  EXPECT_LE(r.duration, 6.0f);
  const FlightRange flight = FlightFor(element.action, element.feature);
  EXPECT_GE(r.flight_time, flight.min);
  EXPECT_LE(r.flight_time, flight.max);
  // The centre of mass flies a parabola: its rise above the mean of its take-off
  // and touchdown heights matches g·t²/8 of the measured flight.
  const float ballistic = kGravity * r.flight_time * r.flight_time / 8.0f;
  EXPECT_GE(ballistic, 0.2f);
  EXPECT_LE(ballistic, 0.7f);
  EXPECT_GE(r.height, 0.2f);
  EXPECT_LE(r.height, 0.7f);
  EXPECT_NEAR(r.height, ballistic, 0.15f * ballistic);
  EXPECT_GE(r.travel, 1.5f);
  EXPECT_LE(r.travel, 3.5f);

  EXPECT_TRUE(r.counterclockwise);
  EXPECT_LE(r.pre_rotation, 0.25f);
  EXPECT_LE(r.post_rotation, 0.25f);
  EXPECT_LE(r.air_revolutions, kind.revolutions);
  EXPECT_GE(r.air_revolutions, kind.revolutions - 0.5f);
  // Nothing is lost: what is not turned in the air is turned on the ice.
  EXPECT_NEAR(r.pre_rotation + r.air_revolutions + r.post_rotation, kind.revolutions, 0.06f);
  EXPECT_LE(r.peak_rate, 6.5f);
  if (TurnsOf(element.feature) == 4) {
    EXPECT_GE(r.peak_rate, 5.5f);
    EXPECT_LE(r.peak_rate, 6.0f);
  }

  ASSERT_TRUE(r.take_off.foot.has_value());
  EXPECT_EQ(*r.take_off.foot, kind.take_off_foot);
  EXPECT_EQ(r.take_off.direction, kind.take_off_direction);
  EXPECT_EQ(r.take_off.side, kind.take_off_edge);
  EXPECT_EQ(r.toe_pick, kind.toe_pick);
  ASSERT_TRUE(r.landing.foot.has_value());
  EXPECT_EQ(*r.landing.foot, Foot::Right);
  EXPECT_EQ(r.landing.direction, EdgeDirection::Backward);
  EXPECT_EQ(r.landing.side, EdgeSide::Outside);
}

INSTANTIATE_TEST_SUITE_P(DefaultCatalogue, JumpElementTest, ::testing::ValuesIn(AllElements()),
                         [](const auto& info) {
                           std::string key = ElementKey(info.param);
                           for (char& c : key)
                             if (c == '-') c = '_';
                           return key;
                         });

// While a foot glides its blade stays on the ice surface and runs along its own
// length (no sideways skid); no blade ever goes through the ice; knees bend
// before take-off and on landing.
TEST(JumpBlades, GlidingBladesStayOnTheIceAlongTheirEdge) {
  const Avatar& avatar = AvatarFor(AvatarType::Woman);
  for (const ElementId& element : DefaultCatalogue(AvatarType::Woman)) {
    const JumpClip clip = SynthesizeJump(avatar, element);
    const JumpReport report = MeasureJump(avatar, clip);
    const JumpKind kind = JumpKindFor(element.action, element.feature);
    ASSERT_TRUE(report.valid);
    const std::string name = ElementKey(element);
    std::vector<std::vector<BladeState>> blades(clip.frames.size());
    std::vector<std::vector<JointWorld>> worlds;
    for (const Pose& pose : clip.frames) worlds.push_back(ComputeWorld(avatar.skeleton, pose));
    for (size_t f = 0; f < clip.frames.size(); ++f) {
      for (int side = 0; side < 2; ++side) {
        blades[f].push_back(MeasureBlade(avatar, worlds[f], side));
        ASSERT_GE(blades[f][side].lowest, -0.002f) << name << " frame " << f << " side " << side;
      }
    }
    auto check_glide = [&](int side, float from, float to) {
      for (size_t f = static_cast<size_t>(from * clip.sample_rate);
           f + 1 < clip.frames.size() && f < static_cast<size_t>(to * clip.sample_rate); ++f) {
        const BladeState& b = blades[f][side];
        EXPECT_NEAR(b.lowest, 0.0f, 0.002f) << name << " frame " << f;
        Vec3 v = blades[f + 1][side].middle - blades[f - 1][side].middle;
        v.y = 0.0f;
        Vec3 along(b.forward.x, 0.0f, b.forward.z);
        const float sine = glm::length(glm::cross(glm::normalize(v), glm::normalize(along)));
        EXPECT_LT(sine, std::sin(6.0f * engine::kDegToRad)) << name << " frame " << f;
      }
    };
    check_glide(static_cast<int>(kind.take_off_foot), 0.2f, report.take_off_time - 0.35f);
    check_glide(1, report.landing_time + 0.15f, clip.Duration() - 0.05f);

    auto knee_bend = [&](float t, int side) {
      const auto& w = worlds[static_cast<size_t>(t * clip.sample_rate)];
      const Vec3 thigh =
          w[avatar.indices.knee[side]].position - w[avatar.indices.hip[side]].position;
      const Vec3 shin =
          w[avatar.indices.ankle[side]].position - w[avatar.indices.knee[side]].position;
      return std::acos(glm::dot(glm::normalize(thigh), glm::normalize(shin))) * engine::kRadToDeg;
    };
    const int stance = static_cast<int>(kind.take_off_foot);
    EXPECT_GT(knee_bend(report.take_off_time - 0.4f, stance), 25.0f) << name;
    EXPECT_GT(knee_bend(report.landing_time + 0.15f, 1), 25.0f) << name;
    // The pushing leg (the picking leg of a toe jump) is all but straight on the
    // last frame on the ice. The bound is 20 degrees, not less: the knee extends at
    // over a thousand degrees per second at the end of the push and is not locked
    // straight at take-off, so an earlier sample or a tighter bound would ask for a
    // stiffer leg than skaters jump with.
    const int pusher = kind.toe_pick ? static_cast<int>(*kind.toe_pick) : stance;
    const float last_on_ice =
        (std::floor(report.take_off_time * clip.sample_rate) + 0.5f) / clip.sample_rate;
    EXPECT_LT(knee_bend(last_on_ice, pusher), 20.0f) << name;
  }
}

TEST(JumpReportFormat, JsonHasOneObjectPerElement) {
  const Avatar& avatar = AvatarFor(AvatarType::Dummy);
  const ElementId element = DefaultCatalogue(AvatarType::Dummy)[0];
  const std::vector<JumpReport> reports(2, MeasureJump(avatar, SynthesizeJump(avatar, element)));
  const std::string json = FormatReportJson(reports);
  EXPECT_NE(json.find("\"element\": \"Dummy-Axel-1\""), std::string::npos);
  EXPECT_NE(json.find("\"take_off\": {\"foot\": \"left\", \"edge\": \"forward outside\"}"),
            std::string::npos);
  size_t count = 0;
  for (size_t at = json.find("\"flight_time\""); at != std::string::npos;
       at = json.find("\"flight_time\"", at + 1))
    ++count;
  EXPECT_EQ(count, 2u);
}

}  // namespace velmora::studio
