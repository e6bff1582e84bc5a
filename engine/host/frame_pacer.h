#pragma once

// Frame timing of the hosts: the frame time handed to World::Frame and the wait
// that holds a window to its target frame rate.

#include <chrono>
#include <optional>

namespace velmora::engine::host {

class FramePacer {
 public:
  using Clock = std::chrono::steady_clock;

  // `fixed_dt` (seconds) replaces the wall clock entirely: every frame lasts
  // exactly that long and nothing sleeps.
  explicit FramePacer(std::optional<float> fixed_dt = std::nullopt) : fixed_dt_(fixed_dt) {}

  // Longest frame time handed out, in seconds: a stall (a debugger, a dragged
  // window) must not make the world jump.
  static constexpr float kMaxDelta = 0.25f;

  // Seconds since the previous call (the first call returns the target frame
  // time), clamped to kMaxDelta; `now` is the moment the frame starts.
  float NextDelta(Clock::time_point now);

  // How long to sleep after a frame that started at `frame_start` and ends at
  // `now` to keep `target_frame_rate` (frames a second; <= 0: no limit).
  Clock::duration WaitFor(Clock::time_point frame_start, Clock::time_point now,
                          float target_frame_rate) const;

  bool Fixed() const { return fixed_dt_.has_value(); }

 private:
  std::optional<float> fixed_dt_;
  std::optional<Clock::time_point> last_;
};

}  // namespace velmora::engine::host
