/*
 * Keeps a bounded undo history as a list of commands and an index to the last one in effect.
 * Recording cuts off the undone tail, appends and moves the index to the end; undo and redo run
 * one command and shift the index by one, then notify listeners of what is possible. A second
 * class owns such queues and hands out references to them.
 */
#include "drawing/command_queue.h"

#include <algorithm>
#include <utility>

namespace orvant::velmora::modules::commands {

// A size of zero or less falls back to the default, so the queue can hold at least one command.
CommandQueue::CommandQueue(std::string name, int buffer_size)
    : name_(std::move(name)), buffer_size_(buffer_size > 0 ? buffer_size : kDefaultBufferSize) {}

CommandQueue::~CommandQueue() { ClearNotifications(); }

void CommandQueue::ClearNotifications() {
  Can_undo = nullptr;
  Can_redo = nullptr;
  Dont_can_undo = nullptr;
  Dont_can_redo = nullptr;
}

const Command* CommandQueue::Last_command() const {
  return last_index_ >= 0 ? commands_[static_cast<std::size_t>(last_index_)].get() : nullptr;
}

void CommandQueue::AddCommand(ChangingElement& element,
                              std::unique_ptr<ChangingState> initial_state,
                              std::unique_ptr<ChangingState> final_state) {
  // A missing snapshot leaves the history untouched, including the commands that could be redone.
  if (!initial_state || !final_state) return;
  // With 5 commands and the index at 2, those at 3 and 4 go; with the index at -1, all go.
  commands_.erase(commands_.begin() + (last_index_ + 1), commands_.end());
  std::string name = "Command ";
  name += element.Element_name();
  name += "; Process: ";
  name += ChangingProcessName(final_state->process);
  commands_.push_back(std::make_unique<Command>(std::move(name), element, std::move(initial_state),
                                                std::move(final_state)));
  while (static_cast<int>(commands_.size()) > buffer_size_) commands_.erase(commands_.begin());
  // Dropping the oldest shifts the rest down, so the index is taken from the final size.
  last_index_ = static_cast<std::ptrdiff_t>(commands_.size()) - 1;
  Notify(Can_undo);
  Notify(Dont_can_redo);
}

void CommandQueue::Undo() {
  if (last_index_ < 0) return;
  commands_[static_cast<std::size_t>(last_index_)]->Undo();
  --last_index_;
  Notify(last_index_ >= 0 ? Can_undo : Dont_can_undo);
  if (!commands_.empty()) Notify(Can_redo);
}

void CommandQueue::Redo() {
  if (!Is_redo_possible()) return;
  ++last_index_;
  commands_[static_cast<std::size_t>(last_index_)]->Redo();
  Notify(Is_redo_possible() ? Can_redo : Dont_can_redo);
  if (!commands_.empty()) Notify(Can_undo);
}

void CommandQueue::Remove(const Command* command) {
  const auto it = std::find_if(commands_.begin(), commands_.end(),
                               [&](const auto& listed) { return listed.get() == command; });
  if (it == commands_.end()) return;
  // Removing at or before the index shifts the command in effect: with the index at 2, removing 1
  // makes it 1, while removing 3 leaves it.
  if (it - commands_.begin() <= last_index_) --last_index_;
  commands_.erase(it);
}

void CommandQueue::RemoveCommandsOf(const ChangingElement* element) {
  // Walking backwards keeps the positions still to be visited valid while Remove erases.
  for (std::size_t i = commands_.size(); i-- > 0;) {
    if (&commands_[i]->Controlled_element() == element) Remove(commands_[i].get());
  }
}

CommandQueue& VelmoraModuleCommands::CreateCommandsQueue(std::string queue_name, int buffer_size) {
  command_queues_.push_back(std::make_unique<CommandQueue>(
      std::move(queue_name), buffer_size != 0 ? buffer_size : default_buffer_size_));
  return *command_queues_.back();
}

void VelmoraModuleCommands::DestroyCommandsQueue(CommandQueue* queue) {
  if (!queue) return;
  // The queue is used before it is looked up, so the pointer must refer to a live queue.
  queue->ClearNotifications();
  const auto it = std::find_if(command_queues_.begin(), command_queues_.end(),
                               [&](const auto& listed) { return listed.get() == queue; });
  if (it != command_queues_.end()) command_queues_.erase(it);
}

}  // namespace orvant::velmora::modules::commands
