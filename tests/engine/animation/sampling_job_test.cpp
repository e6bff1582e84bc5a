/*
 * Checks the path from keyframes to poses: a clip is validated, sampled at a time into a pose
 * buffer owned by the caller, and two such buffers are mixed by weight. The sampling tests share a
 * two-joint skeleton whose rest pose differs from the keyed values, which shows whether a channel
 * came from a key or from the rest pose. Other tests cover which clip content is refused, named
 * curves and the limits of the blend weight.
 */
#include "engine/animation/sampling_job.h"

#include <gtest/gtest.h>

#include <limits>

#include "engine/animation/blend_job.h"
#include "tests/engine/animation/animation_test_helpers.h"

namespace velmora::engine::animation {
namespace {

// The rest values are neither zero nor one, so a channel that falls back to the rest pose can't be
// mistaken for a default JointPose. Create's result is dereferenced directly, so these joints must
// stay valid.
Skeleton TwoJoints() {
  JointPose rest;
  rest.translation = {5.0f, 6.0f, 7.0f};
  rest.scale = {2.0f, 2.0f, 2.0f};
  return *Skeleton::Create({{"Root", Skeleton::kNoParent, rest}, {"Child", 0, rest}});
}

TEST(SamplingJob, TranslationBetweenKeysAndAtTheEnds) {
  const Skeleton skeleton = TwoJoints();
  AnimationClip clip;
  clip.duration = 2.0f;
  // One track for two joints is allowed: the track index is the joint index, and the child simply
  // has no track.
  clip.tracks.resize(1);
  clip.tracks[0].translations = {{0.0f, {0, 0, 0}}, {1.0f, {1, 0, 0}}, {2.0f, {1, 2, 0}}};
  ASSERT_TRUE(clip.Validate());

  struct Case {
    float time;
    Vec3 expected;
  };
  // Times outside the keys clamp to the nearest end. At 1.5 the sample is halfway from (1, 0, 0)
  // to (1, 2, 0), giving (1, 1, 0).
  const Case cases[] = {
      {-1.0f, {0, 0, 0}}, {0.0f, {0, 0, 0}},        {0.25f, {0.25f, 0, 0}}, {1.0f, {1, 0, 0}},
      {1.5f, {1, 1, 0}},  {1.999f, {1, 1.998f, 0}}, {2.0f, {1, 2, 0}},      {3.0f, {1, 2, 0}},
  };
  std::vector<JointPose> poses(2);
  for (const Case& c : cases) {
    SamplingJob job{&clip, &skeleton, c.time, poses};
    ASSERT_TRUE(job.Run());
    EXPECT_VEC3_NEAR(poses[0].translation, c.expected, 1e-4f) << "time " << c.time;
    // Channels and joints without keys stay at the rest pose.
    EXPECT_VEC3_NEAR(poses[0].scale, Vec3(2.0f), 1e-6f);
    EXPECT_VEC3_NEAR(poses[1].translation, Vec3(5, 6, 7), 1e-6f);
  }
}

TEST(SamplingJob, KeysInsideTheClipHoldBeforeFirstAndAfterLast) {
  const Skeleton skeleton = TwoJoints();
  AnimationClip clip;
  clip.duration = 3.0f;
  clip.tracks.resize(1);
  clip.tracks[0].scales = {{1.0f, Vec3(1.0f)}, {2.0f, Vec3(3.0f)}};
  std::vector<JointPose> poses(2);
  // Time 0 lies before the first key at 1.0 and must give that key's scale of 1, not the rest
  // scale of 2. Time 1.5 is halfway between scales 1 and 3, giving 2.
  for (const auto& [time, expected] : {std::pair{0.0f, 1.0f}, {1.5f, 2.0f}, {3.0f, 3.0f}}) {
    ASSERT_TRUE((SamplingJob{&clip, &skeleton, time, poses}.Run()));
    EXPECT_VEC3_NEAR(poses[0].scale, Vec3(expected), 1e-5f) << "time " << time;
  }
}

TEST(SamplingJob, EqualKeyTimesMakeAStep) {
  const Skeleton skeleton = TwoJoints();
  AnimationClip clip;
  clip.duration = 2.0f;
  clip.tracks.resize(1);
  // Two keys share time 1.0, which Validate accepts because key times may repeat but not decrease.
  // Just before 1.0 the segment runs from 0 to 0 and just after it from 4 to 4, so no blend
  // between 0 and 4 appears.
  clip.tracks[0].translations = {
      {0.0f, {0, 0, 0}}, {1.0f, {0, 0, 0}}, {1.0f, {4, 0, 0}}, {2.0f, {4, 0, 0}}};
  ASSERT_TRUE(clip.Validate());
  std::vector<JointPose> poses(2);
  ASSERT_TRUE((SamplingJob{&clip, &skeleton, 0.999f, poses}.Run()));
  EXPECT_NEAR(poses[0].translation.x, 0.0f, 1e-5f);
  ASSERT_TRUE((SamplingJob{&clip, &skeleton, 1.001f, poses}.Run()));
  EXPECT_NEAR(poses[0].translation.x, 4.0f, 1e-5f);
}

TEST(SamplingJob, RotationTakesTheShorterArc) {
  const Skeleton skeleton = TwoJoints();
  struct Case {
    const char* what;
    Quat from;
    Quat to;
    Quat halfway;
  };
  // A quaternion and its negation are the same rotation. Interpolating towards the negated one
  // without flipping its sign would take the long way round.
  const Case cases[] = {
      // The second key is the same 90° turn written with negated components.
      {"negated key", IdentityQuat(), -AngleAxis(90.0f, axis::kUp), AngleAxis(45.0f, axis::kUp)},
      // 170° to -170° passes through 180°, not back through 0°.
      {"across 180", AngleAxis(170.0f, axis::kUp), AngleAxis(-170.0f, axis::kUp),
       AngleAxis(180.0f, axis::kUp)},
      {"plain", AngleAxis(10.0f, axis::kRight), AngleAxis(50.0f, axis::kRight),
       AngleAxis(30.0f, axis::kRight)},
  };
  for (const Case& c : cases) {
    AnimationClip clip;
    clip.duration = 1.0f;
    clip.tracks.resize(1);
    clip.tracks[0].rotations = {{0.0f, c.from}, {1.0f, c.to}};
    std::vector<JointPose> poses(2);
    ASSERT_TRUE((SamplingJob{&clip, &skeleton, 0.5f, poses}.Run()));
    EXPECT_QUAT_NEAR(poses[0].rotation, c.halfway, 1e-5f) << c.what;
    // Blending quaternion components shortens the result, so the sampled rotation has to come out
    // at unit length.
    EXPECT_NEAR(glm::length(poses[0].rotation), 1.0f, 1e-5f) << c.what;
  }
}

TEST(SamplingJob, ZeroLengthClipIsOnePoseAtAnyTime) {
  const Skeleton skeleton = TwoJoints();
  AnimationClip clip;
  clip.duration = 0.0f;
  clip.tracks.resize(2);
  clip.tracks[1].translations = {{0.0f, {1, 2, 3}}};
  clip.tracks[1].rotations = {{0.0f, AngleAxis(30.0f, axis::kUp)}};
  clip.events = {{0.0f, "Start"}};
  ASSERT_TRUE(clip.Validate());
  std::vector<JointPose> poses(2);
  // With a duration of zero there is no span to divide by, so every time, negative or large, has
  // to give the single key.
  for (const float time : {0.0f, 0.5f, -1.0f, 100.0f}) {
    ASSERT_TRUE((SamplingJob{&clip, &skeleton, time, poses}.Run()));
    EXPECT_VEC3_NEAR(poses[1].translation, Vec3(1, 2, 3), 0.0f) << "time " << time;
    EXPECT_QUAT_NEAR(poses[1].rotation, AngleAxis(30.0f, axis::kUp), 1e-6f);
  }
}

TEST(SamplingJob, ValidateRejectsMismatchedInputs) {
  const Skeleton skeleton = TwoJoints();
  AnimationClip clip;
  clip.duration = 1.0f;
  std::vector<JointPose> small(1);
  std::vector<JointPose> poses(2);
  // One output pose can't hold two joints, so Run fails instead of writing a partial result.
  EXPECT_FALSE((SamplingJob{&clip, &skeleton, 0.0f, small}.Run()));
  EXPECT_FALSE((SamplingJob{nullptr, &skeleton, 0.0f, poses}.Validate()));
  EXPECT_FALSE((SamplingJob{&clip, nullptr, 0.0f, poses}.Validate()));
  clip.tracks.resize(3);  // more tracks than joints
  EXPECT_FALSE((SamplingJob{&clip, &skeleton, 0.0f, poses}.Validate()));
}

TEST(AnimationClip, ValidateNamesBrokenContent) {
  // NaN compares false with everything, so a plain "less than zero" or "out of order" test would
  // let it through.
  const float nan = std::numeric_limits<float>::quiet_NaN();
  // Each case starts from a fresh valid clip and breaks one thing, so a failure is due to that
  // change alone. The last line of the test confirms that the unchanged base passes.
  auto base = [] {
    AnimationClip clip;
    clip.name = "Axel";
    clip.duration = 1.0f;
    clip.tracks.resize(1);
    return clip;
  };
  struct Case {
    const char* what;
    AnimationClip clip;
  };
  std::vector<Case> cases;
  cases.push_back({"negative duration", base()});
  cases.back().clip.duration = -1.0f;
  cases.push_back({"nan duration", base()});
  cases.back().clip.duration = nan;
  cases.push_back({"keys out of order", base()});
  cases.back().clip.tracks[0].translations = {{0.5f, {}}, {0.2f, {}}};
  cases.push_back({"key after the end", base()});
  cases.back().clip.tracks[0].rotations = {{1.01f, IdentityQuat()}};
  cases.push_back({"nan key time", base()});
  cases.back().clip.tracks[0].scales = {{nan, Vec3(1)}};
  cases.push_back({"curve key before the start", base()});
  cases.back().clip.curves = {{"Height", {{-0.1f, 1.0f}}}};
  cases.push_back({"events out of order", base()});
  cases.back().clip.events = {{0.6f, "B"}, {0.5f, "A"}};
  cases.push_back({"event after the end", base()});
  cases.back().clip.events = {{1.5f, "Late"}};
  for (const Case& c : cases) {
    std::string error;
    EXPECT_FALSE(c.clip.Validate(&error)) << c.what;
    // The message must contain the clip's name, so that a bad asset can be found from the error
    // alone.
    EXPECT_NE(error.find("Axel"), std::string::npos) << c.what << ": " << error;
  }
  EXPECT_TRUE(base().Validate());
}

TEST(AnimationClip, CurvesByNameClampToTheClip) {
  AnimationClip clip;
  clip.duration = 2.0f;
  // FindCurve returns the position in this list, so "Height" is 1 and the curve without keys is 0.
  // A curve without keys reads as 0.
  clip.curves = {{"Empty", {}}, {"Height", {{0.0f, 1.0f}, {2.0f, 3.0f}}}};
  const int height = clip.FindCurve("Height");
  ASSERT_EQ(height, 1);
  EXPECT_EQ(clip.FindCurve("Missing"), -1);
  // Halfway between the values 1 and 3 gives 2; time 5 is past the last key and holds 3.
  EXPECT_FLOAT_EQ(clip.CurveValue(height, 1.0f), 2.0f);
  EXPECT_FLOAT_EQ(clip.CurveValue(height, 5.0f), 3.0f);
  EXPECT_FLOAT_EQ(clip.CurveValue(0, 1.0f), 0.0f);
}

TEST(BlendJob, WeightIsTheShareOfTheSecondPose) {
  std::vector<JointPose> a(1);
  std::vector<JointPose> b(1);
  b[0].translation = {2, 0, 0};
  b[0].rotation = AngleAxis(90.0f, axis::kUp);
  b[0].scale = Vec3(3.0f);
  std::vector<JointPose> out(1);
  // A weight of 0.25 gives x = 0.25 * 2 = 0.5. A weight of 2 is clamped to 1 and gives 2, where
  // extrapolation would give 4.
  for (const auto& [weight, x] :
       {std::pair{0.0f, 0.0f}, {0.25f, 0.5f}, {1.0f, 2.0f}, {2.0f, 2.0f}}) {
    ASSERT_TRUE((BlendJob{a, b, weight, out}.Run()));
    EXPECT_NEAR(out[0].translation.x, x, 1e-6f) << "weight " << weight;
  }
  ASSERT_TRUE((BlendJob{a, b, 0.5f, out}.Run()));
  EXPECT_QUAT_NEAR(out[0].rotation, AngleAxis(45.0f, axis::kUp), 1e-5f);
  EXPECT_VEC3_NEAR(out[0].scale, Vec3(2.0f), 1e-6f);
  std::vector<JointPose> two(2);
  // The inputs differ in size, one pose against two, so the blend is refused even though the
  // output matches the second input.
  EXPECT_FALSE((BlendJob{a, two, 0.5f, two}.Run()));
}

}  // namespace
}  // namespace velmora::engine::animation
