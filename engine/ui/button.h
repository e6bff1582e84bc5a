#pragma once

// Button: a Selectable that runs its On_click listeners when clicked with the
// left button (or tapped) while interactable.

#include "engine/ui/selectable.h"
#include "engine/ui/ui_action.h"

namespace velmora::engine::ui {

class Button : public Selectable, public PointerClickHandler {
 public:
  UiAction<>& On_click() { return on_click_; }
  // Clicks from code: runs the listeners if interactable.
  void Press();
  void OnPointerClick(PointerEventData& event) override;

 private:
  UiAction<> on_click_;
};

}  // namespace velmora::engine::ui
