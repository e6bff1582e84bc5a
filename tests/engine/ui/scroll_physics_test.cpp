#include "engine/ui/scroll_physics.h"

#include <gtest/gtest.h>

#include <cmath>

namespace velmora::engine::ui {
namespace {

constexpr float kDt = 1.0f / 60.0f;

ScrollAxis List(MovementType type) {
  ScrollAxis axis;
  axis.settings.movement_type = type;
  axis.SetExtent(1000.0f, 200.0f);  // max position 800
  return axis;
}

// Drags `pixels_per_frame` for `frames` frames, then lets go.
void Fling(ScrollAxis& axis, float pixels_per_frame, int frames) {
  axis.BeginDrag();
  for (int i = 1; i <= frames; ++i) {
    axis.Drag(pixels_per_frame * static_cast<float>(i));
    axis.Step(kDt);
  }
  axis.EndDrag();
}

TEST(ScrollAxis, InertiaCoastsWithDecayingVelocityAndStops) {
  ScrollAxis axis = List(MovementType::Elastic);
  axis.Position(100.0f);
  Fling(axis, 10.0f, 20);  // 600 px/s towards the end
  const float released_at = axis.Position();
  EXPECT_GT(axis.Velocity(), 300.0f);
  float previous_velocity = axis.Velocity();
  float previous_position = released_at;
  for (int i = 0; i < 30; ++i) {
    axis.Step(kDt);
    EXPECT_LT(axis.Velocity(), previous_velocity);
    EXPECT_GT(axis.Position(), previous_position);
    previous_velocity = axis.Velocity();
    previous_position = axis.Position();
  }
  // The velocity keeps deceleration_rate of itself per second.
  for (int i = 0; i < 600; ++i) axis.Step(kDt);
  EXPECT_EQ(axis.Velocity(), 0.0f);
  EXPECT_GT(axis.Position(), released_at + 100.0f);
  EXPECT_LT(axis.Position(), 800.0f);

  ScrollAxis no_inertia = List(MovementType::Elastic);
  no_inertia.settings.inertia = false;
  Fling(no_inertia, 10.0f, 20);
  const float stopped_at = no_inertia.Position();
  no_inertia.Step(kDt);
  EXPECT_EQ(no_inertia.Position(), stopped_at);
}

TEST(ScrollAxis, ElasticPullsBackInsideAfterOverscroll) {
  ScrollAxis axis = List(MovementType::Elastic);
  axis.BeginDrag();
  axis.Drag(-300.0f);  // pull past the start
  // Rubber band: the content follows less than the pointer.
  EXPECT_LT(axis.Position(), 0.0f);
  EXPECT_GT(axis.Position(), -300.0f);
  // Held still for a while, so no fling velocity is left at release.
  for (int i = 0; i < 60; ++i) axis.Step(kDt);
  axis.EndDrag();
  float previous = std::abs(axis.Overshoot());
  for (int i = 0; i < 12; ++i) {
    axis.Step(kDt);
    EXPECT_LT(std::abs(axis.Overshoot()), previous);
    previous = std::abs(axis.Overshoot());
  }
  for (int i = 0; i < 120; ++i) axis.Step(kDt);
  EXPECT_EQ(axis.Overshoot(), 0.0f);
  EXPECT_EQ(axis.Position(), 0.0f);

  // A fling past the end comes back to the end.
  axis.Position(700.0f);
  Fling(axis, 40.0f, 5);
  for (int i = 0; i < 300; ++i) axis.Step(kDt);
  EXPECT_FLOAT_EQ(axis.Position(), 800.0f);
}

TEST(ScrollAxis, ClampedNeverLeavesTheRangeAndUnrestrictedDoes) {
  ScrollAxis clamped = List(MovementType::Clamped);
  Fling(clamped, 100.0f, 10);
  for (int i = 0; i < 60; ++i) {
    clamped.Step(kDt);
    EXPECT_LE(clamped.Position(), 800.0f);
  }
  clamped.Scroll(-5000.0f);
  EXPECT_EQ(clamped.Position(), 0.0f);

  ScrollAxis free = List(MovementType::Unrestricted);
  free.Scroll(-50.0f);
  free.Step(kDt);
  EXPECT_EQ(free.Position(), -50.0f);
}

TEST(ScrollAxis, NormalizedPositionMapsOntoTheScrollableRange) {
  ScrollAxis axis = List(MovementType::Elastic);
  axis.Normalized(0.25f);
  EXPECT_FLOAT_EQ(axis.Position(), 200.0f);
  EXPECT_FLOAT_EQ(axis.Normalized(), 0.25f);
  axis.SetExtent(100.0f, 200.0f);  // content fits: nothing to scroll
  EXPECT_EQ(axis.Max_position(), 0.0f);
  EXPECT_EQ(axis.Normalized(), 0.0f);
}

}  // namespace
}  // namespace velmora::engine::ui
