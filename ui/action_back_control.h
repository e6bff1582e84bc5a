#pragma once

// ActionBackControl: one entry of the back stack. A screen subscribes it when
// it opens; the back button invokes only the last subscribed entry, which runs
// on_click_back and unsubscribes itself from the list it subscribed to, so the
// next back press reaches the screen below.

#include "engine/core/action_list.h"
#include "engine/core/component.h"
#include "engine/core/weak_ref.h"
#include "ui/multi_action.h"

namespace orvant::velmora::modules::generic {

class ActionBackControl : public engine::Component {
 public:
  engine::ActionList<> on_click_back;

  // On the header's back-button list, when there is one; false otherwise.
  bool SubscribeOnBackAction();
  void SubscribeOnBackAction(MultiAction& multi_action);
  // Runs on_click_back, then leaves the list it subscribed to.
  void OnClickBack();
  // The list of the last subscription, or null.
  MultiAction* Subscribed_list() const { return subscribed_.Get(); }

  BoundAction Back_action() { return BoundAction::Of(this, &ActionBackControl::OnClickBack); }

  void OnDestroyed() override;

 private:
  engine::WeakRef<MultiAction> subscribed_;
};

}  // namespace orvant::velmora::modules::generic
