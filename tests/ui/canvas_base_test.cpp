// The canvas base: life cycle and pointer flag, notch adaptation on both
// landscape sides, and the cached ratios.

#include "ui/canvas_base.h"

#include <gtest/gtest.h>

#include "engine/core/scene_object.h"
#include "engine/ui/canvas.h"
#include "engine/ui/canvas_scaler.h"
#include "engine/ui/rect_transform.h"
#include "tests/ui/ui_test_world.h"
#include "ui/display_screen.h"
#include "ui/pointer_event_trigger.h"

namespace orvant::velmora::modules::generic {
namespace {

using testing::UiTestWorld;

// Exercises CanvasBase through an empty subclass, so the behaviour checked is the base's own. The
// notch tests give DisplayScreen an orientation and a safe area, call a layout method and read the
// item widths. The other tests cover the enable and disable events, the pointer flag that triggers
// and FreePointerAfterOneFrame() change, and ratios that are kept after their first read.
class TestCanvas : public CanvasBase {};

struct NotchFixture {
  NotchFixture() {
    screen = scene.world.CreateObject("Screen")->AddComponent<DisplayScreen>();
    screen->Orientation(
        ScreenOrientation::Portrait);  // enabling lays out vertically: no adaptation yet
    canvas_object = scene.world.CreateObject("Canvas");
    // The canvas stays inactive until its items and listener are in place, so its first enabling
    // already sees the full list.
    canvas_object->SetActive(false);
    canvas_object->AddComponent<engine::ui::Canvas>();
    engine::ui::RequireRectTransform(*canvas_object);
    left = Item("Left", -600.0f);
    right = Item("Right", 600.0f);
    // At x = 700 this item also lies right of centre, so being inactive is the only thing that
    // keeps it from being widened.
    hidden_right = Item("Hidden right", 700.0f);
    hidden_right->Object().SetActive(false);
    canvas = canvas_object->AddComponent<TestCanvas>();
    // The second member starts empty. Once the canvas has been enabled, Item_original_size() gives
    // the scene size, 300 by 100, from which later adaptations start.
    for (auto* item : {left, right, hidden_right})
      canvas->notch_adaptive_items.push_back({item, {}});
    canvas->notch_adaptation_post_process.Add([this] { ++post_processed; });
    canvas_object->SetActive(true);
    scene.Frame();  // the canvas takes the window's size
  }
  engine::ui::RectTransform* Item(const char* name, float x) {
    engine::SceneObject* object = scene.world.CreateObject(name, canvas_object);
    auto* rect = &engine::ui::RequireRectTransform(*object);
    rect->Size_delta(engine::Vec2(300.0f, 100.0f));
    rect->Anchored_position(engine::Vec2(x, 0.0f));
    return rect;
  }
  float Width(engine::ui::RectTransform* rect) { return rect->Rect().width; }

  UiTestWorld scene;
  DisplayScreen* screen = nullptr;
  engine::SceneObject* canvas_object = nullptr;
  TestCanvas* canvas = nullptr;
  engine::ui::RectTransform* left = nullptr;
  engine::ui::RectTransform* right = nullptr;
  engine::ui::RectTransform* hidden_right = nullptr;
  int post_processed = 0;
};

TEST(CanvasBaseNotch, LandscapeRightWidensActiveItemsRightOfCentreByTheRightInset) {
  NotchFixture f;
  EXPECT_EQ(f.canvas->notch_adaptive_items[0].Item_original_size(), engine::Vec2(300.0f, 100.0f));
  f.screen->Orientation(ScreenOrientation::Landscape_right);
  // 30 px free on the left, 80 on the right: the right side has the cut-out.
  f.screen->Safe_area(SafeArea{30.0f, 0.0f, 2400.0f - 30.0f - 80.0f, 1080.0f});
  // In the 2400 px wide window the safe area is 2290 px wide and starts at 30, which leaves 80 px
  // on the right. The active right item grows from 300 to 380, the left one keeps its width, and
  // the post-process runs once.
  f.canvas->ApplyHorizontalLayout(true, true);
  EXPECT_EQ(f.canvas->Notch_adapted_screen_orientation(),
            NotchAdaptedScreenOrientation::Horizontal_right);
  EXPECT_FLOAT_EQ(f.Width(f.right), 380.0f);
  EXPECT_FLOAT_EQ(f.Width(f.left), 300.0f);
  EXPECT_FLOAT_EQ(f.Width(f.hidden_right), 300.0f);
  EXPECT_EQ(f.post_processed, 1);

  // Back to portrait: the widths of the last adaptation stay.
  f.screen->Orientation(ScreenOrientation::Portrait);
  // The vertical layout neither restores widths nor resets the recorded orientation, so code
  // reading Notch_adapted_screen_orientation() in portrait still gets the last landscape side.
  f.canvas->ApplyVerticalLayout(true, true);
  EXPECT_FLOAT_EQ(f.Width(f.right), 380.0f);
  EXPECT_EQ(f.canvas->Notch_adapted_screen_orientation(),
            NotchAdaptedScreenOrientation::Horizontal_right);
}

TEST(CanvasBaseNotch, LandscapeLeftWidensItemsLeftOfCentreByTheLeftInset) {
  NotchFixture f;
  f.screen->Orientation(ScreenOrientation::Landscape_left);
  f.screen->Safe_area(SafeArea{80.0f, 0.0f, 2400.0f - 80.0f - 30.0f, 1080.0f});
  // The left inset is 80, so the left item becomes 300 + 80 = 380. The 30 px on the right are not
  // applied in this orientation.
  f.canvas->ApplyHorizontalLayout();
  EXPECT_EQ(f.canvas->Notch_adapted_screen_orientation(),
            NotchAdaptedScreenOrientation::Horizontal_left);
  EXPECT_FLOAT_EQ(f.Width(f.left), 380.0f);
  EXPECT_FLOAT_EQ(f.Width(f.right), 300.0f);
  // A later right-side adaptation starts again from the scene widths.
  f.screen->Orientation(ScreenOrientation::Landscape_right);
  // The safe area is unchanged, so the right inset is 30 and the right item becomes 330. The left
  // item drops from 380 to 300 because widths are computed from the original sizes; building on
  // the current ones would add up insets with each rotation.
  f.canvas->ApplyHorizontalLayout(false, true);
  EXPECT_FLOAT_EQ(f.Width(f.left), 300.0f);
  EXPECT_FLOAT_EQ(f.Width(f.right), 330.0f);
}

TEST(CanvasBaseNotch, PortraitAdaptsNothingAndSkipsThePostProcess) {
  NotchFixture f;
  f.screen->Orientation(ScreenOrientation::Portrait_upside_down);
  // This area leaves 80 px on the left and 320 on the right. The insets are not zero, so it is the
  // portrait orientation alone that stops the adaptation, even though the horizontal layout is
  // called.
  f.screen->Safe_area(SafeArea{80.0f, 0.0f, 2000.0f, 1080.0f});
  f.canvas->ApplyHorizontalLayout(true, true);
  f.canvas->ApplyHorizontalLayout(true, false);  // no content rebuild asked
  EXPECT_EQ(f.canvas->Notch_adapted_screen_orientation(), NotchAdaptedScreenOrientation::None);
  EXPECT_EQ(f.post_processed, 0);
  EXPECT_FLOAT_EQ(f.Width(f.left), 300.0f);
}

TEST(CanvasBase, LifeCycleRunsTheEventListsAndClearsThePointerFlag) {
  UiTestWorld scene;
  engine::SceneObject* object = scene.world.CreateObject("Canvas");
  object->AddComponent<engine::ui::Canvas>()->Sorting_order(12);
  // Deactivated before the component is added, so the listeners are there for the first enabling
  // and it is counted.
  object->SetActive(false);
  auto* canvas = object->AddComponent<TestCanvas>();
  int enabled = 0;
  int disabled = 0;
  canvas->on_enable.Add([&] { ++enabled; });
  canvas->on_disable.Add([&] { ++disabled; });
  EXPECT_FALSE(canvas->Is_active());
  object->SetActive(true);
  EXPECT_TRUE(canvas->Is_active());
  EXPECT_EQ(canvas->Basic_sorting_order(), 12);
  EXPECT_EQ(enabled, 1);
  // The flag is set so that disabling has something to clear; a flag left on would claim the
  // pointer is over a menu that is gone.
  canvas->Pointer_is_over_menu(true);
  object->SetActive(false);
  EXPECT_FALSE(canvas->Is_active());
  EXPECT_FALSE(canvas->Pointer_is_over_menu());
  EXPECT_EQ(disabled, 1);

  object->SetActive(true);
  canvas->Pointer_is_over_menu(true);
  // The release is delayed: the flag still reads true right after the call and falls only once a
  // frame has run.
  canvas->FreePointerAfterOneFrame();
  EXPECT_TRUE(canvas->Pointer_is_over_menu());
  scene.Frame();
  EXPECT_FALSE(canvas->Pointer_is_over_menu());
}

TEST(CanvasBase, PointerTriggersSetAndClearTheFlag) {
  UiTestWorld scene;
  engine::SceneObject* object = scene.world.CreateObject("Canvas");
  object->AddComponent<engine::ui::Canvas>();
  auto* canvas = object->AddComponent<TestCanvas>();
  engine::SceneObject* panel = scene.world.CreateObject("Panel", object);
  PointerEventTrigger& plain = canvas->CreateBaseEventTrigger(*panel);
  EXPECT_EQ(plain.Entry_count(), 4u);
  EXPECT_EQ(&canvas->CreateBaseEventTrigger(*panel), &plain) << "the object's trigger is reused";
  engine::SceneObject* list = scene.world.CreateObject("List", object);
  DraggingEventTrigger& dragging = canvas->CreateDraggingEventTrigger(*list);
  // The dragging trigger has seven entries, against four on the base trigger, and the loop below
  // fires seven different types.
  EXPECT_EQ(dragging.Entry_count(), 7u);

  struct Step {
    PointerTriggerType type;
    bool over;
  };
  // The expected values alternate, starting from a cleared flag, so each event has to change it. A
  // type without a working handler would leave the previous value and fail.
  for (const Step s :
       {Step{PointerTriggerType::Pointer_enter, true},
        Step{PointerTriggerType::Pointer_exit, false}, Step{PointerTriggerType::Pointer_down, true},
        Step{PointerTriggerType::Pointer_up, false}, Step{PointerTriggerType::Begin_drag, true},
        Step{PointerTriggerType::End_drag, false}, Step{PointerTriggerType::Drag, true}}) {
    dragging.Fire(s.type);
    EXPECT_EQ(canvas->Pointer_is_over_menu(), s.over) << static_cast<int>(s.type);
  }
}

TEST(CanvasBase, RatiosAreComputedOnFirstReadAndKept) {
  UiTestWorld scene({1200, 540});
  engine::SceneObject* object = scene.world.CreateObject("Canvas");
  object->AddComponent<engine::ui::Canvas>();
  auto* scaler = object->AddComponent<engine::ui::CanvasScaler>();
  scaler->scale_mode = engine::ui::ScaleMode::Scale_with_screen_size;
  scaler->reference_resolution = engine::Vec2(2400.0f, 1080.0f);
  // A match of 1 scales by height alone: 540 / 1080 = 0.5, so the 1200 px wide window gives a
  // canvas of 2400 units.
  scaler->match_width_or_height = 1.0f;
  auto* canvas = object->AddComponent<TestCanvas>();
  // The canvas takes the window's size during the frame. This has to come before the first read,
  // since the values read then are kept.
  scene.Frame();
  EXPECT_NEAR(canvas->Canvas_to_screen_ratio().x, 2.0f, 1e-4f);  // 2400 units over 1200 px
  EXPECT_NEAR(canvas->Reference_resolution_to_screen_ratio().y, 2.0f, 1e-4f);
  EXPECT_FLOAT_EQ(canvas->Screen_width_to_height_ratio(), 1200.0f / 540.0f);
  scene.world.Input().window_size = {540, 1200};  // rotation does not reset them
  scene.Frame();
  EXPECT_FLOAT_EQ(canvas->Screen_width_to_height_ratio(), 1200.0f / 540.0f);
  // This call computes the ratio afresh from the rotated window, 1080 / 1200 = 0.9, while the kept
  // width-to-height ratio above still describes the old window.
  EXPECT_NEAR(canvas->CheckForReferenceResolutionToScreenRatio().y, 0.9f, 1e-4f);
}

}  // namespace
}  // namespace orvant::velmora::modules::generic
