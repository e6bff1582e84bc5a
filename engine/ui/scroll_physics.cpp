/*
 * Moves a single scroll position in response to drags, wheel steps and time. Drag recomputes the
 * position from where the drag began, while Step, meant to run once a frame, measures the drag's
 * speed so that the position can coast after EndDrag. Once released, an elastic position outside
 * the range is sprung back, and coasting applies otherwise. The movement type decides whether a
 * position may leave the range from 0 to Max_position.
 */
#include "engine/ui/scroll_physics.h"

#include <algorithm>
#include <cmath>

namespace velmora::engine::ui {

namespace {

// Resistance past the edge: the further out, the less the content follows.
float RubberBand(float overshoot, float viewport) {
  if (viewport <= 0.0f) return 0.0f;
  // Grows with the overshoot but stays below the viewport size: 100 past the edge of a 100
  // viewport gives (1 - 1 / 1.55) * 100, about 35.5.
  const float magnitude =
      (1.0f - 1.0f / (std::abs(overshoot) * 0.55f / viewport + 1.0f)) * viewport;
  return overshoot < 0.0f ? -magnitude : magnitude;
}

// Critically damped spring towards `target` reaching it in about `smooth_time`.
float SmoothDamp(float current, float target, float& velocity, float smooth_time, float dt) {
  smooth_time = std::max(0.0001f, smooth_time);
  const float omega = 2.0f / smooth_time;
  const float x = omega * dt;
  // Approximates exp(-x): x = 0.32 gives about 0.726. It stays between 0 and 1 for positive x, so
  // a long frame cannot make the spring blow up.
  const float decay = 1.0f / (1.0f + x + 0.48f * x * x + 0.235f * x * x * x);
  const float change = current - target;
  const float temp = (velocity + omega * change) * dt;
  velocity = (velocity - omega * temp) * decay;
  float result = target + (change + temp) * decay;
  // Never overshoot the target.
  if ((target - current > 0.0f) == (result > target)) {
    result = target;
    velocity = dt > 0.0f ? (result - target) / dt : 0.0f;
  }
  return result;
}

}  // namespace

void ScrollAxis::SetExtent(float content_size, float viewport_size) {
  content_size_ = std::max(0.0f, content_size);
  viewport_size_ = std::max(0.0f, viewport_size);
  // An elastic position left outside by shrinking content is not cut here; Step springs it back.
  if (settings.movement_type == MovementType::Clamped) position_ = Clamped(position_);
}

float ScrollAxis::Max_position() const { return std::max(0.0f, content_size_ - viewport_size_); }

float ScrollAxis::Clamped(float position) const {
  return std::clamp(position, 0.0f, Max_position());
}

void ScrollAxis::Position(float position) {
  position_ = settings.movement_type == MovementType::Unrestricted ? position : Clamped(position);
  velocity_ = 0.0f;
}

float ScrollAxis::Normalized() const {
  const float max = Max_position();
  return max <= 0.0f ? 0.0f : position_ / max;
}

void ScrollAxis::Normalized(float normalized) { Position(normalized * Max_position()); }

float ScrollAxis::Overshoot() const {
  if (position_ < 0.0f) return position_;
  const float max = Max_position();
  if (position_ > max) return position_ - max;
  return 0.0f;
}

void ScrollAxis::BeginDrag() {
  dragging_ = true;
  drag_start_ = position_;
  previous_position_ = position_;
  velocity_ = 0.0f;
}

void ScrollAxis::Drag(float travel) {
  // Starts from the total travel, so the rubber band is never applied on top of an already damped
  // position.
  float position = drag_start_ + travel;
  switch (settings.movement_type) {
    case MovementType::Unrestricted:
      break;
    case MovementType::Clamped:
      position = Clamped(position);
      break;
    case MovementType::Elastic: {
      const float clamped = Clamped(position);
      if (position != clamped) position = clamped + RubberBand(position - clamped, viewport_size_);
      break;
    }
  }
  position_ = position;
}

void ScrollAxis::EndDrag() { dragging_ = false; }

void ScrollAxis::Scroll(float pixels) {
  position_ += pixels;
  if (settings.movement_type == MovementType::Clamped) position_ = Clamped(position_);
}

void ScrollAxis::Step(float dt) {
  if (dt <= 0.0f) return;
  if (dragging_) {
    if (settings.inertia) {
      // Smoothed so one uneven frame does not decide the fling.
      const float frame_velocity = (position_ - previous_position_) / dt;
      // From rest, 10 pixels in 0.02 s is 500 a second, of which a weight of 0.2 takes 100; frames
      // of 0.1 s or longer take the whole speed.
      velocity_ += (frame_velocity - velocity_) * std::min(1.0f, dt * 10.0f);
    }
    previous_position_ = position_;
    return;
  }
  const float overshoot = Overshoot();
  if (settings.movement_type == MovementType::Elastic && overshoot != 0.0f) {
    // position_ - overshoot is the nearest edge: at 120 with a maximum of 100 the target is 100.
    position_ = SmoothDamp(position_, position_ - overshoot, velocity_, settings.elasticity, dt);
    if (std::abs(Overshoot()) < 0.01f) {
      position_ = Clamped(position_);
      velocity_ = 0.0f;
    }
  } else if (settings.inertia && velocity_ != 0.0f) {
    // The power ties the loss to elapsed time, so two short steps keep the same share of velocity
    // as one step of their combined length.
    velocity_ *= std::pow(settings.deceleration_rate, dt);
    if (std::abs(velocity_) < 1.0f) velocity_ = 0.0f;
    position_ += velocity_ * dt;
  } else {
    velocity_ = 0.0f;
  }
  if (settings.movement_type == MovementType::Clamped) {
    const float clamped = Clamped(position_);
    if (clamped != position_) velocity_ = 0.0f;
    position_ = clamped;
  }
  previous_position_ = position_;
}

}  // namespace velmora::engine::ui
