/*
 * Runs tasks as stacks of coroutine frames held in a shared TaskState. Starting a task resumes its
 * outermost frame until something suspends. A Wait then records its condition in the state, and
 * the scheduler's two resume passes test it in later passes and continue the innermost frame.
 * Awaiting another Task pushes its frame on the same stack, and its end returns control to the
 * parent. Ending a task destroys the frames from the innermost outwards.
 */
#include "engine/core/task.h"

#include <exception>

#include "engine/core/check.h"
#include "engine/core/component.h"
#include "engine/core/diagnostics.h"
#include "engine/core/task_scheduler.h"
#include "engine/core/world.h"

namespace velmora::engine {

void Task::promise_type::unhandled_exception() noexcept {
  Log(Severity::Error, "An exception escaped a task");
  std::terminate();
}

Task& Task::operator=(Task&& other) noexcept {
  if (this != &other) {
    if (handle_) handle_.destroy();
    handle_ = other.Release();
  }
  return *this;
}

Task::~Task() {
  if (handle_) handle_.destroy();
}

Task::Awaiter::~Awaiter() {
  // After a transfer the task's frame stack owns the child, so destroying it here as well would
  // free it twice.
  if (child_ && !transferred_) child_.destroy();
}

std::coroutine_handle<> Task::Awaiter::await_suspend(Handle parent) noexcept {
  detail::TaskState* root = parent.promise().root;
  // A parent outside any scheduler is never resumed; the child stays with the awaiter.
  VELMORA_CHECK_OR_RETURN(root != nullptr, std::noop_coroutine());
  child_.promise().root = root;
  // When the child ends, its final awaiter jumps to this continuation, so the parent goes on
  // within the same Resume call.
  child_.promise().continuation = parent;
  root->frames.push_back(child_);
  transferred_ = true;
  return child_;
}

void Task::Awaiter::await_resume() noexcept {
  if (!transferred_) return;
  // The child sits at its final suspend point, innermost on the stack.
  detail::TaskState* root = child_.promise().root;
  VELMORA_CHECK_OR_RETURN(!root->frames.empty() && root->frames.back() == child_);
  // Popped before it is destroyed, so DestroyFrames can no longer reach the dead handle and the
  // parent is innermost again.
  root->frames.pop_back();
  child_.destroy();
  child_ = nullptr;
}

bool Wait::await_ready() const {
  switch (kind_) {
    case Kind::Frames:
      return count_ <= 0;
    case Kind::Until:
      // An empty predicate counts as satisfied for both Until and While, so the task goes on
      // without suspending.
      return !predicate_ || predicate_();
    case Kind::While:
      return !predicate_ || !predicate_();
    default:
      return false;
  }
}

void Wait::await_suspend(Task::Handle h) {
  detail::TaskState* state = h.promise().root;
  VELMORA_CHECK_OR_RETURN(state != nullptr);  // stays suspended: nothing would resume it
  World& world = *state->world;
  const engine::Time& time = world.Time();
  state->kind = kind_;
  // Ready refuses to resume while the frame number still equals this one, whatever the condition
  // says.
  state->wait_frame = time.Frame_count();
  state->predicate = std::move(predicate_);
  switch (kind_) {
    case Kind::Frames:
      // Frames(3) awaited in frame 10 gives target 13.
      state->target_frame = time.Frame_count() + count_;
      break;
    case Kind::Seconds:
      // Seconds(0.5) awaited at 2.0 sets 2.5, and the task resumes in the first later frame whose
      // clock has reached that.
      state->deadline = time.Time_since_start() + seconds_;
      break;
    case Kind::Unscaled_seconds:
      state->deadline = time.Unscaled_time() + seconds_;
      break;
    case Kind::End_of_frame:
      // Awaited in frame 7 before the end-of-frame point, the target is 7; after it, 8.
      state->target_frame =
          world.Before_end_of_frame() ? time.Frame_count() : time.Frame_count() + 1;
      break;
    case Kind::Until:
    case Kind::While:
      break;
  }
}

bool TaskHandle::Is_running() const {
  auto state = state_.lock();
  return state && !state->finished;
}

void TaskHandle::Stop() {
  if (auto state = state_.lock()) state->world->Tasks().Stop(*state);
}

void detail::TaskState::DestroyFrames() {
  // Innermost first, so each frame outlives the frames it awaits.
  while (!frames.empty()) {
    std::coroutine_handle<> h = frames.back();
    frames.pop_back();
    h.destroy();
  }
}

TaskScheduler::~TaskScheduler() {
  // Frames may touch their owners while destructing; the World ends tasks with
  // their components before this point, so normally nothing is left.
  for (auto& state : tasks_) {
    state->finished = true;
    state->DestroyFrames();
  }
}

TaskHandle TaskScheduler::Start(Component& owner, Task task) {
  Task::Handle h = task.Release();
  if (!h) return {};
  if (!owner.Can_run_tasks()) {
    // Release gave up ownership, so the coroutine that never started must be destroyed by hand.
    h.destroy();
    Log(Severity::Warning, "Task not started: its component is inactive, disabled or destroyed");
    return {};
  }
  auto state = std::make_shared<detail::TaskState>();
  state->world = &world_;
  state->owner = &owner;
  // Set before the first resume, because waits and nested tasks find the scheduler's state through
  // root.
  h.promise().root = state.get();
  state->frames.push_back(h);
  tasks_.push_back(state);
  Resume(*state);
  return TaskHandle(state);
}

void TaskScheduler::Stop(detail::TaskState& state) {
  if (state.finished) return;
  // A coroutine cannot be destroyed while it executes. The request is left for Resume, which acts
  // on it once control comes back.
  if (state.running) {
    state.stop_requested = true;  // ends when it suspends
    return;
  }
  // Set before the frames go, so a destructor that stops this same task returns at once.
  state.finished = true;
  state.predicate = nullptr;
  state.DestroyFrames();
}

void TaskScheduler::StopAll(const Component& owner) {
  // Indexing: destroying a frame may start or stop other tasks.
  for (std::size_t i = 0; i < tasks_.size(); ++i) {
    // The copied pointer keeps the state alive even if the vector reallocates during Stop.
    std::shared_ptr<detail::TaskState> state = tasks_[i];
    if (state->owner == &owner) Stop(*state);
  }
}

bool TaskScheduler::Ready(detail::TaskState& state) const {
  const engine::Time& time = world_.Time();
  if (time.Frame_count() <= state.wait_frame) return false;
  switch (state.kind) {
    case Wait::Kind::Frames:
      return time.Frame_count() >= state.target_frame;
    case Wait::Kind::Seconds:
      return time.Time_since_start() >= state.deadline;
    case Wait::Kind::Unscaled_seconds:
      return time.Unscaled_time() >= state.deadline;
    case Wait::Kind::Until:
      return !state.predicate || state.predicate();
    case Wait::Kind::While:
      return !state.predicate || !state.predicate();
    case Wait::Kind::End_of_frame:
      return false;
  }
  return false;
}

void TaskScheduler::Resume(detail::TaskState& state) {
  state.predicate = nullptr;
  state.running = true;
  state.frames.back().resume();
  state.running = false;
  // The front frame is done only when the whole task has returned, since a finished child hands
  // control to its parent. A stop request also discards a wait that was just entered.
  if (state.stop_requested || state.frames.front().done()) {
    state.finished = true;
    state.predicate = nullptr;
    state.DestroyFrames();
  }
}

void TaskScheduler::ResumeFrameWaits() {
  // Entries are removed only by Compact, after the loop, so indices below count stay valid while
  // resumed tasks start or stop others.
  const std::size_t count = tasks_.size();  // tasks started meanwhile wait for a later frame
  for (std::size_t i = 0; i < count; ++i) {
    std::shared_ptr<detail::TaskState> state = tasks_[i];
    if (state->finished || state->kind == Wait::Kind::End_of_frame) continue;
    if (Ready(*state)) Resume(*state);
  }
  Compact();
}

void TaskScheduler::ResumeEndOfFrameWaits() {
  const std::int64_t frame = world_.Time().Frame_count();
  const std::size_t count = tasks_.size();
  for (std::size_t i = 0; i < count; ++i) {
    std::shared_ptr<detail::TaskState> state = tasks_[i];
    if (state->finished || state->kind != Wait::Kind::End_of_frame) continue;
    // Each index is visited once per pass, so a task that awaits EndOfFrame again here is not
    // resumed twice.
    if (state->target_frame <= frame) Resume(*state);
  }
  Compact();
}

void TaskScheduler::Compact() {
  std::erase_if(tasks_, [](const std::shared_ptr<detail::TaskState>& s) { return s->finished; });
}

std::size_t TaskScheduler::Running_count() const {
  std::size_t n = 0;
  // Finished tasks can stay in the list until the next Compact, so they are skipped.
  for (const auto& s : tasks_) n += s->finished ? 0 : 1;
  return n;
}

}  // namespace velmora::engine
