#pragma once

// ActionActivityControl: runs on_activate when its object is enabled and
// on_deactivate when it is disabled. With a Button on the same object it is
// also a step of a recorded menu path (ActionsChainControl).

#include "engine/core/action_list.h"
#include "engine/core/component.h"

namespace orvant::velmora::modules::generic {

namespace engine = ::velmora::engine;

class ActionActivityControl : public engine::Component {
 public:
  engine::ActionList<> on_activate;
  engine::ActionList<> on_deactivate;

  void OnEnabled() override { on_activate.Invoke(); }
  void OnDisabled() override { on_deactivate.Invoke(); }
};

}  // namespace orvant::velmora::modules::generic
