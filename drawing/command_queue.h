#pragma once

// The commands of one drawing mode in recording order, with the pointer to the
// last one whose change is in effect. Undo steps the pointer back, redo forward.
// Recording a new change drops the undone commands after the pointer: they
// belong to a branch of history the user left, and replaying them later would
// bring back states (an erased curve, say) that the new change never saw.

#include <cstddef>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "drawing/command.h"

namespace orvant::velmora::modules::commands {

class CommandQueue {
 public:
  static constexpr int kDefaultBufferSize = 100;

  explicit CommandQueue(std::string name, int buffer_size = kDefaultBufferSize);
  ~CommandQueue();
  CommandQueue(const CommandQueue&) = delete;
  CommandQueue& operator=(const CommandQueue&) = delete;

  const std::string& Name() const { return name_; }
  // The most commands kept; the oldest is dropped (its change stays, it can no
  // longer be undone) when a new one would pass it.
  int Buffer_size() const { return buffer_size_; }

  // The command is named "Command " + element name + "; Process: " + the final
  // snapshot's process. Notifies Can_undo, then Dont_can_redo.
  void AddCommand(ChangingElement& element, std::unique_ptr<ChangingState> initial_state,
                  std::unique_ptr<ChangingState> final_state);
  void Undo();
  void Redo();
  // Removes the command if it is listed.
  void Remove(const Command* command);
  // Removes every command of `element` (before the element is destroyed).
  void RemoveCommandsOf(const ChangingElement* element);

  const Command* Last_command() const;
  std::span<const std::unique_ptr<Command>> Commands() const { return commands_; }
  bool Is_undo_possible() const { return last_index_ >= 0; }
  bool Is_redo_possible() const {
    return last_index_ + 1 < static_cast<std::ptrdiff_t>(commands_.size());
  }

  // Notifications; each may be empty.
  std::function<void()> Can_undo;
  std::function<void()> Can_redo;
  std::function<void()> Dont_can_undo;
  std::function<void()> Dont_can_redo;
  void ClearNotifications();

 private:
  static void Notify(const std::function<void()>& notification) {
    if (notification) notification();
  }

  std::string name_;
  int buffer_size_;
  std::vector<std::unique_ptr<Command>> commands_;
  std::ptrdiff_t last_index_ = -1;  // into commands_; -1: no change in effect
};

// Creates and destroys the queues of the modules that record changes.
class VelmoraModuleCommands {
 public:
  int Default_buffer_size() const { return default_buffer_size_; }
  void Default_buffer_size(int size) { default_buffer_size_ = size; }

  // `buffer_size` 0 takes the default.
  CommandQueue& CreateCommandsQueue(std::string queue_name, int buffer_size);
  // Clears its notifications and destroys it with its commands, if it is listed.
  void DestroyCommandsQueue(CommandQueue* queue);
  std::size_t Queue_count() const { return command_queues_.size(); }

 private:
  int default_buffer_size_ = CommandQueue::kDefaultBufferSize;
  std::vector<std::unique_ptr<CommandQueue>> command_queues_;
};

}  // namespace orvant::velmora::modules::commands
