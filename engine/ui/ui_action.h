#pragma once

// A list of listeners invoked in the order they were added (a button's
// On_click, a slider's On_value_changed). Listeners added or removed while the
// list is being invoked take effect from the next invocation.

#include <cstdint>
#include <functional>
#include <utility>
#include <vector>

namespace velmora::engine::ui {

template <class... Args>
class UiAction {
 public:
  using Listener = std::function<void(Args...)>;
  using ListenerId = std::uint64_t;

  ListenerId AddListener(Listener listener) {
    listeners_.push_back({next_id_, std::move(listener)});
    return next_id_++;
  }
  void RemoveListener(ListenerId id) {
    std::erase_if(listeners_, [id](const Entry& e) { return e.id == id; });
  }
  void RemoveAllListeners() { listeners_.clear(); }
  std::size_t Listener_count() const { return listeners_.size(); }

  void Invoke(Args... args) const {
    if (listeners_.empty()) return;
    const std::vector<Entry> snapshot = listeners_;
    for (const Entry& entry : snapshot) entry.listener(args...);
  }

 private:
  struct Entry {
    ListenerId id;
    Listener listener;
  };
  std::vector<Entry> listeners_;
  ListenerId next_id_ = 1;
};

}  // namespace velmora::engine::ui
