#pragma once

// AnimationClip: keyframed local poses of a skeleton's joints over `duration`
// seconds, plus named float curves and named events on the same time line.
// Plain data: content fills it, Validate() checks it once when it is loaded, and
// the sampling jobs read it without further checks.
//
// Track i animates skeleton joint i; a clip may have fewer tracks than the
// skeleton has joints, and an empty key list leaves that channel at the rest pose.
// Keys interpolate linearly (rotations along the shorter arc); before the first
// key the first value holds, after the last key the last value holds.
//
// A clip of duration 0 is valid: it is a single pose, sampled at any time.

#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/math.h"

namespace velmora::engine::animation {

struct Vec3Key {
  float time = 0.0f;  // seconds from the clip start
  Vec3 value{0.0f};
};

struct QuatKey {
  float time = 0.0f;
  Quat value = IdentityQuat();
};

struct FloatKey {
  float time = 0.0f;
  float value = 0.0f;
};

struct JointTrack {
  std::vector<Vec3Key> translations;
  std::vector<QuatKey> rotations;
  std::vector<Vec3Key> scales;
};

struct FloatCurve {
  std::string name;
  std::vector<FloatKey> keys;
};

struct AnimationEvent {
  float time = 0.0f;  // seconds from the clip start, within [0, duration]
  std::string name;
};

struct AnimationClip {
  std::string name;
  float duration = 0.0f;  // seconds, >= 0
  std::vector<JointTrack> tracks;
  std::vector<FloatCurve> curves;
  std::vector<AnimationEvent> events;  // sorted by time

  // True when the clip can be sampled: a finite duration >= 0, every key time
  // finite and within [0, duration], keys of each channel in increasing time
  // order (equal times allowed, giving a step), events sorted by time and within
  // [0, duration]. Otherwise false with a fixed text in `error` naming the fault.
  bool Validate(std::string* error = nullptr) const;

  // Index of the curve called `name`, or -1. Resolve once, then use CurveValue.
  int FindCurve(std::string_view name) const;
  // Value of curve `curve` at `time` seconds (clamped to the clip); 0 for a curve
  // without keys.
  float CurveValue(int curve, float time) const;
};

// Interpolated values of key lists at `time` seconds. A time before the first key
// takes the first value, after the last key the last value. Empty lists are a
// contract violation: callers fall back to the rest pose first.
Vec3 SampleKeys(std::span<const Vec3Key> keys, float time);
Quat SampleKeys(std::span<const QuatKey> keys, float time);
float SampleKeys(std::span<const FloatKey> keys, float time);

}  // namespace velmora::engine::animation
