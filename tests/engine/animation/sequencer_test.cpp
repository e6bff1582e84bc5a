/*
 * Checks a timeline that switches objects on and off, fires named signals, poses an Animator and
 * moves a camera, all from one playhead. Timeline sets up a world with two activation tracks and a
 * signal track, and its Frame advances that world by a fixed step so the sequencer evaluates.
 * Tests either play, which moves the playhead and fires markers, or seek while paused, which only
 * shows the state at that time. Handlers run during the frame and may change the playhead
 * themselves.
 */
#include "engine/animation/sequencer.h"

#include <gtest/gtest.h>

#include <cmath>

#include "engine/animation/animator.h"
#include "engine/core/scene_object.h"
#include "engine/core/transform.h"
#include "engine/core/world.h"

namespace velmora::engine::animation {
namespace {

// Frame time 0.25 s: an exact binary fraction, so range ends are met exactly.
struct Timeline {
  static constexpr float kFrame = 0.25f;
  World world;
  SceneObject* director = world.CreateObject("Director");
  SceneObject* panel = world.CreateObject("Panel");
  SceneObject* picture = world.CreateObject("Picture");
  Sequencer* sequencer = director->AddComponent<Sequencer>();
  std::vector<std::string> signals;

  // The Add calls return the index within their own kind of track, which is why the first signal
  // track is 0 again after two activation tracks.
  Timeline() {
    // Duration 1.5 s from the latest range end.
    EXPECT_EQ(sequencer->AddActivationTrack({panel, {{0.5f, 1.0f}}}), 0);
    EXPECT_EQ(sequencer->AddActivationTrack({picture, {{0.0f, 0.25f}, {1.0f, 1.5f}}}), 1);
    EXPECT_EQ(
        sequencer->AddSignalTrack({{{0.0f, "Start"}, {0.75f, "Middle"}, {1.5f, "End"}},
                                   [this](const SignalMarker& m) { signals.push_back(m.name); }}),
        0);
  }
  void Frame() { world.Frame(kFrame); }
  // One character for each object, panel first: "P-" means only the panel is active, "-I" only the
  // picture.
  std::string Shown() const {
    return std::string(panel->Active_self() ? "P" : "-") + (picture->Active_self() ? "I" : "-");
  }
};

TEST(Sequencer, ActivationRangesAndSignalsAsItPlays) {
  Timeline tl;
  EXPECT_FLOAT_EQ(tl.sequencer->Duration(), 1.5f);
  tl.sequencer->Play();
  // Times after frames 1..8: 0.25, 0.5, ... 1.5, then held at the end.
  const char* shown[] = {"--", "P-", "P-", "-I", "-I", "-I", "-I", "-I"};
  // A step fires the markers after its old time up to and including its new time; the first step
  // also includes its starting point, hence "Start" in frame 1. Holding at 1.5 doesn't fire "End"
  // again. For the ranges, the start is inside and the end outside, so at 1.0 the panel goes off
  // as the picture comes on. The end of the sequence is the exception: the picture stays on at
  // 1.5.
  const std::vector<std::string> signals[] = {{"Start"}, {}, {"Middle"}, {}, {}, {"End"}, {}, {}};
  for (int frame = 0; frame < 8; ++frame) {
    tl.signals.clear();
    tl.Frame();
    EXPECT_EQ(tl.Shown(), shown[frame]) << "frame " << frame + 1;
    EXPECT_EQ(tl.signals, signals[frame]) << "frame " << frame + 1;
  }
  EXPECT_FLOAT_EQ(tl.sequencer->Time(), 1.5f);
  EXPECT_TRUE(tl.sequencer->Is_playing());  // Hold keeps playing at the end
}

TEST(Sequencer, SeekingShowsTheTimeAndFiresNothing) {
  Timeline tl;
  struct Case {
    float seek;
    float time;
    const char* shown;
  };
  const Case cases[] = {
      {0.6f, 0.6f, "P-"},  {1.2f, 1.2f, "-I"},  {0.1f, 0.1f, "-I"},
      {-3.0f, 0.0f, "-I"}, {99.0f, 1.5f, "-I"}, {0.99f, 0.99f, "P-"},
  };
  // Seeks are clamped to the sequence, so -3 becomes 0 and 99 becomes 1.5. The objects change only
  // when a frame evaluates the new time, hence the Frame call after each seek.
  for (const Case& c : cases) {
    tl.sequencer->Time(c.seek);
    tl.Frame();  // paused: evaluated, not moved
    EXPECT_FLOAT_EQ(tl.sequencer->Time(), c.time) << "seek " << c.seek;
    EXPECT_EQ(tl.Shown(), c.shown) << "seek " << c.seek;
  }
  EXPECT_TRUE(tl.signals.empty());
  // A marker at the position sought fires on the first playing step from there.
  tl.sequencer->Time(0.75f);
  tl.sequencer->Play();
  tl.Frame();
  EXPECT_EQ(tl.signals, std::vector<std::string>{"Middle"});
}

TEST(Sequencer, LoopWrapsAndNoneStopsAtTheEnd) {
  {
    Timeline tl;
    tl.sequencer->Wrap(SequencerWrap::Loop);
    tl.sequencer->Time(1.25f);
    tl.sequencer->Play();
    tl.Frame();  // 1.25 → 1.5 = 0: "End" of this pass, "Start" of the next
    tl.Frame();
    // The second frame runs from 0 to 0.25 and must not fire "Start" again, since the wrap already
    // fired it.
    EXPECT_EQ(tl.signals, (std::vector<std::string>{"End", "Start"}));
    EXPECT_FLOAT_EQ(tl.sequencer->Time(), 0.25f);
    // At 0.25 the picture's first range has just ended and the panel's starts only at 0.5.
    EXPECT_EQ(tl.Shown(), "--");
  }
  {
    Timeline tl;
    tl.sequencer->Wrap(SequencerWrap::None);
    tl.sequencer->Time(1.25f);
    tl.sequencer->Play();
    tl.Frame();
    // Reaching the end without wrapping stops playback and puts the time back to 0. This rewind
    // isn't a playing step, so "Start" doesn't fire and the next frame adds no signal.
    EXPECT_FALSE(tl.sequencer->Is_playing());
    EXPECT_FLOAT_EQ(tl.sequencer->Time(), 0.0f);
    EXPECT_EQ(tl.Shown(), "-I");  // the last frame stays
    tl.Frame();
    EXPECT_EQ(tl.Shown(), "-I");
    EXPECT_EQ(tl.signals, std::vector<std::string>{"End"});
  }
}

TEST(Sequencer, ReceiverThatPausesDropsTheRestOfTheStep) {
  Timeline tl;
  // The handler changes the sequencer while it is still delivering this step's markers. Its pause
  // and its seek to 0 must both survive the step, rather than being overwritten by the time the
  // step was heading for.
  tl.sequencer->AddSignalTrack({{{0.0f, "Hold"}}, [&](const SignalMarker& m) {
                                  tl.signals.push_back(m.name);
                                  tl.sequencer->Pause();
                                  tl.sequencer->Time(0.0f);
                                }});
  tl.sequencer->Play();
  // 0.25 s at speed 8 is 2 s, more than the 1.5 s duration.
  tl.sequencer->Speed(8.0f);  // one frame would cover the whole sequence
  tl.Frame();
  // Track 0 fires first, then the pausing seek on track 1 stops further markers.
  EXPECT_EQ(tl.signals, (std::vector<std::string>{"Start", "Middle", "End", "Hold"}));
  EXPECT_FALSE(tl.sequencer->Is_playing());
  EXPECT_FLOAT_EQ(tl.sequencer->Time(), 0.0f);
}

TEST(Sequencer, AnimationTrackDrivesTheAnimatorsTime) {
  Timeline tl;
  SceneObject* skater = tl.world.CreateObject("Skater");
  SceneObject* hips = tl.world.CreateObject("Hips", skater);
  auto* animator = skater->AddComponent<Animator>();
  animator->SetSkeleton(std::make_shared<Skeleton>(*Skeleton::Create({{"Hips", -1, {}}})));
  auto clip = std::make_shared<AnimationClip>();
  clip->duration = 2.0f;
  clip->tracks.resize(1);
  clip->tracks[0].translations = {{0.0f, {0, 0, 0}}, {2.0f, {2, 0, 0}}};
  ASSERT_EQ(animator->AddState({"Jump", clip, 1.0f, WrapMode::Clamp}), 0);
  // From 0.5 s for 0.5 s, starting a quarter into the state, at double speed.
  ASSERT_EQ(tl.sequencer->AddAnimationTrack({animator, {{0.5f, 0.5f, "Jump", 0.25f, 2.0f}}}), 0);
  // Adding the track is enough to hand the animator's time to the sequencer; no frame has run yet.
  EXPECT_TRUE(animator->Externally_driven());
  struct Case {
    float time;
    float hips_x;
  };
  // The clip lasts 2 s and x equals its time in seconds. At 0.75 the range has run 0.25 s, so the
  // state is at 0.25 + 0.25 * 2 / 2 = 0.5, or x = 1. Before the range nothing poses the hips;
  // after it the last pose, 0.75 or x = 1.5, is held.
  const Case cases[] = {{0.25f, 0.0f}, {0.5f, 0.5f}, {0.75f, 1.0f}, {1.0f, 1.5f}, {1.5f, 1.5f}};
  for (const Case& c : cases) {
    tl.sequencer->Time(c.time);
    tl.Frame();
    EXPECT_FLOAT_EQ(hips->Transform().Local_position().x, c.hips_x) << "time " << c.time;
  }
  EXPECT_FLOAT_EQ(animator->Normalized_time(), 0.75f);
  // Disabling the sequencer must release the animator at once, or nothing would advance it any
  // more.
  tl.sequencer->SetEnabled(false);
  EXPECT_FALSE(animator->Externally_driven());
}

TEST(SequencerCamera, KeysEaseBySmoothstepAndHoldOutside) {
  const CameraKey keys[] = {
      {1.0f, {0.0f, 1.0f, -4.0f}, {0.0f, 1.0f, 0.0f}, 30.0f},
      {3.0f, {4.0f, 1.0f, 0.0f}, {0.0f, 2.0f, 0.0f}, 50.0f},
      {3.0f, {0.0f, 5.0f, 0.0f}, {0.0f, 0.0f, 0.0f}, 40.0f},  // a cut: the later key wins
      {5.0f, {0.0f, 5.0f, 0.0f}, {0.0f, 0.0f, 0.0f}, 40.0f},
  };
  // At 1.5 s the eased share is 0.15625, so x = 4 * 0.15625 = 0.625, the target's y = 1 + 0.15625
  // and the field of view = 30 + 20 * 0.15625 = 33.125. At exactly 3 s the second of the two
  // equal-time keys applies, so x jumps to 0.
  struct Case {
    float time;
    float x;  // position.x
    float target_y;
    float fov;
  };
  // Between 1 and 3 s: u = 0.25 gives s = 0.15625, u = 0.5 gives 0.5, u = 0.75 gives 0.84375.
  const Case cases[] = {
      {-1.0f, 0.0f, 1.0f, 30.0f},        {1.0f, 0.0f, 1.0f, 30.0f},
      {1.5f, 0.625f, 1.15625f, 33.125f}, {2.0f, 2.0f, 1.5f, 40.0f},
      {2.5f, 3.375f, 1.84375f, 46.875f}, {3.0f, 0.0f, 0.0f, 40.0f},
      {4.0f, 0.0f, 0.0f, 40.0f},         {9.0f, 0.0f, 0.0f, 40.0f},
  };
  for (const Case& c : cases) {
    const CameraPose pose = SampleCameraKeys(keys, c.time);
    EXPECT_NEAR(pose.position.x, c.x, 1e-5f) << "time " << c.time;
    EXPECT_NEAR(pose.target.y, c.target_y, 1e-5f) << "time " << c.time;
    EXPECT_NEAR(pose.field_of_view, c.fov, 1e-4f) << "time " << c.time;
  }
  // One key holds everywhere.
  const CameraKey one[] = {{2.0f, {1.0f, 2.0f, 3.0f}, {0.0f, 0.0f, 0.0f}, 45.0f}};
  EXPECT_FLOAT_EQ(SampleCameraKeys(one, 0.0f).position.z, 3.0f);
  EXPECT_FLOAT_EQ(SampleCameraKeys(one, 7.0f).field_of_view, 45.0f);
}

TEST(SequencerCamera, TrackPlacesTheCameraLookingAtTheTarget) {
  Timeline tl;
  SceneObject* camera = tl.world.CreateObject("Camera");
  float fov = 0.0f;
  ASSERT_EQ(tl.sequencer->AddCameraTrack({camera,
                                          [&fov](float degrees) { fov = degrees; },
                                          {{0.0f, {0.0f, 1.0f, -4.0f}, {0.0f, 1.0f, 0.0f}, 30.0f},
                                           {1.0f, {4.0f, 1.0f, 0.0f}, {0.0f, 1.0f, 0.0f}, 50.0f}}}),
            0);
  // Halfway between the keys smoothstep gives exactly 0.5, so position and field of view are plain
  // averages.
  tl.sequencer->Time(0.5f);
  tl.Frame();
  const Vec3 position = camera->Transform().Position();
  EXPECT_NEAR(position.x, 2.0f, 1e-5f);
  EXPECT_NEAR(position.z, -2.0f, 1e-5f);
  EXPECT_FLOAT_EQ(fov, 40.0f);
  // Looking from (2, 1, -2) at (0, 1, 0).
  const Vec3 forward = camera->Transform().Forward();
  // The direction to the target is (-2, 0, 2), which normalizes to (-√0.5, 0, √0.5).
  EXPECT_NEAR(forward.x, -std::sqrt(0.5f), 1e-4f);
  EXPECT_NEAR(forward.y, 0.0f, 1e-4f);
  EXPECT_NEAR(forward.z, std::sqrt(0.5f), 1e-4f);
}

TEST(Sequencer, LoopingStateHoldsItsLastFrameAtTheClipsEnd) {
  Timeline tl;
  SceneObject* skater = tl.world.CreateObject("Skater");
  SceneObject* hips = tl.world.CreateObject("Hips", skater);
  auto* animator = skater->AddComponent<Animator>();
  animator->SetSkeleton(std::make_shared<Skeleton>(*Skeleton::Create({{"Hips", -1, {}}})));
  auto clip = std::make_shared<AnimationClip>();
  clip->duration = 1.5f;
  clip->tracks.resize(1);
  clip->tracks[0].translations = {{0.0f, {0, 0, 0}}, {1.5f, {3, 0, 0}}};
  ASSERT_EQ(animator->AddState({"Study", clip, 1.0f, WrapMode::Loop}), 0);
  ASSERT_EQ(tl.sequencer->AddAnimationTrack({animator, {{0.0f, 1.5f, "Study"}}}), 0);
  // The end of the range is also the end of the clip. Wrapping normalized time 1 as a loop would
  // give 0 and show x = 0 instead of 3.
  tl.sequencer->Time(1.5f);
  tl.Frame();
  EXPECT_NEAR(hips->Transform().Local_position().x, 3.0f, 1e-4f) << "not the first frame";
}

TEST(Sequencer, RejectsDisorderedTracks) {
  Timeline tl;
  // The second range starts at 1.5, before the first ends at 2. The cases after it cover reversed
  // and empty ranges, unordered or negative markers, and camera tracks with no keys, unordered
  // keys, a NaN position or a zero field of view.
  EXPECT_EQ(tl.sequencer->AddActivationTrack({tl.panel, {{1.0f, 2.0f}, {1.5f, 3.0f}}}), -1);
  EXPECT_EQ(tl.sequencer->AddActivationTrack({tl.panel, {{2.0f, 1.0f}}}), -1);
  EXPECT_EQ(tl.sequencer->AddAnimationTrack({nullptr, {{0.0f, 0.0f, "Jump"}}}), -1);
  EXPECT_EQ(tl.sequencer->AddSignalTrack({{{1.0f, "B"}, {0.5f, "A"}}, nullptr}), -1);
  EXPECT_EQ(tl.sequencer->AddSignalTrack({{{-1.0f, "A"}}, nullptr}), -1);
  EXPECT_EQ(tl.sequencer->AddCameraTrack({nullptr, nullptr, {}}), -1);
  EXPECT_EQ(tl.sequencer->AddCameraTrack(
                {nullptr, nullptr, {{1.0f, {}, {}, 30.0f}, {0.5f, {}, {}, 30.0f}}}),
            -1);
  EXPECT_EQ(
      tl.sequencer->AddCameraTrack({nullptr, nullptr, {{0.0f, {0.0f, NAN, 0.0f}, {}, 30.0f}}}), -1);
  EXPECT_EQ(tl.sequencer->AddCameraTrack({nullptr, nullptr, {{0.0f, {}, {}, 0.0f}}}), -1);
  // Refused tracks leave no trace: the ranges reaching 3 s didn't lengthen the sequence. A
  // duration set by hand then replaces the one derived from the tracks.
  EXPECT_FLOAT_EQ(tl.sequencer->Duration(), 1.5f);
  tl.sequencer->Duration(4.0f);
  EXPECT_FLOAT_EQ(tl.sequencer->Duration(), 4.0f);
}

}  // namespace
}  // namespace velmora::engine::animation
