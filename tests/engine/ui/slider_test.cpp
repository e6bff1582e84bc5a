/*
 * Drives a slider through simulated mouse input and checks its value, the values its listeners
 * receive, and the anchors of its fill and handle. SliderFixture builds the whole element tree and
 * runs one frame before a test touches it. A new fixture is made for each test and each direction,
 * so values and listeners do not carry over.
 */
#include "engine/ui/slider.h"

#include <gtest/gtest.h>

#include <vector>

#include "tests/engine/ui/ui_test_scene.h"

namespace velmora::engine::ui {
namespace {

using testing::UiScene;

// A slider 400×40 at the window centre (x 200..600, y 280..320 from the top),
// with a fill area and a handle slide area stretched over it.
struct SliderFixture {
  UiScene scene;
  Slider* slider = nullptr;
  RectTransform* fill = nullptr;
  RectTransform* handle = nullptr;

  SliderFixture() {
    Image* background = scene.ImageElement("slider", nullptr, Vec2(0.0f), Vec2(400.0f, 40.0f));
    slider = background->Object().AddComponent<Slider>();
    SceneObject* fill_area =
        scene.Element("fill area", &background->Object(), Vec2(0.0f), Vec2(0.0f));
    fill_area->GetComponent<RectTransform>()->StretchToParent();
    fill = &RequireRectTransform(*scene.world.CreateObject("fill", fill_area));
    fill->Object().AddComponent<Image>();
    // With no size of its own the fill takes its extent from its anchors alone, which the slider
    // moves with the value.
    fill->Size_delta(Vec2(0.0f));
    SceneObject* slide_area =
        scene.Element("handle area", &background->Object(), Vec2(0.0f), Vec2(0.0f));
    slide_area->GetComponent<RectTransform>()->StretchToParent();
    handle = &RequireRectTransform(*scene.world.CreateObject("handle", slide_area));
    handle->Object().AddComponent<Image>();
    handle->Size_delta(Vec2(20.0f, 0.0f));
    slider->fill_rect = fill;
    slider->handle_rect = handle;
    scene.Frame();
  }
};

TEST(Slider, PressSetsTheValueFromThePointerInEveryDirection) {
  struct Case {
    SliderDirection direction;
    // Window y grows downwards, so 310 lies a quarter of the way up the 280..320 track.
    Vec2 window_point;
    float expected;
  };
  const Case cases[] = {
      {SliderDirection::Left_to_right, {300.0f, 300.0f}, 0.25f},
      {SliderDirection::Right_to_left, {300.0f, 300.0f}, 0.75f},
      {SliderDirection::Bottom_to_top,
       {400.0f, 310.0f},
       0.25f},  // 10 px above the bottom edge of 40
      {SliderDirection::Top_to_bottom, {400.0f, 310.0f}, 0.75f},
  };
  for (const Case& c : cases) {
    SliderFixture f;
    f.slider->Direction(c.direction);
    f.scene.Click(c.window_point);
    EXPECT_NEAR(f.slider->Value(), c.expected, 1e-4f) << static_cast<int>(c.direction);
  }
}

TEST(Slider, DragFollowsThePointerWithWholeNumbersAndMovesFillAndHandle) {
  SliderFixture f;
  // Bounds and rounding are set before the listener is added, so changes holds only what follows.
  f.slider->Max_value(10.0f);
  f.slider->Whole_numbers(true);
  std::vector<float> changes;
  f.slider->On_value_changed().AddListener([&](float v) { changes.push_back(v); });
  f.scene.MouseDrag({210.0f, 300.0f}, {455.0f, 300.0f}, 5);  // ends at 255/400 = 6.375
  EXPECT_EQ(f.slider->Value(), 6.0f);
  ASSERT_FALSE(changes.empty());
  EXPECT_EQ(changes.back(), 6.0f);
  // Truncating to int and back leaves only whole numbers unchanged, so this also covers the values
  // reported in the middle of the drag.
  for (float v : changes) EXPECT_EQ(v, static_cast<float>(static_cast<int>(v)));
  EXPECT_FLOAT_EQ(f.fill->Anchor_max().x, 0.6f);
  EXPECT_FLOAT_EQ(f.handle->Anchor_min().x, 0.6f);
  f.scene.Frame();
  EXPECT_NEAR(f.fill->GetWorldCorners()[2].x, 200.0f + 0.6f * 400.0f, 1e-3f);

  // Without notify, no listener runs; out-of-range values clamp.
  changes.clear();
  f.slider->SetValueWithoutNotify(42.0f);
  EXPECT_EQ(f.slider->Value(), 10.0f);
  EXPECT_TRUE(changes.empty());
  // -3 clamps to 0, and the listener gets the clamped value, exactly once.
  f.slider->Value(-3.0f);
  EXPECT_EQ(changes, (std::vector<float>{0.0f}));
}

}  // namespace
}  // namespace velmora::engine::ui
