// Whole-screen and panel fades: durations, curves, callbacks, a fade replacing
// another, and fading while the clock is stopped.

#include "ui/canvas_fade.h"

#include <gtest/gtest.h>

#include "engine/core/scene_object.h"
#include "engine/ui/canvas_group.h"
#include "engine/ui/image.h"
#include "tests/ui/ui_test_world.h"
#include "ui/overlay_builder.h"

namespace orvant::velmora::modules::generic {
namespace {

using testing::kFrame;

// Builds a fade canvas that is idle, so a test sees only the fades it starts itself. The callbacks
// capture the fixture by reference, so it has to outlive the frames that run them.
struct FadeFixture {
  FadeFixture() {
    fade = BuildFadeCanvas(scene.world, /*starting_fade_in=*/false);
    // Straight lines make the expected opacity easy to read.
    fade->fade_in_curve = engine::Curve::Linear(0.0f, 1.0f, 2.0f, 0.0f);
    // Opacity is t / 2 at curve time t, the mirror of the fade in's 1 − t / 2. Both lines span 2
    // units, and a fade stretches that span over its own duration.
    fade->fade_out_curve = engine::Curve::Linear(0.0f, 0.0f, 2.0f, 1.0f);
  }
  // 1 is a fully covered screen and 0 a clear one.
  float Alpha() const { return fade->Fade_image()->Color().a; }
  bool Image_shown() const { return fade->Fade_image()->Object().Active_self(); }

  testing::UiTestWorld scene;
  CanvasFade* fade = nullptr;
  // Counters rather than flags, so a callback that runs twice is noticed.
  int before = 0;
  int after = 0;
};

TEST(CanvasFade, DefaultDurationFollowsTheStretchedCurveAndCallsBackAtTheEnd) {
  FadeFixture f;
  EXPECT_FALSE(f.fade->Is_active()) << "no fade runs yet";
  f.fade->FadeIn([&] { ++f.before; }, [&] { ++f.after; });  // −1: the default 1.5 s
  EXPECT_EQ(f.before, 1);
  EXPECT_TRUE(f.fade->Is_active());
  // The 2-unit curve has to be walked in 1.5 s, which makes 4/3 curve units per second.
  EXPECT_FLOAT_EQ(f.fade->Time_rate(), 2.0f / 1.5f);
  EXPECT_FLOAT_EQ(f.Alpha(), 1.0f);
  f.scene.Frames(6);  // 0.6 s: the curve at 0.6 × 4/3 = 0.8 of its 2-unit span
  // The line gives 1 − 0.8 / 2 = 0.6; the tolerance takes up the rounding of six summed steps.
  EXPECT_NEAR(f.Alpha(), 0.6f, 1e-4f);
  f.scene.Frames(8);  // 1.4 s
  // Curve time is now about 1.87 and opacity about 0.07: nearly clear, yet the callback and the
  // hiding must wait for the very end.
  EXPECT_EQ(f.after, 0);
  EXPECT_TRUE(f.Image_shown());
  f.scene.Frames(1);  // 1.5 s
  EXPECT_EQ(f.after, 1);
  EXPECT_EQ(f.before, 1);
  EXPECT_FLOAT_EQ(f.Alpha(), 0.0f);
  EXPECT_FALSE(f.Image_shown());
  EXPECT_FALSE(f.fade->Is_active());
  EXPECT_FALSE(f.fade->Pointer_is_over_menu());  // deactivated after the fade: input goes through
}

TEST(CanvasFade, ZeroDurationEndsInTheFirstStep) {
  FadeFixture f;
  f.fade->FadeIn([&] { ++f.before; }, [&] { ++f.after; }, true, 0.0f);
  // No frame has run since the call, so both callbacks and the deactivation must have happened
  // inside FadeIn itself.
  EXPECT_EQ(f.before, 1);
  EXPECT_EQ(f.after, 1);
  EXPECT_FALSE(f.Image_shown());
  EXPECT_FALSE(f.fade->Is_active());
  EXPECT_FALSE(f.fade->Is_fading());
}

TEST(CanvasFade, FadeOutStartedDuringFadeInDropsTheFadeInsAfterCallback) {
  FadeFixture f;
  int out_after = 0;
  f.fade->FadeIn(
      nullptr, [&] { ++f.after; }, true, 1.0f);
  // 0.3 s of a 1 s fade leaves the opacity at 0.7, so the fade out below interrupts it halfway and
  // its start at 0 is a visible jump, not a continuation.
  f.scene.Frames(3);
  f.fade->FadeOut(
      nullptr, [&] { ++out_after; }, false, 0.5f);
  EXPECT_FLOAT_EQ(f.Alpha(), 0.0f);  // a fade out starts clear
  // Two seconds are past the end of both fades, so a fade in that was still alive would have
  // counted its callback by now.
  f.scene.Frames(20);
  EXPECT_EQ(f.after, 0);
  EXPECT_EQ(out_after, 1);
  EXPECT_FLOAT_EQ(f.Alpha(), 1.0f);
  EXPECT_TRUE(f.Image_shown());
  EXPECT_TRUE(f.fade->Pointer_is_over_menu());  // a covered screen keeps blocking the 3D view
}

TEST(CanvasFade, FadeOutShowsTheImageAgainWhenHiddenMeanwhileUnlessDeactivating) {
  // The fixture is built anew for each value, so the second round does not inherit the first one's
  // hidden image or opacity.
  for (const bool deactivate : {false, true}) {
    FadeFixture f;
    f.fade->FadeOut(nullptr, nullptr, deactivate, 0.3f);
    f.scene.Frame();
    // Hidden after 0.1 s of 0.3 s, while the fade is still running. The five frames that follow
    // carry it past its end.
    f.fade->HideImmediately();
    f.scene.Frames(5);
    EXPECT_EQ(f.Image_shown(), !deactivate) << "deactivate_after_fade " << deactivate;
    // Full opacity in both rounds shows that hiding the image does not stop the fade; only the
    // image's final visibility depends on the flag.
    EXPECT_FLOAT_EQ(f.Alpha(), 1.0f);
  }
}

TEST(CanvasFade, RunsOnUnscaledTimeWhileTheClockIsStopped) {
  FadeFixture f;
  // With a scale of zero, scaled time stands still, and a fade that counted it would never reach
  // its callback.
  f.scene.world.Time().Time_scale(0.0f);
  f.fade->FadeIn(
      nullptr, [&] { ++f.after; }, true, 0.5f);
  f.scene.Frames(5);
  EXPECT_EQ(f.after, 1);
}

TEST(CanvasFade, StartingFadeInRunsBeforeTheFirstFrameWithItsStateCallbacks) {
  testing::UiTestWorld scene;
  CanvasFade* fade = BuildFadeCanvas(scene.world, true);
  int begun = 0;
  int ended = 0;
  // The listeners are added after the canvas is built and still hear the beginning, so the
  // starting fade must wait for the first frame instead of beginning inside the build.
  fade->on_starting_fade_begin.Add([&] { ++begun; });
  fade->on_starting_fade_end.Add([&] { ++ended; });
  scene.Frame();
  EXPECT_EQ(begun, 1);
  EXPECT_EQ(ended, 0);
  scene.Frames(15);  // 1.5 s after the first frame's start
  EXPECT_EQ(ended, 1);
  EXPECT_EQ(CanvasFade::Instance(scene.world), fade);
}

// Drives a panel fade task from a component of the test.
class PanelFadeRunner : public engine::Component {};

TEST(CanvasFade, PanelFadeOutEndsOpaqueAndKeepsThePointerFlag) {
  FadeFixture f;
  // Neither panel fade below passes a duration, so both take this one.
  f.fade->panel_default_fade_duration = 0.4f;
  engine::SceneObject* panel = f.scene.world.CreateObject("Panel");
  auto* group = panel->AddComponent<engine::ui::CanvasGroup>();
  auto* runner = f.scene.world.CreateObject("Runner")->AddComponent<PanelFadeRunner>();
  runner->StartTask(f.fade->FadePanelOut(
      group, nullptr, [&] { ++f.after; }, false));
  // Checked before any frame: the task's first step runs inside StartTask, which already makes the
  // panel clear and takes the pointer.
  EXPECT_TRUE(f.fade->Pointer_is_over_menu());
  EXPECT_FLOAT_EQ(group->Alpha(), 0.0f);
  f.scene.Frames(2);
  EXPECT_NEAR(group->Alpha(), 0.5f, 1e-4f);  // 0.2 s of 0.4 on a 0..1 line over 2 units
  f.scene.Frames(2);
  EXPECT_EQ(f.after, 1);
  EXPECT_FLOAT_EQ(group->Alpha(), 1.0f);
  EXPECT_TRUE(panel->Active_self());
  EXPECT_TRUE(f.fade->Pointer_is_over_menu());

  // The opposite case: with deactivation asked for, the end of the fade switches the panel off and
  // gives the pointer back.
  runner->StartTask(f.fade->FadePanelIn(group, nullptr, nullptr, true));
  f.scene.Frames(4);
  EXPECT_FLOAT_EQ(group->Alpha(), 0.0f);
  EXPECT_FALSE(panel->Active_self());
  EXPECT_FALSE(f.fade->Pointer_is_over_menu());
}

}  // namespace
}  // namespace orvant::velmora::modules::generic
