#include "viewer/player_curtain_handle.h"

namespace orvant::velmora {

namespace eui = ::velmora::engine::ui;

void PlayerCurtainHandle::OnPointerClick(eui::PointerEventData& event) {
  // A press that became a drag is judged by the drag alone.
  if (event.dragging || dragging_) return;
  if (on_click) on_click();
}

void PlayerCurtainHandle::OnBeginDrag(eui::PointerEventData& event) {
  dragging_ = true;
  drag_ = event.position - event.press_position;
}

void PlayerCurtainHandle::OnDrag(eui::PointerEventData& event) {
  drag_ = event.position - event.press_position;
}

void PlayerCurtainHandle::OnEndDrag(eui::PointerEventData& event) {
  drag_ = event.position - event.press_position;
  dragging_ = false;
  if (on_drag) on_drag(drag_);
}

}  // namespace orvant::velmora
