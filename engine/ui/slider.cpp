/*
 * Maps a value in a range to the anchors of a fill and a handle, and a pointer position back to a
 * value. Pointer input and setters meet in Set, which clamps, stores, updates the visuals and
 * notifies, in that order, and does nothing when the clamped value is unchanged.
 */
#include "engine/ui/slider.h"

#include "engine/core/scene_object.h"
#include "engine/core/transform.h"
#include "engine/ui/rect_transform.h"

namespace velmora::engine::ui {

void Slider::Direction(SliderDirection direction) {
  direction_ = direction;
  UpdateVisuals();
}
void Slider::Min_value(float value) {
  range_.min_value = value;
  Set(value_, true);
  // Set returns early if the value still fits, yet its place along the track may have changed with
  // the range.
  UpdateVisuals();
}
void Slider::Max_value(float value) {
  range_.max_value = value;
  Set(value_, true);
  UpdateVisuals();
}
void Slider::Whole_numbers(bool whole) {
  range_.whole_numbers = whole;
  Set(value_, true);
  UpdateVisuals();
}

void Slider::Value(float value) { Set(value, true); }
void Slider::SetValueWithoutNotify(float value) { Set(value, false); }

void Slider::Set(float value, bool notify) {
  const float clamped = range_.Clamp(value);
  if (clamped == value_) return;
  // Stored before the callback, so a listener that sets the same value again returns at once
  // instead of recursing.
  value_ = clamped;
  UpdateVisuals();
  if (notify) on_value_changed_.Invoke(value_);
}

RectTransform& Slider::Track() {
  for (RectTransform* part : {handle_rect.Get(), fill_rect.Get()}) {
    if (part == nullptr) continue;
    // Anchors are fractions of the part's parent, so the pointer has to be measured in that same
    // rect.
    if (RectTransform* parent = part->Parent_rect()) return *parent;
  }
  return RequireRectTransform(Object());
}

void Slider::SetValueFromPointer(Vec2 screen_point) {
  RectTransform& track = Track();
  Vec2 local;
  if (!track.ScreenToLocal(screen_point, local)) return;
  Value(range_.FromNormalized(NormalizedFromPointer(direction_, track.Rect(), local)));
}

void Slider::UpdateVisuals() {
  const SliderAnchors anchors = ComputeSliderAnchors(direction_, Normalized_value());
  if (RectTransform* fill = fill_rect.Get()) {
    fill->Anchor_min(anchors.fill_min);
    fill->Anchor_max(anchors.fill_max);
  }
  if (RectTransform* handle = handle_rect.Get()) {
    handle->Anchor_min(anchors.handle_min);
    handle->Anchor_max(anchors.handle_max);
  }
}

void Slider::OnPointerDown(PointerEventData& event) {
  Selectable::OnPointerDown(event);
  if (event.button == PointerButton::Left && Is_interactable()) SetValueFromPointer(event.position);
}

void Slider::OnDrag(PointerEventData& event) {
  if (event.button == PointerButton::Left && Is_interactable()) SetValueFromPointer(event.position);
}

void Slider::OnStart() {
  Selectable::OnStart();
  // Places parts that were assigned without a value change, for which Set would not have updated
  // the anchors.
  UpdateVisuals();
}

}  // namespace velmora::engine::ui
