#pragma once

// EventsControl: event lists run when the component is created, enabled,
// disabled and before its first frame.

#include "engine/core/action_list.h"
#include "engine/core/component.h"

namespace orvant::velmora {

namespace engine = ::velmora::engine;

class EventsControl : public engine::Component {
 public:
  engine::ActionList<> on_created;
  engine::ActionList<> on_enabled;
  engine::ActionList<> on_disabled;
  engine::ActionList<> on_start;

  void OnCreated() override { on_created.Invoke(); }
  void OnEnabled() override { on_enabled.Invoke(); }
  void OnDisabled() override { on_disabled.Invoke(); }
  void OnStart() override { on_start.Invoke(); }
};

}  // namespace orvant::velmora
