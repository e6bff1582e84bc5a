#include "engine/animation/animator.h"

#include <gtest/gtest.h>

#include "engine/core/diagnostics.h"
#include "engine/core/scene_object.h"
#include "engine/core/transform.h"
#include "engine/core/world.h"
#include "tests/engine/animation/animation_test_helpers.h"

namespace velmora::engine::animation {
namespace {

// A skater object with bones "Hips" → "Knee". The clip moves Hips from x = 0 to
// x = 1 over one second; the frame time is an exact binary fraction so the
// expected playheads are exact.
struct Rig {
  static constexpr float kFrame = 0.25f;
  World world;
  SceneObject* skater = world.CreateObject("Skater");
  SceneObject* hips = world.CreateObject("Hips", skater);
  SceneObject* knee = world.CreateObject("Knee", hips);
  Animator* animator = skater->AddComponent<Animator>();
  std::vector<std::string> fired;

  static std::shared_ptr<AnimationClip> Clip(float duration = 1.0f) {
    auto clip = std::make_shared<AnimationClip>();
    clip->name = "Walk";
    clip->duration = duration;
    clip->tracks.resize(2);
    clip->tracks[0].translations = {{0.0f, {0, 0, 0}}, {duration, {1, 0, 0}}};
    return clip;
  }

  explicit Rig(WrapMode wrap = WrapMode::Loop, std::shared_ptr<AnimationClip> clip = Clip()) {
    JointPose knee_rest;
    knee_rest.translation = {0, -0.5f, 0};
    animator->SetSkeleton(std::make_shared<Skeleton>(*Skeleton::Create(
        {{"Hips", Skeleton::kNoParent, {}}, {"Knee", 0, knee_rest}, {"Toe", 1, {}}})));
    EXPECT_EQ(animator->AddState({"Walk", std::move(clip), 1.0f, wrap}), 0);
    animator->SetEventHandler([this](const AnimationEvent& e) { fired.push_back(e.name); });
  }
  float HipsX() const { return hips->Transform().Local_position().x; }
  void Frame() { world.Frame(kFrame); }
};

TEST(Animator, WrapModesAtAFixedFrameTime) {
  struct Case {
    WrapMode wrap;
    float hips_x[6];  // after frames 1..6
    float normalized[6];
  };
  const Case cases[] = {
      {WrapMode::Loop,
       {0.25f, 0.5f, 0.75f, 0.0f, 0.25f, 0.5f},
       {0.25f, 0.5f, 0.75f, 1, 1.25f, 1.5f}},
      {WrapMode::Ping_pong,
       {0.25f, 0.5f, 0.75f, 1, 0.75f, 0.5f},
       {0.25f, 0.5f, 0.75f, 1, 1.25f, 1.5f}},
      {WrapMode::Clamp, {0.25f, 0.5f, 0.75f, 1, 1, 1}, {0.25f, 0.5f, 0.75f, 1, 1.25f, 1.5f}},
      {WrapMode::Once, {0.25f, 0.5f, 0.75f, 1, 1, 1}, {0.25f, 0.5f, 0.75f, 1, 1, 1}},
  };
  for (const Case& c : cases) {
    Rig rig(c.wrap);
    ASSERT_TRUE(rig.animator->Play("Walk"));
    for (int frame = 0; frame < 6; ++frame) {
      rig.Frame();
      EXPECT_FLOAT_EQ(rig.HipsX(), c.hips_x[frame])
          << "wrap " << static_cast<int>(c.wrap) << " frame " << frame + 1;
      EXPECT_FLOAT_EQ(rig.animator->Normalized_time(), c.normalized[frame])
          << "wrap " << static_cast<int>(c.wrap) << " frame " << frame + 1;
      EXPECT_FLOAT_EQ(rig.animator->Time(), c.normalized[frame] * rig.animator->Length());
    }
    EXPECT_EQ(rig.animator->Is_finished(), c.wrap == WrapMode::Once);
    // The knee keeps its rest pose: the clip has no keys for it.
    EXPECT_VEC3_NEAR(rig.knee->Transform().Local_position(), Vec3(0, -0.5f, 0), 0.0f);
  }
}

TEST(Animator, SpeedsMultiplyAndZeroHolds) {
  Rig rig(WrapMode::Clamp);
  ASSERT_TRUE(rig.animator->Play(0, 0.5f));
  rig.animator->Speed(0.0f);
  rig.Frame();
  EXPECT_FLOAT_EQ(rig.animator->Normalized_time(), 0.5f);
  EXPECT_FLOAT_EQ(rig.HipsX(), 0.5f);  // the pose of the seek is shown while held
  rig.animator->Speed(-2.0f);
  rig.Frame();
  EXPECT_FLOAT_EQ(rig.animator->Normalized_time(), 0.0f);
  rig.Frame();
  EXPECT_FLOAT_EQ(rig.animator->Normalized_time(), -0.5f);  // backwards past the start
  EXPECT_FLOAT_EQ(rig.HipsX(), 0.0f);
  rig.world.Time().Time_scale(0.5f);
  rig.animator->Speed(1.0f);
  rig.Frame();
  EXPECT_FLOAT_EQ(rig.animator->Normalized_time(), -0.375f);  // scaled frame time
}

TEST(Animator, EventsFireWhenPlaybackCrossesThem) {
  auto clip = Rig::Clip();
  clip->events = {{0.0f, "Start"}, {0.6f, "Mid"}, {1.0f, "End"}};
  struct Case {
    WrapMode wrap;
    std::vector<std::vector<std::string>> per_frame;  // frames 1..8
  };
  const Case cases[] = {
      // (0.75, 1.0] reaches the end of pass 0 and the start of pass 1 together.
      {WrapMode::Loop,
       {{"Start"}, {}, {"Mid"}, {"End", "Start"}, {}, {}, {"Mid"}, {"End", "Start"}}},
      // The turn at 1.0 fires "End" once; the way back meets "Mid", then "Start".
      {WrapMode::Ping_pong, {{"Start"}, {}, {"Mid"}, {"End"}, {}, {"Mid"}, {}, {"Start"}}},
      {WrapMode::Once, {{"Start"}, {}, {"Mid"}, {"End"}, {}, {}, {}, {}}},
  };
  for (const Case& c : cases) {
    Rig rig(c.wrap, clip);
    ASSERT_TRUE(rig.animator->Play("Walk"));
    for (std::size_t frame = 0; frame < c.per_frame.size(); ++frame) {
      rig.fired.clear();
      rig.Frame();
      EXPECT_EQ(rig.fired, c.per_frame[frame])
          << "wrap " << static_cast<int>(c.wrap) << " frame " << frame + 1;
    }
  }
}

TEST(Animator, SeekFiresNothingUntilPlaybackMovesFromThere) {
  auto clip = Rig::Clip();
  clip->events = {{0.25f, "A"}, {0.5f, "B"}, {0.75f, "C"}};
  Rig rig(WrapMode::Loop, clip);
  ASSERT_TRUE(rig.animator->Play("Walk", 0.5f));
  EXPECT_TRUE(rig.fired.empty());
  rig.Frame();  // [0.5, 0.75]: the seek position counts on the first step
  EXPECT_EQ(rig.fired, (std::vector<std::string>{"B", "C"}));
  // A handler that restarts the state drops the rest of that step's events.
  rig.fired.clear();
  rig.animator->SetEventHandler([&](const AnimationEvent& e) {
    rig.fired.push_back(e.name);
    if (e.name == "A") rig.animator->Play("Walk", 0.0f);
  });
  ASSERT_TRUE(rig.animator->Play("Walk", 0.0f));
  rig.animator->Speed(4.0f);  // one frame covers the whole clip
  rig.Frame();
  EXPECT_EQ(rig.fired, (std::vector<std::string>{"A"}));
  EXPECT_FLOAT_EQ(rig.animator->Normalized_time(), 0.0f);
}

TEST(Animator, ZeroLengthClipIsAStillPose) {
  auto clip = std::make_shared<AnimationClip>();
  clip->duration = 0.0f;
  clip->tracks.resize(1);
  clip->tracks[0].translations = {{0.0f, {3, 0, 0}}};
  clip->events = {{0.0f, "Pose"}};
  Rig rig(WrapMode::Loop, clip);
  ASSERT_TRUE(rig.animator->Play("Walk", 0.4f));
  for (int frame = 0; frame < 3; ++frame) rig.Frame();
  EXPECT_FLOAT_EQ(rig.HipsX(), 3.0f);
  EXPECT_FLOAT_EQ(rig.animator->Normalized_time(), 0.4f);
  EXPECT_FLOAT_EQ(rig.animator->Time(), 0.0f);
  EXPECT_EQ(rig.fired, std::vector<std::string>{"Pose"});
}

TEST(Animator, SampleScrubsWithoutMovingThePlayhead) {
  Rig rig(WrapMode::Loop);
  ASSERT_TRUE(rig.animator->Play("Walk", 0.25f));
  rig.animator->Speed(0.0f);
  rig.animator->Sample(0.75f);
  EXPECT_FLOAT_EQ(rig.HipsX(), 0.75f);
  rig.animator->Sample(1.5f);  // wrapped like the playhead
  EXPECT_FLOAT_EQ(rig.HipsX(), 0.5f);
  EXPECT_FLOAT_EQ(rig.animator->Normalized_time(), 0.25f);
  EXPECT_TRUE(rig.fired.empty());
}

TEST(Animator, BindsBonesByNameAnywhereBelowOnce) {
  Rig rig;
  // "Toe" has no object yet; binding happens at the first evaluation.
  ASSERT_TRUE(rig.animator->Play("Walk"));
  rig.Frame();
  ASSERT_EQ(rig.animator->Bones().size(), 3u);
  EXPECT_EQ(rig.animator->Bones()[0].Get(), rig.hips);
  EXPECT_EQ(rig.animator->Bones()[1].Get(), rig.knee);
  EXPECT_EQ(rig.animator->Bones()[2].Get(), nullptr);
  // An inactive bone added later is found by Rebind.
  SceneObject* toe = rig.world.CreateObject("Toe", rig.knee);
  toe->SetActive(false);
  rig.animator->Rebind();
  EXPECT_EQ(rig.animator->Bones()[2].Get(), toe);
  // A destroyed bone reads as null and is skipped.
  rig.world.Destroy(rig.knee);
  rig.Frame();
  EXPECT_EQ(rig.animator->Bones()[1].Get(), nullptr);
  rig.Frame();
}

TEST(Animator, RejectsBadStatesAndUnknownNames) {
  Rig rig;
  auto broken = Rig::Clip();
  broken->tracks[0].translations = {{0.5f, {}}, {0.1f, {}}};
  auto too_many_tracks = Rig::Clip();
  too_many_tracks->tracks.resize(4);
  EXPECT_EQ(rig.animator->AddState({"", Rig::Clip()}), -1);
  EXPECT_EQ(rig.animator->AddState({"Walk", Rig::Clip()}), -1);  // repeated
  EXPECT_EQ(rig.animator->AddState({"NoClip", nullptr}), -1);
  EXPECT_EQ(rig.animator->AddState({"Broken", broken}), -1);
  EXPECT_EQ(rig.animator->AddState({"Wide", too_many_tracks}), -1);
  EXPECT_EQ(rig.animator->AddState({"Spin", Rig::Clip(2.0f)}), 1);
  EXPECT_FALSE(rig.animator->Play("Jump"));
  EXPECT_EQ(rig.animator->Current_state(), nullptr);
  ASSERT_TRUE(rig.animator->Play("Spin", 0.5f));
  EXPECT_EQ(rig.animator->Current_state()->name, "Spin");
  EXPECT_FLOAT_EQ(rig.animator->Length(), 2.0f);
  EXPECT_FLOAT_EQ(rig.animator->Time(), 1.0f);
}

}  // namespace
}  // namespace velmora::engine::animation
