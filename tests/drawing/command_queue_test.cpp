/*
 * Drives a command queue with a minimal element and checks how undo and redo move through the
 * recorded commands. Each command holds a snapshot of the element's state before and after a
 * change; undo applies the first and redo the second. The tests also cover the history's size
 * limit, removing one element's commands, the independence of snapshots, and the module that
 * creates and destroys queues.
 */
#include "drawing/command_queue.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace orvant::velmora::modules::commands {
namespace {

// An element whose whole visible condition is its position's x.
class Counter : public ChangingElement {
 public:
  const ChangingState& State() const override { return state; }
  ChangingState& State() override { return state; }
  std::string_view Element_name() const override { return "Element 0 (Counter)"; }
  // How undo and redo reach the element: the snapshot's values are taken over first, then the base
  // class finishes with the requested process.
  void InitializeElement(const ChangingState& new_state, ChangingProcess final_process) override {
    state.GetValuesFrom(new_state);
    ChangingElement::InitializeElement(new_state, final_process);
  }
  // The base class switches the object off; the state is marked as well, so that a copy taken
  // afterwards records the element as deleted.
  void Delete() override {
    ChangingElement::Delete();
    state.activity = false;
    state.process = ChangingProcess::Deleted;
  }
  void Restore() override {
    ChangingElement::Restore();
    state.activity = true;
    state.process = ChangingProcess::Default;
  }
  // Sets x and records the change.
  void Change(CommandQueue& queue, float x, ChangingProcess process = ChangingProcess::Geometry) {
    auto before = state.CreateCopy();
    state.position.x = x;
    auto after = state.CreateCopy();
    // Only the snapshot carries the process; the live state keeps its own. The command's name is
    // built from it, as in "Process: Geometry".
    after->process = process;
    queue.AddCommand(*this, std::move(before), std::move(after));
  }
  ChangingState state;
};

// Logs the queue's callbacks as letters: U or u for undo possible or not, R or r for redo. The
// callbacks capture this, so the object must stay in place as long as the queue may call them.
struct Notifications {
  explicit Notifications(CommandQueue& queue) {
    queue.Can_undo = [this] { log += "U"; };
    queue.Dont_can_undo = [this] { log += "u"; };
    queue.Can_redo = [this] { log += "R"; };
    queue.Dont_can_redo = [this] { log += "r"; };
  }
  std::string log;
};

TEST(CommandQueue, UndoAndRedoWalkThePointerWithTheirNotifications) {
  CommandQueue queue("Command Queue Drawing");
  Counter counter;
  Notifications notified(queue);
  counter.Change(queue, 1.0f);
  counter.Change(queue, 2.0f);
  EXPECT_EQ(notified.log, "UrUr");
  EXPECT_EQ(queue.Commands()[0]->Name(), "Command Element 0 (Counter); Process: Geometry");

  notified.log.clear();
  queue.Undo();
  EXPECT_EQ(counter.state.position.x, 1.0f);
  queue.Undo();
  EXPECT_EQ(counter.state.position.x, 0.0f);
  queue.Undo();  // nothing in effect: no change, no notification
  // The first undo leaves one command in effect, so both directions are open (UR); the second
  // leaves none (uR). The third adds nothing.
  EXPECT_EQ(notified.log, "URuR");
  EXPECT_FALSE(queue.Is_undo_possible());
  EXPECT_EQ(queue.Last_command(), nullptr);

  notified.log.clear();
  queue.Redo();
  EXPECT_EQ(counter.state.position.x, 1.0f);
  queue.Redo();
  EXPECT_EQ(counter.state.position.x, 2.0f);
  queue.Redo();  // nothing to redo
  // Redo reports its own direction first: RU while one command is still undone, then rU at the
  // end.
  EXPECT_EQ(notified.log, "RUrU");
  EXPECT_EQ(queue.Last_command(), queue.Commands()[1].get());
}

TEST(CommandQueue, ANewCommandDropsTheUndoneOnes) {
  CommandQueue queue("q");
  Counter counter;
  counter.Change(queue, 1.0f);
  counter.Change(queue, 2.0f);
  counter.Change(queue, 3.0f);
  queue.Undo();
  queue.Undo();
  counter.Change(queue, 10.0f);
  // Two undos go back to x = 1, so the commands to 2 and 3 are dropped; what remains is 0 to 1 and
  // 1 to 10.
  ASSERT_EQ(queue.Commands().size(), 2u);
  EXPECT_FALSE(queue.Is_redo_possible());
  queue.Redo();
  EXPECT_EQ(counter.state.position.x, 10.0f);
  queue.Undo();
  EXPECT_EQ(counter.state.position.x, 1.0f);
  queue.Undo();
  EXPECT_EQ(counter.state.position.x, 0.0f);
}

TEST(CommandQueue, UndoingACreationDeletesAndRedoingADeletionHidesAgain) {
  CommandQueue queue("q");
  Counter counter;
  auto created = counter.state.CreateCopy();
  // Marking the earlier snapshot as Created is what makes undo delete the element instead of
  // setting its old values.
  created->process = ChangingProcess::Created;
  counter.state.position.x = 5.0f;
  queue.AddCommand(counter, std::move(created), counter.state.CreateCopy());
  queue.Undo();
  EXPECT_FALSE(counter.Object_active());
  EXPECT_EQ(counter.state.process, ChangingProcess::Deleted);
  queue.Redo();
  EXPECT_TRUE(counter.Object_active());
  EXPECT_EQ(counter.state.position.x, 5.0f);

  // Taken before Delete, so that undo has an active state to return to.
  auto before = counter.state.CreateCopy();
  counter.Delete();
  queue.AddCommand(counter, std::move(before), counter.state.CreateCopy());
  queue.Undo();
  EXPECT_TRUE(counter.Object_active());
  EXPECT_TRUE(counter.state.activity);
  queue.Redo();
  EXPECT_FALSE(counter.Object_active());
  EXPECT_FALSE(counter.state.activity);
}

TEST(CommandQueue, KeepsAtMostItsBufferAndRemovesAnElementsCommands) {
  CommandQueue queue("q", 3);
  Counter a;
  Counter b;
  for (int i = 1; i <= 5; ++i) a.Change(queue, static_cast<float>(i));
  ASSERT_EQ(queue.Commands().size(), 3u);
  // The queue is full with a's changes to 3, 4 and 5, so this one pushes out the oldest and leaves
  // two of a's and one of b's.
  b.Change(queue, 7.0f);
  queue.RemoveCommandsOf(&a);
  ASSERT_EQ(queue.Commands().size(), 1u);
  EXPECT_EQ(queue.Last_command(), queue.Commands()[0].get());
  queue.Undo();
  EXPECT_EQ(b.state.position.x, 0.0f);
  // Removing commands does not roll the element back: a keeps its last value.
  EXPECT_EQ(a.state.position.x, 5.0f);
  queue.Remove(nullptr);  // not listed: nothing happens
  EXPECT_EQ(queue.Commands().size(), 1u);
}

TEST(CommandQueue, SnapshotsShareNothingWithTheLiveState) {
  struct Listed : ChangingState {
    void GetValuesFrom(const ChangingState& source) override {
      ChangingState::GetValuesFrom(source);
      // A source of the plain base type has no flags, so the cast gives null and the present flags
      // stay.
      if (const auto* listed = dynamic_cast<const Listed*>(&source)) flags = listed->flags;
    }
    // Lets CreateCopy produce the derived type; with a base object the reference cast below would
    // throw std::bad_cast.
    std::unique_ptr<ChangingState> CreateEmpty() const override {
      return std::make_unique<Listed>();
    }
    std::vector<bool> flags;
  } live;
  live.flags = {true, true};
  live.virtual_scale = 3.0f;
  const std::unique_ptr<ChangingState> copy = live.CreateCopy();
  live.flags[0] = false;
  const auto& snapshot = dynamic_cast<const Listed&>(*copy);
  EXPECT_EQ(snapshot.flags, (std::vector<bool>{true, true}));
  EXPECT_EQ(snapshot.virtual_scale, 3.0f);
}

TEST(VelmoraModuleCommands, CreatesQueuesWithTheDefaultSizeAndDestroysThem) {
  VelmoraModuleCommands module;
  // A size of 0 asks for the default of 100. The reference is still used after the second queue is
  // created, so adding queues must not move existing ones.
  CommandQueue& queue = module.CreateCommandsQueue("Command Queue Drawing", 0);
  EXPECT_EQ(queue.Buffer_size(), 100);
  EXPECT_EQ(queue.Name(), "Command Queue Drawing");
  EXPECT_EQ(module.CreateCommandsQueue("other", 7).Buffer_size(), 7);
  module.DestroyCommandsQueue(&queue);
  EXPECT_EQ(module.Queue_count(), 1u);
}

}  // namespace
}  // namespace orvant::velmora::modules::commands
