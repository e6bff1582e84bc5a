/*
 * Keeps callbacks in the order added, so the back of the vector is the most recent one and the one
 * that is invoked. Lookup and removal rest on BoundAction's equality, which compares identity
 * because std::function itself cannot be compared.
 */
#include "ui/multi_action.h"

#include <algorithm>
#include <string>

#include "engine/core/diagnostics.h"
#include "engine/core/scene_object.h"

namespace orvant::velmora::modules::generic {

BoundAction BoundAction::Free(std::function<void()> function) {
  BoundAction action;
  action.free_identity_ = std::make_shared<const int>(0);
  action.function_ = std::move(function);
  return action;
}

bool operator==(const BoundAction& a, const BoundAction& b) {
  if (a.object_ != nullptr || b.object_ != nullptr) {
    // Comparing the whole array works because Of copies the method pointer into zeroed bytes, so
    // unused trailing bytes match.
    return a.object_ == b.object_ && std::memcmp(a.method_, b.method_, sizeof(a.method_)) == 0;
  }
  // The null check makes default-constructed actions unequal even to themselves.
  return a.free_identity_ != nullptr && a.free_identity_ == b.free_identity_;
}

void MultiAction::AddAction(BoundAction action) {
  actions_.push_back(std::move(action));
  if (show_debug_messages) {
    engine::Log(engine::Severity::Message, Object().Name() + ": action added, " +
                                               std::to_string(actions_.size()) + " in the list");
  }
}

bool MultiAction::RemoveAction(const BoundAction& action) {
  if (actions_.empty()) return false;
  // With duplicates in the list this takes the oldest, whereas RemoveLastAction takes the newest.
  const auto it = std::find(actions_.begin(), actions_.end(), action);
  if (it == actions_.end()) return false;
  actions_.erase(it);
  if (show_debug_messages) {
    engine::Log(engine::Severity::Message, Object().Name() + ": action removed, " +
                                               std::to_string(actions_.size()) + " in the list");
  }
  return true;
}

void MultiAction::RemoveLastAction() {
  if (!actions_.empty()) actions_.pop_back();
}

void MultiAction::InvokeLastAction() {
  if (actions_.empty()) return;
  const BoundAction last = actions_.back();  // the action may change the list
  last();
}

bool MultiAction::Contains(const BoundAction& action) const {
  return std::find(actions_.begin(), actions_.end(), action) != actions_.end();
}

}  // namespace orvant::velmora::modules::generic
