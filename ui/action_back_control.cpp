#include "ui/action_back_control.h"

#include "engine/core/world.h"

namespace orvant::velmora::modules::generic {

bool ActionBackControl::SubscribeOnBackAction() {
  BackButtonActions* header = BackButtonActions::Instance(World());
  if (header == nullptr) return false;
  SubscribeOnBackAction(*header);
  return true;
}

void ActionBackControl::SubscribeOnBackAction(MultiAction& multi_action) {
  multi_action.AddAction(Back_action());
  subscribed_ = &multi_action;
}

void ActionBackControl::OnClickBack() {
  // The list is read before the event list runs: a screen that subscribes
  // again from on_click_back keeps its new entry.
  engine::WeakRef<MultiAction> list = subscribed_;
  on_click_back.Invoke();
  if (MultiAction* multi = list.Get()) multi->RemoveAction(Back_action());
}

void ActionBackControl::OnDestroyed() {
  // A destroyed screen must not stay on the back stack: its entry would call a dead object.
  if (MultiAction* multi = subscribed_.Get()) {
    while (multi->RemoveAction(Back_action())) {
    }
  }
}

}  // namespace orvant::velmora::modules::generic
