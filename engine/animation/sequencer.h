#pragma once

// Sequencer: a timeline player. Tracks place work on one time line of
// Duration() seconds:
//   activation tracks show their object inside time ranges and hide it outside;
//   animation tracks drive an Animator's state and normalized time;
//   signal tracks call a receiver when playback crosses one of their markers;
//   camera tracks place an object (a camera's) and set a field of view from keys.
// Each frame, at the animation point of the frame loop (OnAnimate), a playing
// sequencer moves its time by the scaled frame time × Speed(), fires the markers
// it crossed, then evaluates every track at the new time. A paused sequencer
// still evaluates every frame, so a seek shows at once and a driver can hold it
// by setting the time each frame.
//
// Seeking (Time(float), Stop) fires no markers; markers at the position sought
// fire on the first playing step from there, like the Animator's events.

#include <functional>
#include <span>
#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/core/weak_ref.h"

namespace velmora::engine {
class SceneObject;
}

namespace velmora::engine::animation {

class Animator;

enum class SequencerWrap {
  Hold,  // stops moving at the end (still playing) and shows the last frame
  Loop,  // jumps back to the start
  None,  // evaluates the last frame, then stops and rewinds to 0 without
         // evaluating again: objects keep the last frame until the next seek or Play
};

// Seconds on the sequencer's time line; a range holds start <= t < end.
struct TimeRange {
  float start = 0.0f;
  float end = 0.0f;
};

struct ActivationTrack {
  WeakRef<SceneObject> target;
  // Sorted, not overlapping. A range ending at the sequence's end also holds its
  // end, so an object shown to the end stays shown while the sequence holds.
  std::vector<TimeRange> active;
};

struct AnimationTrackClip {
  float start = 0.0f;     // seconds on the time line
  float duration = 0.0f;  // seconds; > 0
  std::string state;      // Animator state to play
  float clip_in = 0.0f;   // normalized time of the state at `start`
  float speed = 1.0f;     // state seconds per time-line second
};

// Between clips, and after the last, the end of the previous clip holds (its
// last frame, also for a looping state); before
// the first clip the Animator is left as it is. While the sequencer is enabled its
// tracks' Animators are externally driven (they do not advance on their own).
struct AnimationTrack {
  WeakRef<Animator> target;
  std::vector<AnimationTrackClip> clips;  // sorted by start, not overlapping
};

struct SignalMarker {
  float time = 0.0f;  // seconds on the time line
  std::string name;
};

struct SignalTrack {
  std::vector<SignalMarker> markers;  // sorted by time
  // May seek, pause or stop the sequencer; the rest of that step's markers are
  // then dropped.
  std::function<void(const SignalMarker& marker)> receiver;
};

// One camera key: where the camera stands, the point it looks at and its
// vertical field of view in degrees, at `time` seconds on the time line.
struct CameraKey {
  float time = 0.0f;
  Vec3 position{0.0f};
  Vec3 target{0.0f, 0.0f, 1.0f};
  float field_of_view = 60.0f;
};

struct CameraPose {
  Vec3 position{0.0f};
  Vec3 target{0.0f, 0.0f, 1.0f};
  float field_of_view = 60.0f;
};

// The pose of `keys` (sorted by time, at least one) at `time`: between two keys
// position, target and field of view ease from one to the next alike, by the
// smoothstep of the fraction (3u² − 2u³); before the first and after the last
// key the nearest key holds.
CameraPose SampleCameraKeys(std::span<const CameraKey> keys, float time);

// Places `target`'s transform at the pose's position looking at its target
// (world up), and hands the field of view to `field_of_view` (a camera's; the
// camera component lives beside this library, not below it).
struct CameraTrack {
  WeakRef<SceneObject> target;
  std::function<void(float degrees)> field_of_view;
  std::vector<CameraKey> keys;  // sorted by time, at least one
};

class Sequencer : public Component {
 public:
  // Each Add returns the track's index, or -1 with an error diagnostic for content
  // that breaks its track's ordering rules or has negative or non-finite times.
  int AddActivationTrack(ActivationTrack track);
  int AddAnimationTrack(AnimationTrack track);
  int AddSignalTrack(SignalTrack track);
  int AddCameraTrack(CameraTrack track);

  // Seconds. Set explicitly (> 0), or else the latest end of any track.
  float Duration() const;
  void Duration(float seconds) { duration_ = seconds; }

  void Play() { playing_ = true; }
  void Pause() { playing_ = false; }
  // Pauses and rewinds to 0.
  void Stop();
  bool Is_playing() const { return playing_; }

  // Seconds in [0, Duration()].
  float Time() const { return time_; }
  // Seeks (clamped to [0, Duration()]); see the file comment.
  void Time(float seconds);

  float Speed() const { return speed_; }
  void Speed(float speed) { speed_ = speed; }
  SequencerWrap Wrap() const { return wrap_; }
  void Wrap(SequencerWrap wrap) { wrap_ = wrap; }

  // Applies every track at Time() now.
  void Evaluate();

  void OnEnabled() override;
  void OnDisabled() override;
  void OnAnimate() override;

 private:
  void Advance(float seconds);
  void FireMarkers(float from, float to, bool include_from);
  void SetDriven(bool driven);

  std::vector<ActivationTrack> activation_tracks_;
  std::vector<AnimationTrack> animation_tracks_;
  std::vector<SignalTrack> signal_tracks_;
  std::vector<CameraTrack> camera_tracks_;
  float duration_ = 0.0f;
  float time_ = 0.0f;
  float speed_ = 1.0f;
  SequencerWrap wrap_ = SequencerWrap::Hold;
  bool playing_ = false;
  bool fire_from_start_ = true;       // markers at the current time fire on the next step
  bool evaluate_suppressed_ = false;  // a None-wrap end keeps its last frame
  unsigned seek_serial_ = 0;
};

}  // namespace velmora::engine::animation
