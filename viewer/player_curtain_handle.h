#pragma once

// PlayerCurtainHandle: the expand/collapse curtain's handle. A click toggles
// the curtain; a drag hands its whole movement (screen pixels, y up, from the
// press to the release) to the screen when it ends.

#include <functional>

#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/ui/event_handlers.h"

namespace orvant::velmora {

class PlayerCurtainHandle : public ::velmora::engine::Component,
                            public ::velmora::engine::ui::PointerClickHandler,
                            public ::velmora::engine::ui::BeginDragHandler,
                            public ::velmora::engine::ui::DragHandler,
                            public ::velmora::engine::ui::EndDragHandler {
 public:
  std::function<void()> on_click;
  std::function<void(::velmora::engine::Vec2 drag)> on_drag;

  void OnPointerClick(::velmora::engine::ui::PointerEventData& event) override;
  void OnBeginDrag(::velmora::engine::ui::PointerEventData& event) override;
  void OnDrag(::velmora::engine::ui::PointerEventData& event) override;
  void OnEndDrag(::velmora::engine::ui::PointerEventData& event) override;

 private:
  ::velmora::engine::Vec2 drag_{0.0f};
  bool dragging_ = false;
};

}  // namespace orvant::velmora
