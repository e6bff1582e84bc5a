/*
 * Turns pointer positions into a 0..1 fraction of the track, fractions into values, and values
 * back into fractions and anchors. The functions keep no state between calls. Each fraction is
 * clamped, so a drag past either end of the track stays at that end.
 */
#include "engine/ui/slider_math.h"

#include <algorithm>
#include <cmath>

namespace velmora::engine::ui {

float SliderRange::Clamp(float value) const {
  const float lo = std::min(min_value, max_value);
  const float hi = std::max(min_value, max_value);
  float v = std::clamp(value, lo, hi);
  // Rounding can step outside the range, hence the second clamp: in 0.4 to 2.6, a value of 2.6
  // rounds to 3 and comes back to 2.
  if (whole_numbers) v = std::clamp(std::round(v), std::ceil(lo), std::floor(hi));
  return v;
}

float SliderRange::Normalized(float value) const {
  if (max_value == min_value) return 0.0f;
  // Dividing by the signed span also handles a range given backwards: with min 10 and max 0, 4
  // gives -6 / -10 = 0.6.
  return std::clamp((value - min_value) / (max_value - min_value), 0.0f, 1.0f);
}

float SliderRange::FromNormalized(float normalized) const {
  return Clamp(min_value + (max_value - min_value) * std::clamp(normalized, 0.0f, 1.0f));
}

float NormalizedFromPointer(SliderDirection direction, const Rect& track, Vec2 point) {
  const bool horizontal =
      direction == SliderDirection::Left_to_right || direction == SliderDirection::Right_to_left;
  const float length = horizontal ? track.width : track.height;
  if (length <= 0.0f) return 0.0f;
  float t = horizontal ? (point.x - track.x) / length : (point.y - track.y) / length;
  t = std::clamp(t, 0.0f, 1.0f);
  const bool reversed =
      direction == SliderDirection::Right_to_left || direction == SliderDirection::Top_to_bottom;
  return reversed ? 1.0f - t : t;
}

SliderAnchors ComputeSliderAnchors(SliderDirection direction, float normalized) {
  const float t = std::clamp(normalized, 0.0f, 1.0f);
  SliderAnchors a;
  switch (direction) {
    case SliderDirection::Left_to_right:
      a.fill_max.x = t;
      a.handle_min.x = a.handle_max.x = t;
      break;
    case SliderDirection::Right_to_left:
      // At 0.3 the fill spans 0.7 to 1 and the handle sits at 0.7.
      a.fill_min.x = 1.0f - t;
      a.handle_min.x = a.handle_max.x = 1.0f - t;
      break;
    case SliderDirection::Bottom_to_top:
      a.fill_max.y = t;
      a.handle_min.y = a.handle_max.y = t;
      break;
    case SliderDirection::Top_to_bottom:
      a.fill_min.y = 1.0f - t;
      a.handle_min.y = a.handle_max.y = 1.0f - t;
      break;
  }
  return a;
}

}  // namespace velmora::engine::ui
