/*
 * Stores checked tracks and plays them back on one shared time. OnAnimate calls Advance while
 * playing, then Evaluate, which applies the state belonging to the current time regardless of how
 * it was reached. Advance works out the step, lets FireMarkers call the signal receivers and
 * stores the new time afterwards, so a receiver still reads the time the step began at. Because
 * receivers may seek, seek_serial_ is compared before the step's result is stored.
 */
#include "engine/animation/sequencer.h"

#include <algorithm>
#include <cmath>

#include "engine/animation/animator.h"
#include "engine/animation/wrap_mode.h"
#include "engine/core/diagnostics.h"
#include "engine/core/scene_object.h"
#include "engine/core/transform.h"
#include "engine/core/world.h"

namespace velmora::engine::animation {

namespace {

bool TimeOk(float t) { return std::isfinite(t) && t >= 0.0f; }

int Reject(const char* what) {
  Log(Severity::Error, std::string("Sequencer track rejected: ") + what);
  return -1;
}

}  // namespace

int Sequencer::AddActivationTrack(ActivationTrack track) {
  float previous_end = 0.0f;
  for (const TimeRange& range : track.active) {
    // Touching ranges pass, since only a start before the previous end is refused: 0 to 2 followed
    // by 2 to 5 is accepted, 1.9 to 5 is not.
    if (!TimeOk(range.start) || !TimeOk(range.end) || range.end < range.start ||
        range.start < previous_end) {
      return Reject("activation ranges out of order or overlapping");
    }
    previous_end = range.end;
  }
  activation_tracks_.push_back(std::move(track));
  return static_cast<int>(activation_tracks_.size()) - 1;
}

int Sequencer::AddAnimationTrack(AnimationTrack track) {
  float previous_end = 0.0f;
  for (const AnimationTrackClip& clip : track.clips) {
    if (!TimeOk(clip.start) || !std::isfinite(clip.duration) || clip.duration <= 0.0f ||
        clip.start < previous_end || !std::isfinite(clip.clip_in) || !std::isfinite(clip.speed)) {
      return Reject("animation clips out of order, overlapping or without length");
    }
    previous_end = clip.start + clip.duration;
  }
  // OnEnabled takes over only the Animators of tracks present when it runs, so a track added to an
  // enabled sequencer must do it here.
  if (Animator* animator = track.target.Get(); animator && Is_active_and_enabled()) {
    animator->Externally_driven(true);
  }
  animation_tracks_.push_back(std::move(track));
  return static_cast<int>(animation_tracks_.size()) - 1;
}

int Sequencer::AddSignalTrack(SignalTrack track) {
  float previous = 0.0f;
  for (const SignalMarker& marker : track.markers) {
    // Equal times are allowed, so several markers can share one moment.
    if (!TimeOk(marker.time) || marker.time < previous) return Reject("markers out of order");
    previous = marker.time;
  }
  signal_tracks_.push_back(std::move(track));
  return static_cast<int>(signal_tracks_.size()) - 1;
}

int Sequencer::AddCameraTrack(CameraTrack track) {
  // Duration() reads keys.back() of every camera track without a check, so an empty key list must
  // not get in.
  if (track.keys.empty()) return Reject("camera track without keys");
  float previous = 0.0f;
  for (const CameraKey& key : track.keys) {
    const bool finite = std::isfinite(key.position.x) && std::isfinite(key.position.y) &&
                        std::isfinite(key.position.z) && std::isfinite(key.target.x) &&
                        std::isfinite(key.target.y) && std::isfinite(key.target.z) &&
                        std::isfinite(key.field_of_view);
    if (!TimeOk(key.time) || key.time < previous || !finite || key.field_of_view <= 0.0f ||
        key.field_of_view >= 180.0f) {
      return Reject("camera keys out of order or not finite");
    }
    previous = key.time;
  }
  camera_tracks_.push_back(std::move(track));
  return static_cast<int>(camera_tracks_.size()) - 1;
}

CameraPose SampleCameraKeys(std::span<const CameraKey> keys, float time) {
  if (keys.empty()) return {};
  auto pose = [](const CameraKey& key) {
    return CameraPose{key.position, key.target, key.field_of_view};
  };
  // The negated comparison also sends a NaN time to the first key.
  if (!(time > keys.front().time)) return pose(keys.front());
  if (time >= keys.back().time) return pose(keys.back());
  // The last key at or before `time`; the one after it is later than `time`.
  std::size_t i = 0;
  while (i + 1 < keys.size() && keys[i + 1].time <= time) ++i;
  const CameraKey& a = keys[i];
  const CameraKey& b = keys[i + 1];
  const float span = b.time - a.time;
  const float u = span > 0.0f ? std::clamp((time - a.time) / span, 0.0f, 1.0f) : 1.0f;
  // With keys at 2 s and 4 s, time 2.5 gives u = 0.25 and s = 0.0625 × 2.5 = 0.15625, a slower
  // start than the linear 0.25.
  const float s = u * u * (3.0f - 2.0f * u);
  return {a.position + (b.position - a.position) * s, a.target + (b.target - a.target) * s,
          a.field_of_view + (b.field_of_view - a.field_of_view) * s};
}

float Sequencer::Duration() const {
  // A set duration wins even when tracks run longer. Otherwise the last entry of each track is
  // enough, because the Add methods enforce the order.
  if (duration_ > 0.0f) return duration_;
  float end = 0.0f;
  for (const ActivationTrack& track : activation_tracks_) {
    if (!track.active.empty()) end = std::max(end, track.active.back().end);
  }
  for (const AnimationTrack& track : animation_tracks_) {
    if (!track.clips.empty())
      end = std::max(end, track.clips.back().start + track.clips.back().duration);
  }
  for (const SignalTrack& track : signal_tracks_) {
    if (!track.markers.empty()) end = std::max(end, track.markers.back().time);
  }
  for (const CameraTrack& track : camera_tracks_) end = std::max(end, track.keys.back().time);
  return end;
}

void Sequencer::Stop() {
  playing_ = false;
  Time(0.0f);
}

void Sequencer::Time(float seconds) {
  time_ = std::isfinite(seconds) ? std::clamp(seconds, 0.0f, Duration()) : 0.0f;
  fire_from_start_ = true;
  evaluate_suppressed_ = false;
  // Tells an Advance or FireMarkers call in progress that a receiver has moved the time.
  ++seek_serial_;
}

void Sequencer::OnEnabled() { SetDriven(true); }

void Sequencer::OnDisabled() { SetDriven(false); }

void Sequencer::SetDriven(bool driven) {
  for (const AnimationTrack& track : animation_tracks_) {
    if (Animator* animator = track.target.Get()) animator->Externally_driven(driven);
  }
}

void Sequencer::OnAnimate() {
  if (playing_) {
    // Playing again lifts the suppression. After a None end, playing_ is false and the flag stays
    // set, so later frames skip Evaluate.
    evaluate_suppressed_ = false;
    Advance(World().Time().Delta_time());
  }
  if (!evaluate_suppressed_) Evaluate();
}

void Sequencer::Advance(float seconds) {
  const float duration = Duration();
  const float from = time_;
  const bool include_from = fire_from_start_;
  fire_from_start_ = false;
  float to = from + seconds * speed_;
  const unsigned serial = seek_serial_;
  switch (wrap_) {
    case SequencerWrap::Loop:
      // The unwrapped end is passed on so that crossings beyond the loop point are included: with
      // duration 10, a step of 1 from 9.5 looks for markers up to 10.5.
      FireMarkers(from, to, include_from);
      // If a receiver sought, its time stands and this step's result is discarded.
      if (serial == seek_serial_) time_ = WrappedTime(to, duration, WrapMode::Loop);
      break;
    case SequencerWrap::Hold:
      to = std::clamp(to, 0.0f, duration);
      FireMarkers(from, to, include_from);
      if (serial == seek_serial_) time_ = to;
      break;
    case SequencerWrap::None: {
      const float step = seconds * speed_;
      // Judged before clamping and by direction, so a zero step never ends playback, even when the
      // time already sits at the end.
      const bool ends = (step > 0.0f && to >= duration) || (step < 0.0f && to <= 0.0f);
      to = std::clamp(to, 0.0f, duration);
      FireMarkers(from, to, include_from);
      if (serial != seek_serial_) break;
      time_ = to;
      if (ends) {
        // Show the last frame now, then rewind without evaluating again.
        Evaluate();
        playing_ = false;
        time_ = 0.0f;
        fire_from_start_ = true;
        // Keeps OnAnimate from evaluating at time 0 later in this same frame, which would replace
        // the last frame just shown.
        evaluate_suppressed_ = true;
      }
      break;
    }
  }
}

void Sequencer::FireMarkers(float from, float to, bool include_from) {
  const float duration = Duration();
  // Hold and None can share Once because Advance has already clamped their end to the time line.
  const WrapMode shape = wrap_ == SequencerWrap::Loop ? WrapMode::Loop : WrapMode::Once;
  const unsigned serial = seek_serial_;
  // The size is read again on each pass, so a signal track added by a receiver is visited in the
  // same step.
  for (std::size_t t = 0; t < signal_tracks_.size() && serial == seek_serial_; ++t) {
    // Copies: a receiver may add tracks, which moves the vector.
    const std::vector<SignalMarker> markers = signal_tracks_[t].markers;
    const auto receiver = signal_tracks_[t].receiver;
    if (!receiver) continue;
    ForEachCrossed(
        markers.size(), [&](std::size_t i) { return markers[i].time; }, duration, shape, from, to,
        include_from,
        [&](std::size_t i) {
          if (serial == seek_serial_) receiver(markers[i]);
        });
  }
}

void Sequencer::Evaluate() {
  const float t = time_;
  const float duration = Duration();
  for (const ActivationTrack& track : activation_tracks_) {
    SceneObject* target = track.target.Get();
    if (!target) continue;
    bool active = false;
    for (const TimeRange& range : track.active) {
      // With duration 10, a range ending at 5 is already hidden at t = 5, while one ending at 10
      // is still shown at t = 10.
      if ((t >= range.start && t < range.end) || (t == range.end && range.end >= duration)) {
        active = true;
        break;
      }
    }
    if (target->Active_self() != active) target->SetActive(active);
  }
  for (const AnimationTrack& track : animation_tracks_) {
    Animator* animator = track.target.Get();
    if (!animator) continue;
    // The last clip starting at or before t; past its end, its end holds.
    const AnimationTrackClip* clip = nullptr;
    for (const AnimationTrackClip& c : track.clips) {
      if (c.start > t) break;
      clip = &c;
    }
    if (!clip) continue;
    const int state = animator->FindState(clip->state);
    if (state < 0) continue;  // a state the Animator lacks leaves it alone
    const float local = std::min(t - clip->start, clip->duration);
    const AnimatorState& played = animator->State(state);
    const float length = played.clip->duration;
    // For a clip with start 2, clip_in 0.25 and speed 1 on a state 2 seconds long, t = 3 gives
    // local = 1 and normalized = 0.25 + 1 / 2 = 0.75.
    float normalized = length > 0.0f ? clip->clip_in + local * clip->speed / length : clip->clip_in;
    // The clip's end holds its last frame: a repeating state at a whole number
    // of passes would show its first frame instead.
    const bool repeating = played.wrap == WrapMode::Loop || played.wrap == WrapMode::Ping_pong;
    if (repeating && local >= clip->duration && normalized != clip->clip_in &&
        normalized == std::floor(normalized)) {
      // Steps to the nearest float on the clip_in side, which suits both directions: from clip_in
      // 0, an end at 2.0 becomes just under 2, while a backwards end at -1.0 becomes just above
      // -1.
      normalized = std::nextafter(normalized, clip->clip_in);
    }
    animator->Play(state, normalized);
    animator->Evaluate();
  }
  for (const CameraTrack& track : camera_tracks_) {
    const CameraPose pose = SampleCameraKeys(track.keys, t);
    if (SceneObject* target = track.target.Get()) {
      velmora::engine::Transform& transform = target->Transform();
      // Position is set before LookAt, because the viewing direction depends on where the object
      // stands.
      transform.Position(pose.position);
      transform.LookAt(pose.target);  // a camera on its target keeps its rotation
    }
    if (track.field_of_view) track.field_of_view(pose.field_of_view);
  }
}

}  // namespace velmora::engine::animation
