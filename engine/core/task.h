#pragma once

// Tasks: C++20 coroutines owned by a component and resumed by its World.
//
//   Task Blink() {
//     while (true) { Object().SetActive(!Object().Active_self()); co_await Seconds(0.5); }
//   }
//   ... StartTask(Blink());
//
// Starting a task runs it at once up to its first wait. Waits resume at the
// task-resumption point of a later frame (never the frame they were entered in),
// except EndOfFrame, which resumes at the end-of-frame point. `co_await Sub()` on
// another Task runs Sub as part of this task and continues when it ends.
//
// A task ends when it returns, when it is stopped, or when its owner component is
// disabled, deactivated (its object or an ancestor) or destroyed: its coroutine
// frame is destroyed and its locals destructed. Stopped tasks never restart; a
// component that wants work again after re-enabling starts a new task in OnEnabled.
//
// Coroutine lambdas must not capture: their captures die with the lambda object.
// Use member functions (capturing `this` is safe, the task dies with its owner) or
// free functions taking parameters by value.

#include <coroutine>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace velmora::engine {

class World;
class Component;
class TaskScheduler;

namespace detail {
struct TaskState;
}

class Task {
 public:
  struct promise_type;
  using Handle = std::coroutine_handle<promise_type>;

  struct promise_type {
    detail::TaskState* root = nullptr;  // set when the task starts or is awaited
    std::coroutine_handle<> continuation;

    Task get_return_object() noexcept { return Task(Handle::from_promise(*this)); }
    std::suspend_always initial_suspend() noexcept { return {}; }
    struct FinalAwaiter {
      bool await_ready() noexcept { return false; }
      std::coroutine_handle<> await_suspend(Handle h) noexcept {
        if (h.promise().continuation) return h.promise().continuation;
        return std::noop_coroutine();
      }
      void await_resume() noexcept {}
    };
    FinalAwaiter final_suspend() noexcept { return {}; }
    void return_void() noexcept {}
    // Engine code does not throw; an exception escaping a task is a programmer error.
    void unhandled_exception() noexcept;
  };

  Task() = default;
  Task(Task&& other) noexcept : handle_(other.Release()) {}
  Task& operator=(Task&& other) noexcept;
  Task(const Task&) = delete;
  Task& operator=(const Task&) = delete;
  ~Task();

  bool Valid() const { return static_cast<bool>(handle_); }
  // Gives up ownership of the (not yet started) coroutine.
  Handle Release() noexcept {
    Handle h = handle_;
    handle_ = nullptr;
    return h;
  }

  // Awaiting a task runs it inside the awaiting one.
  class Awaiter {
   public:
    explicit Awaiter(Handle child) : child_(child) {}
    Awaiter(Awaiter&& other) noexcept : child_(other.child_), transferred_(other.transferred_) {
      other.child_ = nullptr;
    }
    Awaiter(const Awaiter&) = delete;
    Awaiter& operator=(const Awaiter&) = delete;
    Awaiter& operator=(Awaiter&&) = delete;
    ~Awaiter();
    bool await_ready() const noexcept { return !child_; }
    std::coroutine_handle<> await_suspend(Handle parent) noexcept;
    void await_resume() noexcept;

   private:
    Handle child_;
    bool transferred_ = false;  // the child's frame now belongs to the running task
  };
  Awaiter operator co_await() && noexcept { return Awaiter(Release()); }

 private:
  explicit Task(Handle h) : handle_(h) {}
  Handle handle_;
};

// A wait: `co_await` one of the factories below inside a Task.
class Wait {
 public:
  enum class Kind : std::uint8_t {
    Frames,            // resume `count` frames later
    Seconds,           // scaled seconds
    Unscaled_seconds,  // unscaled seconds
    Until,             // until the predicate holds
    While,             // while the predicate holds
    End_of_frame,      // at the end-of-frame point
  };

  Wait(Kind kind, std::int64_t count, double seconds, std::function<bool()> predicate)
      : kind_(kind), count_(count), seconds_(seconds), predicate_(std::move(predicate)) {}

  // Frames(n <= 0) does not wait; Until/While do not wait when already satisfied;
  // every other wait suspends at least until the next frame.
  bool await_ready() const;
  void await_suspend(Task::Handle h);
  void await_resume() const noexcept {}

 private:
  Kind kind_;
  std::int64_t count_;
  double seconds_;
  std::function<bool()> predicate_;
};

inline Wait NextFrame() { return Wait(Wait::Kind::Frames, 1, 0.0, nullptr); }
inline Wait Frames(std::int64_t count) { return Wait(Wait::Kind::Frames, count, 0.0, nullptr); }
// Scaled seconds: stops while the time scale is 0.
inline Wait Seconds(double seconds) { return Wait(Wait::Kind::Seconds, 0, seconds, nullptr); }
// Unscaled seconds: runs on while the time scale is 0 (dialogs, UI).
inline Wait UnscaledSeconds(double seconds) {
  return Wait(Wait::Kind::Unscaled_seconds, 0, seconds, nullptr);
}
// The predicate is evaluated when awaited and at each task-resumption point.
// GCC 12 destroys a temporary lambda with non-trivial captures (a string, a
// shared pointer) twice when it is built inside the co_await expression itself.
// Build the wait in a named local first:
//   auto answered = Until([dialog] { return dialog->Answered(); });
//   co_await std::move(answered);
inline Wait Until(std::function<bool()> predicate) {
  return Wait(Wait::Kind::Until, 0, 0.0, std::move(predicate));
}
inline Wait While(std::function<bool()> predicate) {
  return Wait(Wait::Kind::While, 0, 0.0, std::move(predicate));
}
// Awaited before this frame's end-of-frame point: resumes there; otherwise at the next frame's.
inline Wait EndOfFrame() { return Wait(Wait::Kind::End_of_frame, 0, 0.0, nullptr); }

// Handle of a started task. Copyable; does not keep the task alive.
class TaskHandle {
 public:
  TaskHandle() = default;
  bool Is_running() const;
  // Ends the task (frame destroyed, locals destructed). A task that stops itself
  // ends when it next suspends. No effect on a finished task.
  void Stop();

 private:
  friend class TaskScheduler;
  explicit TaskHandle(std::weak_ptr<detail::TaskState> state) : state_(std::move(state)) {}
  std::weak_ptr<detail::TaskState> state_;
};

}  // namespace velmora::engine
