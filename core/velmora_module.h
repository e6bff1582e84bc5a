#pragma once

// VelmoraModule: the base of the application's modules (drawing, settings, presets,
// study scenario, …). It carries the module's state, which turns to Quitting when
// the application quits so that the modules' disable steps can tell a quit from an
// ordinary close.

#include "core/enumerations.h"
#include "engine/core/component.h"

namespace orvant::velmora::modules::generic {

namespace engine = ::velmora::engine;

class VelmoraModule : public engine::Component {
 public:
  ModuleState Module_state() const { return module_state_; }
  void Module_state(ModuleState state) { module_state_ = state; }

  void OnQuit() override { module_state_ = ModuleState::Quitting; }

 private:
  ModuleState module_state_ = ModuleState::Working;
};

}  // namespace orvant::velmora::modules::generic
