#include "engine/ui/rect_transform.h"

#include <gtest/gtest.h>

#include "engine/ui/canvas_scaler.h"
#include "tests/engine/ui/ui_test_scene.h"

namespace velmora::engine::ui {
namespace {

using testing::UiScene;

void ExpectCorner(Vec3 actual, Vec2 expected, const char* what) {
  EXPECT_NEAR(actual.x, expected.x, 1e-3f) << what;
  EXPECT_NEAR(actual.y, expected.y, 1e-3f) << what;
}

TEST(RectTransform, WorldCornersInCanvasPixelsFollowAnchorsPivotAndNesting) {
  UiScene scene;  // 800×600, y up from the bottom-left
  SceneObject* panel = scene.Element("panel", nullptr, Vec2(0.0f), Vec2(0.0f));
  RectTransform& panel_rect = *panel->GetComponent<RectTransform>();
  // Top-right quarter of the window, with a 10-pixel margin.
  panel_rect.Anchor_min(Vec2(0.5f, 0.5f));
  panel_rect.Anchor_max(Vec2(1.0f, 1.0f));
  panel_rect.Size_delta(Vec2(-20.0f, -20.0f));
  auto corners = panel_rect.GetWorldCorners();
  ExpectCorner(corners[0], {410.0f, 310.0f}, "panel bottom-left");
  ExpectCorner(corners[2], {790.0f, 590.0f}, "panel top-right");

  // A child pinned to the panel's top-left by a top-left pivot.
  SceneObject* badge = scene.Element("badge", panel, Vec2(5.0f, -5.0f), Vec2(40.0f, 20.0f));
  RectTransform& badge_rect = *badge->GetComponent<RectTransform>();
  badge_rect.Anchor_min(Vec2(0.0f, 1.0f));
  badge_rect.Anchor_max(Vec2(0.0f, 1.0f));
  badge_rect.Pivot(Vec2(0.0f, 1.0f));
  corners = badge_rect.GetWorldCorners();
  ExpectCorner(corners[1], {415.0f, 585.0f}, "badge top-left");
  ExpectCorner(corners[3], {455.0f, 565.0f}, "badge bottom-right");

  // Changing the parent re-lays the child out.
  panel_rect.Size_delta(Vec2(-100.0f, -20.0f));
  ExpectCorner(badge_rect.GetWorldCorners()[1], {455.0f, 585.0f}, "badge after the panel shrank");

  // Rotation and scale come from the Transform, about the pivot.
  badge->Transform().Local_rotation(AngleAxis(90.0f, axis::kForward));
  badge->Transform().Local_scale(Vec3(2.0f, 2.0f, 1.0f));
  corners = badge_rect.GetWorldCorners();
  ExpectCorner(corners[1], {455.0f, 585.0f}, "the pivot stays put");
  ExpectCorner(corners[2], {455.0f, 665.0f}, "width turned upwards and doubled");

  // SetSizeWithCurrentAnchors keeps stretched anchors and fixes the size.
  panel_rect.SetSizeWithCurrentAnchors(RectAxis::Horizontal, 100.0f);
  EXPECT_FLOAT_EQ(panel_rect.Rect().width, 100.0f);
  EXPECT_EQ(panel_rect.Anchor_max(), Vec2(1.0f, 1.0f));
}

TEST(CanvasScaler, ScalesUnitsToPixelsByReferenceResolution) {
  UiScene scene({1600, 1200});
  auto* scaler = scene.canvas->Object().AddComponent<CanvasScaler>();
  scaler->scale_mode = ScaleMode::Scale_with_screen_size;
  scaler->reference_resolution = Vec2(800.0f, 300.0f);
  struct Case {
    float match;
    float expected;
  };
  for (const Case c : {Case{0.0f, 2.0f}, Case{1.0f, 4.0f}, Case{0.5f, 2.828427f}}) {
    scaler->match_width_or_height = c.match;
    scene.Frame();
    EXPECT_NEAR(scene.canvas->Scale_factor(), c.expected, 1e-4f) << c.match;
  }
  // A 100-unit element at match 0 is 200 pixels wide, and the canvas covers the window.
  scaler->match_width_or_height = 0.0f;
  scene.Frame();
  SceneObject* box = scene.Element("box", nullptr, Vec2(0.0f), Vec2(100.0f, 50.0f));
  const auto corners = box->GetComponent<RectTransform>()->GetWorldCorners();
  ExpectCorner(corners[0], {700.0f, 550.0f}, "scaled box");
  const auto canvas_corners = scene.canvas->Rect_transform().GetWorldCorners();
  ExpectCorner(canvas_corners[2], {1600.0f, 1200.0f}, "canvas top-right");
}

}  // namespace
}  // namespace velmora::engine::ui
