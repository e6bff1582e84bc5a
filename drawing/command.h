#pragma once

// One recorded change: the element and two full snapshots of its state, taken
// before and after the change. Undo re-initializes the element from the first,
// redo from the second.

#include <memory>
#include <string>

#include "drawing/changing_state.h"

namespace orvant::velmora::modules::commands {

class Command {
 public:
  // The element must outlive the command (its owner drops the element's commands
  // before destroying it: CommandQueue::RemoveCommandsOf).
  Command(std::string name, ChangingElement& element, std::unique_ptr<ChangingState> initial_state,
          std::unique_ptr<ChangingState> final_state);

  const std::string& Name() const { return name_; }
  ChangingElement& Controlled_element() const { return *controlled_element_; }
  const ChangingState& Initial_state() const { return *initial_state_; }
  const ChangingState& Final_state() const { return *final_state_; }

  void Undo();
  void Redo();
  // The element takes every value of `state` and ends deselected at rest; a
  // deleted element whose new state is not deleted is restored.
  void ModifyToState(const ChangingState& state);

 private:
  std::string name_;
  ChangingElement* controlled_element_;
  std::unique_ptr<ChangingState> initial_state_;
  std::unique_ptr<ChangingState> final_state_;
};

}  // namespace orvant::velmora::modules::commands
