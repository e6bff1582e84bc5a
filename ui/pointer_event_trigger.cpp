#include "ui/pointer_event_trigger.h"

namespace orvant::velmora {

void PointerEventTrigger::AddEntry(PointerTriggerType type, std::function<void()> callback) {
  entries_.push_back(Entry{type, std::move(callback)});
}

void PointerEventTrigger::Fire(PointerTriggerType type) {
  // A callback may add entries: walk by index over the entries present now.
  const std::size_t count = entries_.size();
  for (std::size_t i = 0; i < count; ++i) {
    if (entries_[i].type != type || !entries_[i].callback) continue;
    const std::function<void()> callback = entries_[i].callback;  // the list may grow meanwhile
    callback();
  }
}

}  // namespace orvant::velmora
