// The progress overlay: percentage rounding and cutting, the action button,
// the automatic progress, the info mode and the circles' shared time.

#include "ui/canvas_progress.h"

#include <gtest/gtest.h>

#include "engine/core/scene_object.h"
#include "engine/core/state_animator.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"
#include "tests/ui/ui_test_world.h"
#include "ui/overlay_builder.h"

namespace orvant::velmora {
namespace {

using testing::UiTestWorld;

// The members are built before the constructor body runs, so the world exists when
// BuildProgressCanvas fills it and progress replaces its null start value.
struct ProgressFixture {
  ProgressFixture() { progress = BuildProgressCanvas(scene.world); }
  std::string Percent() const { return progress->progress_text_field->Content(); }
  bool Shown(const engine::WeakRef<engine::SceneObject>& panel) const {
    return panel->Active_in_hierarchy();
  }

  UiTestWorld scene;
  CanvasProgress* progress = nullptr;
};

TEST(CanvasProgress, PercentRoundsToEvenTensOrCutsTheFraction) {
  // With round_to_ten, ties go to the even ten: 35 is 3.5 tens and gives 40, while 25 is 2.5 tens
  // and gives 20. Without it the text drops the fraction but the stored value keeps it, so 37.6
  // reads "37%" and stays 37.6.
  struct Case {
    float percent;
    bool round_to_ten;
    const char* text;
    float stored;
  };
  const Case cases[] = {
      {35.0f, true, "40%", 40.0f},  {25.0f, true, "20%", 20.0f},    {45.0f, true, "40%", 40.0f},
      {55.0f, true, "60%", 60.0f},  {34.9f, true, "30%", 30.0f},    {0.0f, true, "0%", 0.0f},
      {37.6f, false, "37%", 37.6f}, {99.99f, false, "99%", 99.99f}, {100.0f, false, "100%", 100.0f},
      {0.5f, false, "0%", 0.5f},
  };
  ProgressFixture f;
  f.progress->Show();
  for (const Case& c : cases) {
    // One overlay serves all the cases, so a result must depend on this call's arguments and not
    // on the percentage left by the case before.
    f.progress->UpdateProgress(c.percent, c.round_to_ten);
    EXPECT_EQ(f.Percent(), c.text) << c.percent << (c.round_to_ten ? " rounded" : "");
    EXPECT_FLOAT_EQ(f.progress->Progress_current_percent(), c.stored) << c.percent;
    EXPECT_TRUE(f.Shown(f.progress->panel_percent));
  }
}

TEST(CanvasProgress, ActionButtonOnlyWithBothCaptionAndAction) {
  ProgressFixture f;
  int pressed = 0;
  // An action without a caption still shows the overlay and its circles, but no button frame.
  f.progress->Show(std::nullopt, [&] { ++pressed; });
  EXPECT_TRUE(f.progress->Is_active());
  EXPECT_TRUE(f.progress->Pointer_is_over_menu());
  EXPECT_TRUE(f.Shown(f.progress->panel_circles));
  for (const auto& frame : f.progress->action_images) EXPECT_FALSE(frame->Active_self());

  // The reverse half: a caption with a null action leaves the frames hidden too.
  f.progress->Show(modules::generic::LocalizedTextReference{"button_cancel"}, nullptr);
  for (const auto& frame : f.progress->action_images) EXPECT_FALSE(frame->Active_self());

  // With both parts given one frame of the two appears, and the last argument becomes the canvas's
  // sorting order until Hide puts the basic one back.
  f.progress->Show(
      modules::generic::LocalizedTextReference{"button_cancel"}, [&] { ++pressed; }, 1234);
  EXPECT_FALSE(f.progress->action_images[0]->Active_self());
  EXPECT_TRUE(f.progress->action_images[1]->Active_self());
  EXPECT_EQ(f.progress->Canvas_main()->Sorting_order(), 1234);
  // The count is 1 only if this press runs the action once and none of the Show calls ran it.
  f.progress->action_images[1]->GetComponentInChildren<engine::ui::Button>()->Press();
  EXPECT_EQ(pressed, 1);

  f.progress->Hide();
  EXPECT_FALSE(f.progress->Is_active());
  EXPECT_FALSE(f.progress->Pointer_is_over_menu());
  EXPECT_EQ(f.progress->Canvas_main()->Sorting_order(), f.progress->Basic_sorting_order());
}

TEST(CanvasProgress, AutomaticProgressFollowsItsSourceUntilStopped) {
  ProgressFixture f;
  float source = 0.25f;
  f.progress->Show();
  // Start and ratio are set before the start because the first text is computed inside
  // StartAutoUpdateProgress, before any frame passes.
  f.progress->Progress_starting_percent(10.0f);
  f.progress->Progress_ratio(80.0f);
  // The lambda holds source by reference, so assigning the variable later changes what the next
  // frame reads.
  f.progress->StartAutoUpdateProgress([&] { return source; });
  EXPECT_TRUE(f.progress->Auto_update_progress());
  EXPECT_EQ(f.Percent(), "30%");  // 10 + 0.25 × 80
  source = 0.5f;
  f.scene.Frame();
  EXPECT_EQ(f.Percent(), "50%");
  // The current percent keeps the source's raw 0.5; the start and ratio go only into the text, 10
  // + 0.5 × 80 = 50.
  EXPECT_FLOAT_EQ(f.progress->Progress_current_percent(), 0.5f);

  // A second start while one runs changes nothing.
  f.progress->StartAutoUpdateProgress([] { return 1.0f; });
  f.scene.Frame();
  EXPECT_EQ(f.Percent(), "50%");

  // Stopping writes the finishing percent at once, without waiting for a frame.
  f.progress->StopAutoUpdateProgress();
  EXPECT_EQ(f.Percent(), "100%");
  EXPECT_FLOAT_EQ(f.progress->Progress_finishing_percent(), 100.0f);
  source = 0.9f;
  // A task still running would read 0.9 here and put the text back to 82%.
  f.scene.Frames(2);
  EXPECT_EQ(f.Percent(), "100%") << "the task ended with its flag";
}

TEST(CanvasProgress, AutomaticProgressWithoutASourceKeepsTheCurrentValue) {
  ProgressFixture f;
  f.progress->Show();
  f.progress->Progress_current_percent(40.0f);
  f.progress->Progress_starting_percent(5.0f);
  f.progress->Progress_ratio(0.5f);
  f.progress->StartAutoUpdateProgress();
  f.scene.Frames(3);
  EXPECT_EQ(f.Percent(), "25%");  // 5 + 40 × 0.5, the same every frame
  // The computed 25 is not written back. If it were, the second frame would show 5 + 25 × 0.5 =
  // 17.5 and the value would drift on.
  EXPECT_FLOAT_EQ(f.progress->Progress_current_percent(), 40.0f);
}

TEST(CanvasProgress, AutomaticProgressNeedsTheOverlayShown) {
  ProgressFixture f;
  f.progress->Show();
  f.progress->Hide();
  // The start is refused while the overlay is hidden, and the flag stays off.
  f.progress->StartAutoUpdateProgress([] { return 0.5f; });
  EXPECT_FALSE(f.progress->Auto_update_progress());
}

TEST(CanvasProgress, InfoModeTakesTheInfoBackdropAndMessagePlace) {
  ProgressFixture f;
  f.progress->background_info_color = engine::Vec4(0.0f, 0.0f, 0.0f, 0.3f);
  auto* backdrop = f.progress->panel_progress->GetComponent<engine::ui::Image>();
  // Copied before ShowInfo changes the backdrop, so the later check compares with the old colour:
  // the alpha comes from background_info_color, the red stays.
  const engine::Vec4 rgb = backdrop->Color();
  f.progress->ShowInfo(std::string("Settings are changing"));
  EXPECT_TRUE(f.Shown(f.progress->panel_message));
  EXPECT_FALSE(f.Shown(f.progress->panel_circles));
  EXPECT_FALSE(f.Shown(f.progress->panel_percent));
  EXPECT_EQ(f.progress->message_text_field->Content(), "Settings are changing");
  EXPECT_FLOAT_EQ(backdrop->Color().a, 0.3f);
  EXPECT_FLOAT_EQ(backdrop->Color().r, rgb.r);
  EXPECT_EQ(f.progress->message_text_field->Rect_transform().Anchored_position(),
            f.progress->message_info_position);
  f.progress->HideInfo();
  EXPECT_FALSE(f.progress->Is_active());
  EXPECT_EQ(f.progress->message_text_field->Rect_transform().Anchored_position(),
            f.progress->message_progress_position);
  EXPECT_FALSE(f.progress->Pointer_is_over_menu());
}

TEST(CanvasProgress, ResumedCirclesGoOnWhereTheyStopped) {
  ProgressFixture f;
  engine::StateAnimator* animator = f.progress->circles_animator.Get();
  f.progress->ShowCircles();
  EXPECT_FALSE(f.Shown(f.progress->panel_percent));
  EXPECT_FALSE(f.Shown(f.progress->panel_buttons));
  f.scene.Frames(3);  // 0.3 s of a 1.2 s turn
  // The time is static, shared by the overlays, so the test asks only that it is above zero and
  // keeps a copy before anything else can move it.
  const float stopped_at = CanvasProgress::Animation_progress_time();
  EXPECT_GT(stopped_at, 0.0f);
  f.progress->Hide();
  // Without this jump the last check could pass even if ResumeCircles left the animator where it
  // was.
  animator->Play(0, 0.9f);  // something else moved the clip meanwhile
  f.progress->ResumeCircles();
  EXPECT_NEAR(animator->Normalized_time(), stopped_at, 1e-5f);
}

}  // namespace
}  // namespace orvant::velmora
