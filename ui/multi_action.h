#pragma once

// MultiAction: an ordered list of callbacks, the back stack behind the
// header's back button. Callbacks are equal when they name the same method of
// the same object; a free callback equals only itself (its copies).

#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/instance_component.h"

namespace orvant::velmora::modules::generic {

namespace engine = ::velmora::engine;

class BoundAction {
 public:
  BoundAction() = default;
  // A method of an object: equal to every BoundAction of the same pair.
  template <class T>
  static BoundAction Of(T* object, void (T::*method)()) {
    BoundAction action;
    action.object_ = object;
    static_assert(sizeof(method) <= sizeof(action.method_));
    std::memcpy(action.method_, &method, sizeof(method));
    action.function_ = [object, method] { (object->*method)(); };
    return action;
  }
  // A free callback with its own identity.
  static BoundAction Free(std::function<void()> function);

  void operator()() const {
    if (function_) function_();
  }
  explicit operator bool() const { return static_cast<bool>(function_); }
  friend bool operator==(const BoundAction& a, const BoundAction& b);

 private:
  const void* object_ = nullptr;
  unsigned char method_[2 * sizeof(void*)] = {};
  std::shared_ptr<const int> free_identity_;  // shared by the copies of one free callback
  std::function<void()> function_;
};

class MultiAction : public engine::Component {
 public:
  bool show_debug_messages = false;

  void AddAction(BoundAction action);
  // Removes the first element equal to `action`; false when there is none.
  bool RemoveAction(const BoundAction& action);
  void RemoveLastAction();
  // Invokes the last element without removing it; nothing on an empty list.
  void InvokeLastAction();
  bool Contains(const BoundAction& action) const;
  int Actions_count() const { return static_cast<int>(actions_.size()); }

 private:
  std::vector<BoundAction> actions_;
};

// The header's back-button list: the one MultiAction a screen subscribes to
// when it names no other. The header puts it on its back button.
class BackButtonActions : public MultiAction {
 public:
  using InstanceType = BackButtonActions;
  static BackButtonActions* Instance(engine::World& world) {
    return engine::Instance<BackButtonActions>::Get(world);
  }
};

}  // namespace orvant::velmora::modules::generic
