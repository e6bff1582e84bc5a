#pragma once

// StateAnimator: named clips that drive float properties and objects' active
// flags through curves, with events at normalized times. One state plays at a
// time; the animator advances at the animation point of each frame (OnAnimate),
// by scaled time unless Unscaled_time(true) (UI animations that run while the
// game is paused).
//
// Times: a clip's curves are keyed in seconds from 0 to its length; playback
// position is normalized (0 = start, 1 = end of one pass). For a looping clip
// Normalized_time() keeps growing past 1 (its integer part counts passes); a
// clamped clip stops at 1 and holds its last pose.
//
// Events: an event at normalized time e fires in the step that moves playback
// from p to q when p <= e < q (for a looping clip, at e + n for every pass n).
// A clamped clip also fires events at exactly 1 in the step that reaches the
// end (p < 1, q == 1). So:
//   * Play(state, t) fires nothing itself: events before t are skipped, and an
//     event exactly at t fires on the first step after Play;
//   * a step that does not move (speed 0, time scale 0, or holding at the end)
//     fires nothing; no event fires twice in one pass;
//   * events of one step fire in time order; when a callback plays another state
//     (or the same one again), the remaining events of that step are dropped.

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/curve.h"
#include "engine/core/weak_ref.h"

namespace velmora::engine {

class SceneObject;

struct AnimatorClip {
  struct FloatTrack {
    std::function<void(float)> setter;
    Curve curve;  // seconds -> value
  };
  struct ActiveTrack {
    WeakRef<SceneObject> target;  // skipped once destroyed
    Curve curve;                  // seconds -> active while the value is >= 0.5
  };
  struct Event {
    float normalized_time = 0.0f;
    std::function<void()> callback;
  };

  std::string name;
  float length = 1.0f;  // seconds of one pass; <= 0 jumps straight to the end
  bool loop = false;
  std::vector<FloatTrack> floats;
  std::vector<ActiveTrack> actives;
  std::vector<Event> events;  // any order; sorted when added to an animator

  AnimatorClip& AnimateFloat(std::function<void(float)> setter, Curve curve);
  // `target` must outlive the animator.
  AnimatorClip& AnimateFloat(float* target, Curve curve);
  AnimatorClip& AnimateActive(SceneObject* target, Curve curve);
  AnimatorClip& AddEvent(float normalized_time, std::function<void()> callback);
  AnimatorClip& AddEndEvent(std::function<void()> callback) {
    return AddEvent(1.0f, std::move(callback));
  }
};

class StateAnimator : public Component {
 public:
  // Adds a state, replacing one of the same name; returns its index.
  int AddState(AnimatorClip clip);
  // Index of a state, or -1. Resolve names once and play by index on hot paths.
  int StateIndex(std::string_view name) const;
  bool Has_state(std::string_view name) const { return StateIndex(name) >= 0; }
  std::size_t State_count() const { return states_.size(); }

  // Starts `state` at `normalized_time` and applies its pose at once. Unknown
  // states: false, a warning, and playback unchanged.
  bool Play(std::string_view state, float normalized_time = 0.0f);
  bool Play(int state_index, float normalized_time = 0.0f);
  // Leaves the current pose and plays nothing.
  void Stop();

  // Playback rate: 1 is real time; negative values are stored as 0.
  float Speed() const { return speed_; }
  void Speed(float speed) { speed_ = speed < 0.0f ? 0.0f : speed; }
  bool Unscaled_time() const { return unscaled_time_; }
  void Unscaled_time(bool unscaled) { unscaled_time_ = unscaled; }

  // "" when nothing plays.
  const std::string& Current_state() const;
  int Current_state_index() const { return current_; }
  float Normalized_time() const { return normalized_time_; }
  // A state is set and, for a clamped clip, has not reached its end.
  bool Is_playing() const;

  // Advances playback by `seconds` (before speed), applies the pose and fires
  // the events crossed. Called by OnAnimate; public for tools and tests.
  void Advance(float seconds);

  void OnAnimate() override;

 private:
  void Apply(const AnimatorClip& clip, float normalized) const;
  void FireEvents(int state, float from, float to);

  std::vector<AnimatorClip> states_;
  int current_ = -1;
  float normalized_time_ = 0.0f;
  float speed_ = 1.0f;
  bool unscaled_time_ = false;
  std::uint64_t play_serial_ = 0;  // changes on every Play/Stop
};

}  // namespace velmora::engine
