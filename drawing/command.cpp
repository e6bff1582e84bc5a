#include "drawing/command.h"

#include <utility>

#include "engine/core/check.h"

namespace orvant::velmora::modules::commands {

Command::Command(std::string name, ChangingElement& element,
                 std::unique_ptr<ChangingState> initial_state,
                 std::unique_ptr<ChangingState> final_state)
    : name_(std::move(name)),
      controlled_element_(&element),
      initial_state_(std::move(initial_state)),
      final_state_(std::move(final_state)) {
  VELMORA_CHECK(initial_state_ && final_state_);
}

void Command::ModifyToState(const ChangingState& state) {
  const ChangingProcess was = controlled_element_->State().process;
  controlled_element_->InitializeElement(state, ChangingProcess::Default);
  if (state.process == ChangingProcess::Deleted) {
    // A deleted state leaves the element deleted, not at rest, so that the next
    // step back restores it.
    controlled_element_->Delete();
  } else if (was == ChangingProcess::Deleted) {
    controlled_element_->Restore();
  }
  controlled_element_->UpdateElement();
}

void Command::Undo() {
  ModifyToState(*initial_state_);
  if (initial_state_->process == ChangingProcess::Created) {
    // Undoing a creation removes the element (hidden, kept for redo).
    controlled_element_->Delete();
    controlled_element_->UpdateElement();
  }
}

void Command::Redo() {
  ModifyToState(*final_state_);
  if (initial_state_->process == ChangingProcess::Deleted) {
    controlled_element_->Restore();
    controlled_element_->UpdateElement();
  }
}

}  // namespace orvant::velmora::modules::commands
