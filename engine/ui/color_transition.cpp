/*
 * Chooses a control's tint and fades towards it. ResolveSelectionState reduces the flags to a
 * state, ColorBlock turns that into a colour, and ColorTransition blends towards it; a running
 * fade moves only when Advance is called.
 */
#include "engine/ui/color_transition.h"

#include <algorithm>

namespace velmora::engine::ui {

Vec4 ColorBlock::ColorFor(SelectionState state) const {
  Vec4 color = normal_color;
  switch (state) {
    case SelectionState::Normal:
      color = normal_color;
      break;
    case SelectionState::Highlighted:
      color = highlighted_color;
      break;
    case SelectionState::Pressed:
      color = pressed_color;
      break;
    case SelectionState::Selected:
      color = selected_color;
      break;
    case SelectionState::Disabled:
      color = disabled_color;
      break;
  }
  // With a multiplier of 2, a pressed 0.78 becomes 1.56 and is cut to 1.
  return glm::clamp(color * color_multiplier, Vec4(0.0f), Vec4(1.0f));
}

SelectionState ResolveSelectionState(bool interactable, bool pressed, bool hovered, bool selected) {
  if (!interactable) return SelectionState::Disabled;
  if (pressed) return SelectionState::Pressed;
  if (selected) return SelectionState::Selected;
  if (hovered) return SelectionState::Highlighted;
  return SelectionState::Normal;
}

void ColorTransition::FadeTo(Vec4 target, float duration) {
  // Asking again for the same target leaves a running fade alone instead of resetting its elapsed
  // time.
  if (target == to_ && (Fading() || Current() == target)) return;
  // Read before the fields below change, so an interrupted fade continues from the colour on show.
  from_ = Current();
  to_ = target;
  duration_ = std::max(0.0f, duration);
  elapsed_ = 0.0f;
}

void ColorTransition::Snap(Vec4 color) {
  from_ = to_ = color;
  duration_ = elapsed_ = 0.0f;
}

Vec4 ColorTransition::Advance(float unscaled_dt) {
  elapsed_ = std::min(duration_, elapsed_ + std::max(0.0f, unscaled_dt));
  return Current();
}

Vec4 ColorTransition::Current() const {
  if (duration_ <= 0.0f) return to_;
  return glm::mix(from_, to_, elapsed_ / duration_);
}

}  // namespace velmora::engine::ui
