#include "viewer/player_time_slider.h"

namespace orvant::velmora {

void PlayerTimeSlider::OnPointerDown(::velmora::engine::ui::PointerEventData& event) {
  // Held first: the press itself moves the value, and that change belongs to the drag.
  held_ = true;
  Slider::OnPointerDown(event);
}

void PlayerTimeSlider::OnPointerUp(::velmora::engine::ui::PointerEventData& event) {
  Slider::OnPointerUp(event);
  if (!held_) return;
  held_ = false;
  if (on_released) on_released();
}

void PlayerTimeSlider::OnDisabled() {
  Slider::OnDisabled();
  if (!held_) return;
  held_ = false;
  if (on_released) on_released();
}

}  // namespace orvant::velmora
