/*
 * Plays one clip at a time over normalized time, where 1 is one full pass. Each OnAnimate takes
 * the frame's scaled or unscaled delta; Advance then moves the time, applies the curves to their
 * targets and fires the events crossed. Play and Stop set the state directly and bump a serial, by
 * which event firing notices that a callback changed playback.
 */
#include "engine/core/state_animator.h"

#include <algorithm>
#include <cmath>

#include "engine/core/diagnostics.h"
#include "engine/core/scene_object.h"
#include "engine/core/world.h"

namespace velmora::engine {

AnimatorClip& AnimatorClip::AnimateFloat(std::function<void(float)> setter, Curve curve) {
  floats.push_back({std::move(setter), std::move(curve)});
  return *this;
}

// The setter keeps the raw pointer, so the float must outlive every use of the clip.
AnimatorClip& AnimatorClip::AnimateFloat(float* target, Curve curve) {
  return AnimateFloat([target](float v) { *target = v; }, std::move(curve));
}

AnimatorClip& AnimatorClip::AnimateActive(SceneObject* target, Curve curve) {
  actives.push_back({WeakRef<SceneObject>(target), std::move(curve)});
  return *this;
}

AnimatorClip& AnimatorClip::AddEvent(float normalized_time, std::function<void()> callback) {
  events.push_back({normalized_time, std::move(callback)});
  return *this;
}

int StateAnimator::AddState(AnimatorClip clip) {
  // Stable, so events at the same time fire in the order they were added.
  std::stable_sort(clip.events.begin(), clip.events.end(), [](const auto& a, const auto& b) {
    return a.normalized_time < b.normalized_time;
  });
  const int existing = StateIndex(clip.name);
  if (existing >= 0) {
    // Replacing in place keeps the index valid for current_ and for callers that stored it.
    states_[static_cast<std::size_t>(existing)] = std::move(clip);
    return existing;
  }
  states_.push_back(std::move(clip));
  return static_cast<int>(states_.size()) - 1;
}

int StateAnimator::StateIndex(std::string_view name) const {
  for (std::size_t i = 0; i < states_.size(); ++i) {
    if (states_[i].name == name) return static_cast<int>(i);
  }
  return -1;
}

bool StateAnimator::Play(std::string_view state, float normalized_time) {
  const int index = StateIndex(state);
  if (index < 0) {
    Log(Severity::Warning, "Animator state not found: " + std::string(state));
    return false;
  }
  return Play(index, normalized_time);
}

bool StateAnimator::Play(int state_index, float normalized_time) {
  if (state_index < 0 || static_cast<std::size_t>(state_index) >= states_.size()) {
    Log(Severity::Warning, "Animator state index out of range");
    return false;
  }
  const AnimatorClip& clip = states_[static_cast<std::size_t>(state_index)];
  if (!std::isfinite(normalized_time) || normalized_time < 0.0f) normalized_time = 0.0f;
  // A looping clip keeps its whole passes: 2.25 means a quarter into the third pass.
  if (!clip.loop) normalized_time = std::min(normalized_time, 1.0f);
  current_ = state_index;
  normalized_time_ = normalized_time;
  ++play_serial_;
  // Shows the pose at once but fires no events; one exactly at the start time fires on the next
  // step that advances.
  Apply(clip, normalized_time_);
  return true;
}

void StateAnimator::Stop() {
  current_ = -1;
  normalized_time_ = 0.0f;
  ++play_serial_;
}

const std::string& StateAnimator::Current_state() const {
  static const std::string none;
  return current_ < 0 ? none : states_[static_cast<std::size_t>(current_)].name;
}

bool StateAnimator::Is_playing() const {
  if (current_ < 0) return false;
  return states_[static_cast<std::size_t>(current_)].loop || normalized_time_ < 1.0f;
}

void StateAnimator::OnAnimate() {
  const engine::Time& time = World().Time();
  Advance(unscaled_time_ ? time.Unscaled_delta_time() : time.Delta_time());
}

void StateAnimator::Advance(float seconds) {
  if (current_ < 0) return;
  const int state = current_;
  const AnimatorClip& clip = states_[static_cast<std::size_t>(state)];
  const float from = normalized_time_;
  float to;
  if (clip.length <= 0.0f) {
    // Avoids dividing by zero: a clip that does not loop finishes at once, a looping one stands
    // still and fires nothing.
    to = clip.loop ? from : 1.0f;
  } else {
    to = from + std::max(seconds, 0.0f) * speed_ / clip.length;
  }
  if (!clip.loop) to = std::min(to, 1.0f);
  // Stored before the events fire, so that a Play or Stop from a callback is not overwritten.
  normalized_time_ = to;
  Apply(clip, to);
  FireEvents(state, from, to);
}

void StateAnimator::Apply(const AnimatorClip& clip, float normalized) const {
  float local = normalized;
  // For a 4 s looping clip, 2.25 samples the curves at 1 s, and exactly 1.0 samples the start
  // again.
  if (clip.loop) local = normalized - std::floor(normalized);
  const float seconds = local * std::max(clip.length, 0.0f);
  for (const auto& track : clip.floats) {
    if (track.setter) track.setter(track.curve.Evaluate(seconds));
  }
  for (const auto& track : clip.actives) {
    if (SceneObject* target = track.target.Get()) {
      target->SetActive(track.curve.Evaluate(seconds) >= 0.5f);
    }
  }
}

// The range includes from but not to, so an event on the border of two steps fires once: with
// steps 0.2 to 0.5 and 0.5 to 0.8, an event at 0.5 fires in the second.
void StateAnimator::FireEvents(int state, float from, float to) {
  if (!(to > from)) return;
  const std::uint64_t serial = play_serial_;
  const auto at = [this, state]() -> const AnimatorClip& {
    return states_[static_cast<std::size_t>(state)];  // re-read: callbacks may add states
  };
  if (!at().loop) {
    for (std::size_t i = 0; i < at().events.size(); ++i) {
      const float e = at().events[i].normalized_time;
      // Time stops at 1 here, so the half-open test alone would never reach an event at 1;
      // requiring from below 1 keeps it from firing again on later steps.
      const bool crossed = (from <= e && e < to) || (e == 1.0f && to == 1.0f && from < 1.0f);
      if (!crossed) continue;
      const std::function<void()> callback = at().events[i].callback;  // may replace the state
      if (callback) callback();
      if (play_serial_ != serial) return;
    }
    return;
  }
  // Looping: passes from floor(from) to floor(to), at most a bounded number per step.
  const float first_pass = std::floor(from);
  const float last_pass = std::min(std::floor(to), first_pass + 1000.0f);
  for (float pass = first_pass; pass <= last_pass; pass += 1.0f) {
    for (std::size_t i = 0; i < at().events.size(); ++i) {
      // Going from 0.9 to 1.2, pass 0 fires an event at 0.95 and pass 1 fires one at 0.1, placed
      // at 1.1.
      const float e = pass + at().events[i].normalized_time;
      if (!(from <= e && e < to)) continue;
      const std::function<void()> callback = at().events[i].callback;
      if (callback) callback();
      if (play_serial_ != serial) return;
    }
  }
}

}  // namespace velmora::engine
