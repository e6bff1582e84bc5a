#pragma once

// Value maths of sliders, free of the scene: pointer position to value in each
// direction, whole-number rounding, and the anchors of the fill and handle rects.

#include "engine/core/math.h"
#include "engine/ui/rect_layout.h"

namespace velmora::engine::ui {

enum class SliderDirection { Left_to_right, Right_to_left, Bottom_to_top, Top_to_bottom };

struct SliderRange {
  float min_value = 0.0f;
  float max_value = 1.0f;
  bool whole_numbers = false;

  // Clamped into [min, max] (either order) and rounded when whole_numbers.
  float Clamp(float value) const;
  // 0..1 along the range; 0 when min == max.
  float Normalized(float value) const;
  float FromNormalized(float normalized) const;
};

// 0..1 along `track` (y-up UI space) for a pointer at `point`, clamped; the
// track's start is the side the direction starts from.
float NormalizedFromPointer(SliderDirection direction, const Rect& track, Vec2 point);

struct SliderAnchors {
  Vec2 fill_min{0.0f};
  Vec2 fill_max{1.0f};
  Vec2 handle_min{0.0f};
  Vec2 handle_max{1.0f};
};

// Anchors (fractions of the fill area / handle area) for a normalized value:
// the fill covers the start of the track up to the value, the handle is a
// zero-width line at the value, spanning the cross axis.
SliderAnchors ComputeSliderAnchors(SliderDirection direction, float normalized);

}  // namespace velmora::engine::ui
