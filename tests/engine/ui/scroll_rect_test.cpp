#include "engine/ui/scroll_rect.h"

#include <gtest/gtest.h>

#include "engine/ui/button.h"
#include "tests/engine/ui/ui_test_scene.h"

namespace velmora::engine::ui {
namespace {

using testing::UiScene;

// A vertical list: a 200×300 viewport at the window centre (window y 150..450)
// with 1000-unit-tall content anchored to its top, and a button in the content.
struct ListFixture {
  UiScene scene;
  ScrollRect* scroll = nullptr;
  RectTransform* content = nullptr;
  Button* button = nullptr;
  int clicks = 0;

  ListFixture() {
    Image* view = scene.ImageElement("viewport", nullptr, Vec2(0.0f), Vec2(200.0f, 300.0f));
    scroll = view->Object().AddComponent<ScrollRect>();
    scroll->horizontal = false;
    content = &RequireRectTransform(*scene.world.CreateObject("content", &view->Object()));
    content->Anchor_min(Vec2(0.0f, 1.0f));
    content->Anchor_max(Vec2(1.0f, 1.0f));
    content->Pivot(Vec2(0.5f, 1.0f));
    content->Size_delta(Vec2(0.0f, 1000.0f));
    scroll->content = content;
    Image* item = scene.ImageElement("item", &content->Object(), Vec2(0.0f), Vec2(180.0f, 80.0f));
    RectTransform& item_rect = item->Rect_transform();
    item_rect.Anchor_min(Vec2(0.5f, 1.0f));
    item_rect.Anchor_max(Vec2(0.5f, 1.0f));
    item_rect.Anchored_position(Vec2(0.0f, -100.0f));  // window y 210..290
    button = item->Object().AddComponent<Button>();
    button->On_click().AddListener([this] { ++clicks; });
    scene.Frame();
  }
  float Offset() const { return content->Anchored_position().y; }  // how far the content moved up
};

TEST(ScrollRect, DragOnAButtonScrollsWithoutClickingAndFlingDecays) {
  ListFixture f;
  f.scene.MouseDrag({400.0f, 250.0f}, {400.0f, 150.0f}, 5);  // drag up by 100
  EXPECT_EQ(f.clicks, 0);
  EXPECT_NEAR(f.Offset(), 100.0f, 25.0f);
  const float speed = f.scroll->Velocity().y;
  EXPECT_GT(speed, 100.0f);  // still coasting after release
  const float released_at = f.Offset();
  f.scene.Frames(10);
  EXPECT_GT(f.Offset(), released_at);
  EXPECT_LT(f.scroll->Velocity().y, speed);
  f.scene.Frames(300);
  EXPECT_EQ(f.scroll->Velocity().y, 0.0f);
  EXPECT_LE(f.Offset(), 700.0f);

  // A plain click on the button still clicks.
  f.scroll->Velocity(Vec2(0.0f));
  f.scroll->Normalized_position(Vec2(0.0f, 1.0f));
  f.scene.Frame();
  f.scene.Click({400.0f, 250.0f});
  EXPECT_EQ(f.clicks, 1);
}

TEST(ScrollRect, ElasticContentReturnsInsideAfterPullingPastTheTop) {
  ListFixture f;
  f.scene.MouseTo({400.0f, 300.0f});
  f.scene.MouseDown();
  f.scene.Frame();
  for (int i = 1; i <= 4; ++i) {
    f.scene.MouseTo({400.0f, 300.0f + 40.0f * static_cast<float>(i)});  // pull the content down
    f.scene.Frame();
  }
  EXPECT_LT(f.Offset(), -20.0f);  // past the top, held back by the rubber band
  EXPECT_GT(f.Offset(), -160.0f);
  f.scene.Frames(30);  // hold still
  f.scene.MouseUp();
  f.scene.Frame();
  float previous = f.Offset();
  for (int i = 0; i < 10; ++i) {
    f.scene.Frame();
    EXPECT_GE(f.Offset(), previous);
    previous = f.Offset();
  }
  f.scene.Frames(60);
  EXPECT_NEAR(f.Offset(), 0.0f, 0.01f);
  EXPECT_NEAR(f.scroll->Normalized_position().y, 1.0f, 1e-4f);
}

TEST(ScrollRect, WheelScrollsAndContentIsClippedToTheViewport) {
  ListFixture f;
  f.scroll->Movement_type(MovementType::Clamped);
  f.scene.MouseTo({400.0f, 300.0f});
  f.scene.world.Input().wheel = Vec2(0.0f, -3.0f);  // towards the user: down the content
  f.scene.Frame();
  EXPECT_FLOAT_EQ(f.Offset(), 60.0f);
  f.scene.world.Input().wheel = Vec2(0.0f, 50.0f);
  f.scene.Frame();
  EXPECT_FLOAT_EQ(f.Offset(), 0.0f);

  // The item draws with the viewport's clip rect; the viewport itself does not.
  const render::UiDrawList& list = f.scene.ui->Draw_list();
  ASSERT_GE(list.commands.size(), 2u);
  EXPECT_FALSE(list.commands.front().has_clip);
  EXPECT_TRUE(list.commands.back().has_clip);
  EXPECT_EQ(list.commands.back().clip_rect, Vec4(300.0f, 150.0f, 200.0f, 300.0f));

  // Outside the clip the item is not hit, even where it is laid out.
  f.scroll->Normalized_position(
      Vec2(0.0f, 0.0f));  // scrolled to the bottom: the item is above the view
  f.scene.Frame();
  f.scene.Click({400.0f, 100.0f});
  EXPECT_EQ(f.clicks, 0);
}

TEST(ScrollRect, HorizontalDragMovesContentWithThePointer) {
  UiScene scene;
  Image* view =
      scene.ImageElement("viewport", nullptr, Vec2(0.0f), Vec2(300.0f, 100.0f));  // x 250..550
  auto* scroll = view->Object().AddComponent<ScrollRect>();
  scroll->vertical = false;
  scroll->Inertia(false);
  RectTransform& strip = RequireRectTransform(*scene.world.CreateObject("strip", &view->Object()));
  strip.Anchor_min(Vec2(0.0f, 0.0f));
  strip.Anchor_max(Vec2(0.0f, 1.0f));
  strip.Pivot(Vec2(0.0f, 0.5f));
  strip.Size_delta(Vec2(900.0f, 0.0f));
  scroll->content = &strip;
  scene.Frame();
  EXPECT_FLOAT_EQ(scroll->Normalized_position().x, 0.0f);
  // The pointer moves left by 150 in steps of 30; the drag begins at the first
  // step (past the threshold) and the content follows from there: 120.
  scene.MouseDrag({500.0f, 300.0f}, {350.0f, 300.0f}, 5);
  EXPECT_NEAR(strip.Anchored_position().x, -120.0f, 0.01f);
  EXPECT_NEAR(scroll->Normalized_position().x, 120.0f / 600.0f, 1e-4f);
  EXPECT_EQ(strip.Anchored_position().y, 0.0f);  // the other axis stays put
}

}  // namespace
}  // namespace velmora::engine::ui
