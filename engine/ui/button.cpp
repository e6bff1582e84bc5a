/*
 * Passes left-button clicks to Press, which does nothing while the button is inactive or
 * non-interactable.
 */
#include "engine/ui/button.h"

namespace velmora::engine::ui {

void Button::Press() {
  if (Is_active_and_enabled() && Is_interactable()) on_click_.Invoke();
}

void Button::OnPointerClick(PointerEventData& event) {
  if (event.button == PointerButton::Left) Press();
}

}  // namespace velmora::engine::ui
