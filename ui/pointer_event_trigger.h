#pragma once

// Pointer-event triggers: callbacks run when the pointer enters, leaves,
// presses or releases the object (and, for the dragging trigger, drags it).
// Each entry has its own callback; entries of one kind run in the order added.
// The plain trigger takes no drag events, so scroll views above it keep theirs.

#include <functional>
#include <vector>

#include "engine/core/component.h"
#include "engine/ui/event_handlers.h"

namespace orvant::velmora {

namespace engine = ::velmora::engine;

enum class PointerTriggerType {
  Pointer_enter,
  Pointer_exit,
  Pointer_down,
  Pointer_up,
  Begin_drag,
  Drag,
  End_drag
};

class PointerEventTrigger : public engine::Component,
                            public engine::ui::PointerEnterHandler,
                            public engine::ui::PointerExitHandler,
                            public engine::ui::PointerDownHandler,
                            public engine::ui::PointerUpHandler {
 public:
  void AddEntry(PointerTriggerType type, std::function<void()> callback);
  std::size_t Entry_count() const { return entries_.size(); }
  // Runs the entries of `type`, as the event system does.
  void Fire(PointerTriggerType type);

  void OnPointerEnter(engine::ui::PointerEventData&) override {
    Fire(PointerTriggerType::Pointer_enter);
  }
  void OnPointerExit(engine::ui::PointerEventData&) override {
    Fire(PointerTriggerType::Pointer_exit);
  }
  void OnPointerDown(engine::ui::PointerEventData&) override {
    Fire(PointerTriggerType::Pointer_down);
  }
  void OnPointerUp(engine::ui::PointerEventData&) override { Fire(PointerTriggerType::Pointer_up); }

 private:
  struct Entry {
    PointerTriggerType type;
    std::function<void()> callback;
  };
  std::vector<Entry> entries_;
};

class DraggingEventTrigger : public PointerEventTrigger,
                             public engine::ui::BeginDragHandler,
                             public engine::ui::DragHandler,
                             public engine::ui::EndDragHandler {
 public:
  void OnBeginDrag(engine::ui::PointerEventData&) override { Fire(PointerTriggerType::Begin_drag); }
  void OnDrag(engine::ui::PointerEventData&) override { Fire(PointerTriggerType::Drag); }
  void OnEndDrag(engine::ui::PointerEventData&) override { Fire(PointerTriggerType::End_drag); }
};

}  // namespace orvant::velmora
