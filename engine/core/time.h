#pragma once

// Frame clock of a World. The host hands each frame its unscaled delta in
// seconds (wall clock, or the fixed step of --fixed-dt); scaled time is that
// delta times the time scale. Time scale 0 freezes scaled time: scaled waits and
// animators stop, unscaled waits go on (dialogs set it to 0).

#include <cstdint>

namespace velmora::engine {

class Time {
 public:
  // Seconds of scaled time this frame.
  float Delta_time() const { return delta_time_; }
  // Seconds of wall (or fixed-step) time this frame, unaffected by the time scale.
  float Unscaled_delta_time() const { return unscaled_delta_time_; }

  float Time_scale() const { return time_scale_; }
  // Negative scales are stored as 0.
  void Time_scale(float scale) { time_scale_ = scale < 0.0f ? 0.0f : scale; }

  // Number of the current frame: 0 before the first frame, 1 during the first;
  // between frames, the number of the last one.
  std::int64_t Frame_count() const { return frame_count_; }

  // Scaled seconds since the World started, up to and including this frame.
  double Time_since_start() const { return time_since_start_; }
  // Unscaled seconds since the World started, up to and including this frame.
  double Unscaled_time() const { return unscaled_time_; }

  // Frames per second the host should pace to; 0 means as fast as possible.
  // Stored only: the host reads it.
  int Target_frame_rate() const { return target_frame_rate_; }
  void Target_frame_rate(int fps) { target_frame_rate_ = fps < 0 ? 0 : fps; }

  // Starts a frame lasting `unscaled_dt` seconds (negative counts as 0). Called by World::Frame.
  void BeginFrame(float unscaled_dt);

 private:
  float delta_time_ = 0.0f;
  float unscaled_delta_time_ = 0.0f;
  float time_scale_ = 1.0f;
  std::int64_t frame_count_ = 0;
  double time_since_start_ = 0.0;
  double unscaled_time_ = 0.0;
  int target_frame_rate_ = 60;
};

}  // namespace velmora::engine
