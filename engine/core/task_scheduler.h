#pragma once

// Runs the tasks of one World: starts them, resumes them at the task-resumption
// and end-of-frame points of the frame loop, and ends them with their owners.

#include <coroutine>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "engine/core/task.h"

namespace velmora::engine {

namespace detail {
struct TaskState {
  World* world = nullptr;
  Component* owner = nullptr;
  // Coroutine frames, outermost first; the innermost (back) is the one suspended.
  std::vector<std::coroutine_handle<>> frames;

  Wait::Kind kind = Wait::Kind::Frames;
  std::int64_t wait_frame = 0;    // frame in which the wait was entered
  std::int64_t target_frame = 0;  // Frames / End_of_frame: first frame that may resume
  double deadline = 0.0;          // Seconds / Unscaled_seconds
  std::function<bool()> predicate;

  bool running = false;
  bool stop_requested = false;
  bool finished = false;

  void DestroyFrames();
  ~TaskState() { DestroyFrames(); }
};
}  // namespace detail

class TaskScheduler {
 public:
  explicit TaskScheduler(World& world) : world_(world) {}
  ~TaskScheduler();
  TaskScheduler(const TaskScheduler&) = delete;
  TaskScheduler& operator=(const TaskScheduler&) = delete;

  // Runs `task` up to its first wait. A component that is not active and enabled
  // cannot own tasks: the task is dropped with a warning and the handle reads not running.
  TaskHandle Start(Component& owner, Task task);

  // Ends every task owned by `owner`.
  void StopAll(const Component& owner);
  void Stop(detail::TaskState& state);

  // Resumes the tasks whose wait (other than end-of-frame) is over.
  void ResumeFrameWaits();
  // Resumes the tasks waiting for the end of the current frame.
  void ResumeEndOfFrameWaits();

  std::size_t Running_count() const;

 private:
  bool Ready(detail::TaskState& state) const;
  void Resume(detail::TaskState& state);
  void Compact();

  World& world_;
  std::vector<std::shared_ptr<detail::TaskState>> tasks_;
};

}  // namespace velmora::engine
