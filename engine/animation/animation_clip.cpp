/*
 * Checks clips and evaluates their key lists at a given time. Validate establishes the sorted,
 * in-range key times that the binary search in FindSegment depends on. Sample first settles single
 * keys and times at or beyond either end, so the search is left with a time strictly between the
 * first and last key. The SampleKeys overloads differ in how they blend two values, and CurveValue
 * builds on the float one.
 */
#include "engine/animation/animation_clip.h"

#include <algorithm>
#include <cmath>

#include "engine/animation/joint_pose.h"
#include "engine/core/check.h"

namespace velmora::engine::animation {

namespace {

template <class Key>
bool KeysValid(std::span<const Key> keys, float duration) {
  float previous = 0.0f;
  for (const Key& key : keys) {
    // The finiteness test is needed for NaN, which compares false with everything and would slip
    // through the range and order tests.
    if (!std::isfinite(key.time) || key.time < 0.0f || key.time > duration) return false;
    if (key.time < previous) return false;
    previous = key.time;
  }
  return true;
}

// Index i of the segment [keys[i], keys[i + 1]] holding `time` and the fraction
// within it; `keys` has at least two entries and time lies strictly inside.
template <class Key>
std::size_t FindSegment(std::span<const Key> keys, float time, float* fraction) {
  // First key strictly after `time`; the segment starts one before it.
  const auto after = std::upper_bound(keys.begin(), keys.end(), time,
                                      [](float t, const Key& key) { return t < key.time; });
  const std::size_t next = static_cast<std::size_t>(after - keys.begin());
  // With keys at 0, 1, 1 and 2 and time 1, the search lands on index 3, so the segment runs from
  // index 2 to 3 with fraction 0: at a step inside the list the later of the equal keys wins.
  const std::size_t index = next - 1;
  const float span = keys[next].time - keys[index].time;
  *fraction = span > 0.0f ? (time - keys[index].time) / span : 1.0f;
  return index;
}

template <class Key, class Lerp>
decltype(Key::value) Sample(std::span<const Key> keys, float time, Lerp lerp) {
  VELMORA_CHECK_OR_RETURN(!keys.empty(), decltype(Key::value){});
  // The negated comparison makes a NaN time end here with the first value instead of reaching the
  // search.
  if (keys.size() == 1 || !(time > keys.front().time)) return keys.front().value;
  // Past this line some key lies after `time`, so FindSegment's `next` stays inside the list.
  if (time >= keys.back().time) return keys.back().value;
  float fraction = 0.0f;
  const std::size_t i = FindSegment(keys, time, &fraction);
  return lerp(keys[i].value, keys[i + 1].value, fraction);
}

}  // namespace

Vec3 SampleKeys(std::span<const Vec3Key> keys, float time) {
  return Sample(keys, time, [](Vec3 a, Vec3 b, float t) { return a + (b - a) * t; });
}

Quat SampleKeys(std::span<const QuatKey> keys, float time) {
  return Sample(keys, time, [](Quat a, Quat b, float t) { return InterpolateRotation(a, b, t); });
}

float SampleKeys(std::span<const FloatKey> keys, float time) {
  return Sample(keys, time, [](float a, float b, float t) { return a + (b - a) * t; });
}

bool AnimationClip::Validate(std::string* error) const {
  auto fail = [error](std::string text) {
    if (error) *error = std::move(text);
    return false;
  };
  if (!std::isfinite(duration) || duration < 0.0f) {
    return fail("Animation clip \"" + name + "\" has an invalid duration");
  }
  for (std::size_t i = 0; i < tracks.size(); ++i) {
    const JointTrack& track = tracks[i];
    // The key type is spelled out because a vector argument does not let the compiler deduce the
    // span's element type.
    if (!KeysValid<Vec3Key>(track.translations, duration) ||
        !KeysValid<QuatKey>(track.rotations, duration) ||
        !KeysValid<Vec3Key>(track.scales, duration)) {
      return fail("Animation clip \"" + name + "\" track " + std::to_string(i) +
                  " has keys out of order or outside the clip");
    }
  }
  for (const FloatCurve& curve : curves) {
    if (!KeysValid<FloatKey>(curve.keys, duration)) {
      return fail("Animation clip \"" + name + "\" curve \"" + curve.name +
                  "\" has keys out of order or outside the clip");
    }
  }
  // Starting at 0 lets the order test below reject negative event times as well.
  float previous = 0.0f;
  for (const AnimationEvent& event : events) {
    if (!std::isfinite(event.time) || event.time < previous || event.time > duration) {
      return fail("Animation clip \"" + name + "\" event \"" + event.name +
                  "\" is out of order or outside the clip");
    }
    previous = event.time;
  }
  return true;
}

int AnimationClip::FindCurve(std::string_view curve_name) const {
  for (std::size_t i = 0; i < curves.size(); ++i) {
    if (curves[i].name == curve_name) return static_cast<int>(i);
  }
  return -1;
}

float AnimationClip::CurveValue(int curve, float time) const {
  // The -1 that FindCurve gives for an unknown name fails this check and yields 0.
  VELMORA_CHECK_OR_RETURN(curve >= 0 && curve < static_cast<int>(curves.size()), 0.0f);
  const FloatCurve& c = curves[static_cast<std::size_t>(curve)];
  if (c.keys.empty()) return 0.0f;
  return SampleKeys(c.keys, std::clamp(time, 0.0f, duration));
}

}  // namespace velmora::engine::animation
