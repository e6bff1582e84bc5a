#pragma once

// Slider: a value between min and max set by pressing or dragging along its
// track. The fill rect's anchors cover the track from its start up to the
// value; the handle rect's anchors sit at the value. The track the pointer is
// measured against is the handle's parent (the handle slide area), else the
// fill's parent, else the slider's own rect.

#include "engine/core/weak_ref.h"
#include "engine/ui/selectable.h"
#include "engine/ui/slider_math.h"
#include "engine/ui/ui_action.h"

namespace velmora::engine::ui {

class RectTransform;

class Slider : public Selectable, public DragHandler {
 public:
  WeakRef<RectTransform> fill_rect;
  WeakRef<RectTransform> handle_rect;

  SliderDirection Direction() const { return direction_; }
  void Direction(SliderDirection direction);
  float Min_value() const { return range_.min_value; }
  void Min_value(float value);
  float Max_value() const { return range_.max_value; }
  void Max_value(float value);
  bool Whole_numbers() const { return range_.whole_numbers; }
  void Whole_numbers(bool whole);

  float Value() const { return value_; }
  // Clamps (and rounds for whole numbers); notifies On_value_changed when it changes.
  void Value(float value);
  void SetValueWithoutNotify(float value);
  float Normalized_value() const { return range_.Normalized(value_); }
  void Normalized_value(float normalized) { Value(range_.FromNormalized(normalized)); }
  UiAction<float>& On_value_changed() { return on_value_changed_; }

  // Sets the value from a pointer at `screen_point` (canvas pixels, y-up).
  void SetValueFromPointer(Vec2 screen_point);
  // Re-anchors the fill and handle to the value.
  void UpdateVisuals();

  void OnPointerDown(PointerEventData& event) override;
  void OnDrag(PointerEventData& event) override;
  void OnStart() override;

 private:
  void Set(float value, bool notify);
  RectTransform& Track();

  SliderDirection direction_ = SliderDirection::Left_to_right;
  SliderRange range_;
  float value_ = 0.0f;
  UiAction<float> on_value_changed_;
};

}  // namespace velmora::engine::ui
