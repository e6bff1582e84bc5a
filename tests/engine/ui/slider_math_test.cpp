/*
 * Checks the arithmetic behind a slider in three steps: pointer to normalized value, normalized
 * value to a number in the range, and normalized value to the anchors of fill and handle. No scene
 * is built. Directions and ranges are passed in as plain values.
 */
#include "engine/ui/slider_math.h"

#include <gtest/gtest.h>

namespace velmora::engine::ui {
namespace {

TEST(SliderMath, PointerPositionToValueInEveryDirection) {
  const Rect track{100.0f, 50.0f, 200.0f, 40.0f};  // y-up: bottom edge at 50
  // The points tested on this track have x 0, left of its edge at 10: only the coordinate along
  // the slide axis counts.
  const Rect tall{10.0f, 0.0f, 20.0f, 400.0f};
  struct Case {
    SliderDirection direction;
    Rect track;
    Vec2 point;
    float expected;
  };
  const Case cases[] = {
      {SliderDirection::Left_to_right, track, {150.0f, 60.0f}, 0.25f},
      {SliderDirection::Right_to_left, track, {150.0f, 60.0f}, 0.75f},
      {SliderDirection::Left_to_right, track, {20.0f, 60.0f}, 0.0f},   // left of the track
      {SliderDirection::Right_to_left, track, {900.0f, 60.0f}, 0.0f},  // right of the track
      {SliderDirection::Bottom_to_top, tall, {0.0f, 100.0f}, 0.25f},
      {SliderDirection::Top_to_bottom, tall, {0.0f, 100.0f}, 0.75f},
      {SliderDirection::Bottom_to_top, tall, {0.0f, 500.0f}, 1.0f},
  };
  for (const Case& c : cases) {
    EXPECT_FLOAT_EQ(NormalizedFromPointer(c.direction, c.track, c.point), c.expected)
        << static_cast<int>(c.direction) << " at " << c.point.x << "," << c.point.y;
  }
}

TEST(SliderMath, WholeNumbersRoundAndStayInRange) {
  const SliderRange range{0.0f, 10.0f, true};
  struct Case {
    float normalized;
    float expected;
  };
  // The range scales the input before rounding: 0.449 gives 4.49 and so 4, 0.451 gives 4.51 and so
  // 5, while 1.5 is held at the upper bound.
  for (const Case c : {Case{0.0f, 0.0f}, Case{0.04f, 0.0f}, Case{0.051f, 1.0f}, Case{0.449f, 4.0f},
                       Case{0.451f, 5.0f}, Case{1.0f, 10.0f}, Case{1.5f, 10.0f}}) {
    EXPECT_FLOAT_EQ(range.FromNormalized(c.normalized), c.expected) << c.normalized;
  }
  // Fractional bounds never round out of the range.
  EXPECT_FLOAT_EQ((SliderRange{0.5f, 2.5f, true}.Clamp(0.6f)), 1.0f);
  EXPECT_FLOAT_EQ((SliderRange{0.5f, 2.5f, true}.Clamp(2.49f)), 2.0f);
  EXPECT_FLOAT_EQ((SliderRange{0.0f, 1.0f, false}.FromNormalized(0.3f)), 0.3f);
  // An empty range has no width to divide by, and the result must be 0 rather than NaN.
  EXPECT_FLOAT_EQ((SliderRange{2.0f, 2.0f, false}.Normalized(2.0f)), 0.0f);
}

TEST(SliderMath, FillCoversTheStartUpToTheValue) {
  const SliderAnchors ltr = ComputeSliderAnchors(SliderDirection::Left_to_right, 0.3f);
  EXPECT_EQ(ltr.fill_min, Vec2(0.0f, 0.0f));
  EXPECT_EQ(ltr.fill_max, Vec2(0.3f, 1.0f));
  EXPECT_FLOAT_EQ(ltr.handle_min.x, 0.3f);
  // Top to bottom fills from the upper edge, so in y-up anchors the fill starts at 1 - 0.3 = 0.7.
  const SliderAnchors ttb = ComputeSliderAnchors(SliderDirection::Top_to_bottom, 0.3f);
  EXPECT_EQ(ttb.fill_min, Vec2(0.0f, 0.7f));
  EXPECT_EQ(ttb.fill_max, Vec2(1.0f, 1.0f));
  EXPECT_FLOAT_EQ(ttb.handle_max.y, 0.7f);
}

}  // namespace
}  // namespace velmora::engine::ui
