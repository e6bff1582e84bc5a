#pragma once

// Keyframe curves: float values over time (seconds, or any parameter the caller
// chooses), cubic Hermite between keys, clamped to the first and last value
// outside the key range. An infinite tangent on either side of a segment holds
// the segment's first value (a step).

#include <cstddef>
#include <vector>

namespace velmora::engine {

struct Keyframe {
  float time = 0.0f;
  float value = 0.0f;
  float in_tangent = 0.0f;   // slope (value per time unit) arriving at the key
  float out_tangent = 0.0f;  // slope leaving the key
};

class Curve {
 public:
  Curve() = default;
  // Keys in any order; they are sorted by time.
  explicit Curve(std::vector<Keyframe> keys);

  // `value` everywhere (keys at t0 and t1).
  static Curve Constant(float t0, float t1, float value);
  // Straight line from (t0, v0) to (t1, v1).
  static Curve Linear(float t0, float v0, float t1, float v1);
  // Smooth start and stop (zero tangents) from (t0, v0) to (t1, v1).
  static Curve EaseInOut(float t0, float v0, float t1, float v1);

  // Inserted in time order; a key at the time of an existing one replaces it.
  void AddKey(Keyframe key);
  // 0 for a curve without keys.
  float Evaluate(float time) const;

  const std::vector<Keyframe>& Keys() const { return keys_; }
  std::size_t Key_count() const { return keys_.size(); }
  bool Empty() const { return keys_.empty(); }
  // 0 without keys.
  float First_key_time() const { return keys_.empty() ? 0.0f : keys_.front().time; }
  float Last_key_time() const { return keys_.empty() ? 0.0f : keys_.back().time; }

 private:
  std::vector<Keyframe> keys_;
};

}  // namespace velmora::engine
