// The touch marker: placed under the finger whatever its anchor, faded by its
// curves and deactivated, a Show during the fade keeping it; and the device
// input manager moving the debug console's markers when asked to.

#include "ui/touch_visualization.h"

#include <gtest/gtest.h>

#include "engine/core/scene_object.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/ui_system.h"
#include "tests/ui/ui_test_world.h"
#include "ui/canvas_debug.h"
#include "ui/debug_console_builder.h"
#include "ui/debug_manager.h"
#include "ui/device_input_manager.h"
#include "ui/ui_building.h"

namespace orvant::velmora::modules::generic {
namespace {

using engine::Vec2;
using testing::UiTestWorld;

// A single marker on its own canvas, 90 by 90 pixels, fading over one second. The marker starts
// inactive, as Show is what brings it up, and one frame has already run when the test body begins.
struct MarkerFixture {
  MarkerFixture() {
    // Canvas units are pixels: the reference resolution is the test window's.
    engine::SceneObject* canvas = ui_building::MakeCanvasObject(scene.world, "Canvas", 0);
    marker_object = ui_building::Box(scene.world, "Marker", canvas, Vec2(0.5f), Vec2(90.0f, 90.0f));
    image = ui_building::AddImage(marker_object, engine::Vec4(1.0f), true);  // true: to find it
    marker = marker_object->AddComponent<TouchVisualization>();
    // Alpha falls from 1 to 0 and size grows from 90 to 150 between second 0 and second 1, so half
    // a second means 0.5 and 120.
    marker->touch_alpha_curve = engine::Curve::Linear(0.0f, 1.0f, 1.0f, 0.0f);
    marker->touch_size_curve = engine::Curve::Linear(0.0f, 90.0f, 1.0f, 150.0f);
    marker_object->SetActive(false);
    canvas->SetActive(true);
    scene.Frame();
  }
  bool MarkerAt(Vec2 pixel) {
    // Asks the UI system what lies under the pixel, so the marker's place on screen is tested and
    // not a position it stores. A miss gives false.
    const engine::ui::UiRaycastHit hit =
        engine::Instance<engine::ui::UiSystem>::Get(scene.world)->Raycast(pixel);
    return hit && &hit.graphic->Object() == marker_object;
  }
  float Size() { return engine::ui::RequireRectTransform(*marker_object).Rect().width; }

  // Declared before the pointers, which refer to objects in its world.
  UiTestWorld scene;
  engine::SceneObject* marker_object = nullptr;
  engine::ui::Image* image = nullptr;
  TouchVisualization* marker = nullptr;
};

TEST(TouchVisualization, ShowsUnderTheFingerAndFollowsIt) {
  MarkerFixture f;
  f.marker->Show(Vec2(600.0f, 300.0f));  // bottom-left pixels
  EXPECT_TRUE(f.marker_object->Active_self());
  EXPECT_FLOAT_EQ(f.image->Color().a, 1.0f);
  EXPECT_EQ(f.image->Color().r, 1.0f);
  EXPECT_EQ(f.image->Color().g, 0.0f);  // the default red
  EXPECT_TRUE(f.MarkerAt(Vec2(600.0f, 300.0f)));
  // 40 pixels off in both directions is still inside the half size of 45; 100 pixels off, as
  // below, is outside.
  EXPECT_TRUE(f.MarkerAt(Vec2(640.0f, 260.0f)));
  EXPECT_FALSE(f.MarkerAt(Vec2(700.0f, 300.0f)));
  f.marker->MoveTo(Vec2(2000.0f, 900.0f));
  EXPECT_TRUE(f.MarkerAt(Vec2(2000.0f, 900.0f)));
  EXPECT_FALSE(f.MarkerAt(Vec2(600.0f, 300.0f)));
}

TEST(TouchVisualization, HideFadesByTheCurvesThenDeactivates) {
  MarkerFixture f;
  f.marker->Show(Vec2(600.0f, 300.0f));
  f.marker->Hide(Vec2(600.0f, 300.0f));
  EXPECT_TRUE(f.marker->hiding_in_progress);
  f.scene.Frames(5);  // 0.5 s of 1
  // One frame changes alpha by 0.1 and size by 6, so the tolerances allow the fade to be one frame
  // ahead or behind.
  EXPECT_NEAR(f.image->Color().a, 0.5f, 0.11f);
  EXPECT_NEAR(f.Size(), 120.0f, 7.0f);
  EXPECT_TRUE(f.marker_object->Active_self());
  // Eleven frames make 1.1 s, just past the end of the curves.
  f.scene.Frames(6);
  EXPECT_FALSE(f.marker_object->Active_self());
  EXPECT_FALSE(f.marker->hiding_in_progress);
  // The last curve values stay on the deactivated marker; a later Show has to set alpha and size
  // anew.
  EXPECT_FLOAT_EQ(f.image->Color().a, 0.0f);
  EXPECT_FLOAT_EQ(f.Size(), 150.0f);
}

TEST(TouchVisualization, ShowDuringTheFadeKeepsTheMarker) {
  MarkerFixture f;
  f.marker->Show(Vec2(600.0f, 300.0f));
  f.marker->Hide(Vec2(600.0f, 300.0f));
  f.scene.Frames(3);
  f.marker->Show(Vec2(800.0f, 300.0f));
  // 1.5 s is longer than the whole fade, so a fade that had gone on would have deactivated the
  // marker by now.
  f.scene.Frames(15);
  EXPECT_TRUE(f.marker_object->Active_self());
  EXPECT_FLOAT_EQ(f.image->Color().a, 1.0f);
  EXPECT_FLOAT_EQ(f.Size(), 90.0f);
  // A new Hide after the interrupted one fades again.
  f.marker->Hide(Vec2(800.0f, 300.0f));
  f.scene.Frames(12);
  EXPECT_FALSE(f.marker_object->Active_self());
}

TEST(TouchVisualization, TheInputManagerMovesTheConsoleMarkersWhenAsked) {
  for (const bool asked : {false, true}) {
    UiTestWorld scene;
    DebugManager* debug = BuildDebugManager(scene.world);
    debug->use_touch_markers = asked;
    engine::SceneObject* first = debug->canvas_debug.Get()->first_touch_visualization.Get();
    first->AddComponent<TouchVisualization>();
    scene.world.CreateObject("Input")->AddComponent<DeviceInputManager>();
    scene.Frame();
    ASSERT_FALSE(first->Active_self());
    scene.world.Input().touches.push_back(
        engine::Touch{1, Vec2(500.0f, 500.0f), Vec2(0.0f), engine::TouchPhase::Began});
    scene.Frame();
    EXPECT_EQ(first->Active_self(), asked);
    // The entry pushed above is still in the list after the frame, so only its phase has to
    // change.
    scene.world.Input().touches[0].phase = engine::TouchPhase::Ended;
    scene.Frame();
    scene.Frames(12);  // the default second of fading
    EXPECT_FALSE(first->Active_self());
  }
}

}  // namespace
}  // namespace orvant::velmora::modules::generic
