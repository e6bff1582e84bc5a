/*
 * Checks how Curve evaluates between, on and beyond its keys, and how it orders and replaces them.
 * Keys are written as time, value, in tangent and out tangent, with the tangents optional.
 */
#include "engine/core/curve.h"

#include <gtest/gtest.h>

#include <limits>

namespace velmora::engine {
namespace {

TEST(Curve, HermiteBetweenKeysClampedOutside) {
  const Curve linear = Curve::Linear(1.0f, 10.0f, 3.0f, 20.0f);
  const Curve ease = Curve::EaseInOut(0.0f, 0.0f, 1.0f, 1.0f);
  struct Case {
    const Curve* curve;
    float time;
    float value;
  };
  const Case cases[] = {
      {&linear, -5.0f, 10.0f},  {&linear, 1.0f, 10.0f},   {&linear, 2.0f, 15.0f},
      {&linear, 2.5f, 17.5f},   {&linear, 3.0f, 20.0f},   {&linear, 9.0f, 20.0f},
      {&ease, 0.5f, 0.5f},      {&ease, 0.25f, 0.15625f},  // smoothstep: 3t² - 2t³
      {&ease, 0.75f, 0.84375f},
  };
  for (const Case& c : cases) {
    EXPECT_NEAR(c.curve->Evaluate(c.time), c.value, 1e-5f) << "t=" << c.time;
  }
  EXPECT_FLOAT_EQ(linear.Last_key_time(), 3.0f);
  EXPECT_FLOAT_EQ(linear.First_key_time(), 1.0f);
}

TEST(Curve, TangentsShapeTheSegment) {
  // Slope 4 out of the first key overshoots a straight line early in the segment.
  const Curve c({{0.0f, 0.0f, 0.0f, 4.0f}, {1.0f, 1.0f, 0.0f, 0.0f}});
  EXPECT_GT(c.Evaluate(0.1f), 0.1f);
  // Measures the slope over a short step. The segment is 2t³ - 5t² + 4t, so the result is about
  // 3.995 and needs the loose tolerance.
  const float derivative = (c.Evaluate(1e-3f) - c.Evaluate(0.0f)) / 1e-3f;
  EXPECT_NEAR(derivative, 4.0f, 0.05f);
}

TEST(Curve, EmptySingleStepAndUnsortedKeys) {
  EXPECT_EQ(Curve().Evaluate(1.0f), 0.0f);
  EXPECT_EQ(Curve().Last_key_time(), 0.0f);
  EXPECT_EQ(Curve({{2.0f, 7.0f}}).Evaluate(0.0f), 7.0f);
  const float inf = std::numeric_limits<float>::infinity();
  // The keys are out of order on purpose and must come out sorted. An infinite tangent makes the
  // segment hold its left value until the next key's time.
  const Curve step({{1.0f, 5.0f, 0.0f, inf}, {0.0f, 0.0f, 0.0f, inf}, {2.0f, 9.0f, inf, 0.0f}});
  EXPECT_EQ(step.Keys()[0].time, 0.0f);
  EXPECT_EQ(step.Evaluate(0.99f), 0.0f);
  EXPECT_EQ(step.Evaluate(1.0f), 5.0f);
  EXPECT_EQ(step.Evaluate(1.99f), 5.0f);
  Curve added = Curve::Constant(0.0f, 1.0f, 3.0f);
  EXPECT_EQ(added.Evaluate(0.5f), 3.0f);
  added.AddKey({0.5f, 1.0f});
  added.AddKey({0.5f, 2.0f});  // replaces the key at the same time
  // Constant supplies a key at each end, and the two calls share the third.
  EXPECT_EQ(added.Key_count(), 3u);
  EXPECT_EQ(added.Evaluate(0.5f), 2.0f);
}

}  // namespace
}  // namespace velmora::engine
