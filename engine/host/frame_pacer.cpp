/*
 * Measures the time between frame starts and works out the sleep left in a frame, unless a fixed
 * step bypasses the clock.
 */
#include "engine/host/frame_pacer.h"

#include <algorithm>

namespace velmora::engine::host {
namespace {
constexpr float kFirstFrameDelta = 1.0f / 60.0f;
}

float FramePacer::NextDelta(Clock::time_point now) {
  if (fixed_dt_) return *fixed_dt_;
  if (!last_) {
    last_ = now;
    return kFirstFrameDelta;
  }
  const float seconds = std::chrono::duration<float>(now - *last_).count();
  last_ = now;
  // A 400 ms stall yields 0.25 s; the excess is dropped, not carried into the next frame.
  return std::clamp(seconds, 0.0f, kMaxDelta);
}

FramePacer::Clock::duration FramePacer::WaitFor(Clock::time_point frame_start,
                                                Clock::time_point now,
                                                float target_frame_rate) const {
  if (fixed_dt_ || target_frame_rate <= 0.0f) return Clock::duration::zero();
  // At 50 frames a second the period is 20 ms, so 15 ms spent leaves 5.
  const auto period = std::chrono::duration_cast<Clock::duration>(
      std::chrono::duration<double>(1.0 / static_cast<double>(target_frame_rate)));
  const auto spent = now - frame_start;
  return spent >= period ? Clock::duration::zero() : period - spent;
}

}  // namespace velmora::engine::host
