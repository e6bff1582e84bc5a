/*
 * Advances the clock by one frame; a 0.1 s delta at scale 0.5 adds 0.05 s scaled.
 */
#include "engine/core/time.h"

namespace velmora::engine {

void Time::BeginFrame(float unscaled_dt) {
  if (!(unscaled_dt > 0.0f)) unscaled_dt = 0.0f;  // also catches NaN
  ++frame_count_;
  unscaled_delta_time_ = unscaled_dt;
  delta_time_ = unscaled_dt * time_scale_;
  unscaled_time_ += unscaled_dt;
  time_since_start_ += delta_time_;
}

}  // namespace velmora::engine
