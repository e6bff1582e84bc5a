/*
 * Plays one state's clip at a time and writes the sampled joint poses into the scene objects named
 * like the joints. On each animation step Advance moves the playhead and fires the events it
 * crossed, then Evaluate samples the pose at the new time. The playhead is stored unwrapped and
 * folded into the clip by WrappedTime when a clip time is needed. AddState admits a state only
 * with a valid clip, which is why the playback methods dereference the clip without a test.
 */
#include "engine/animation/animator.h"

#include <algorithm>

#include "engine/animation/sampling_job.h"
#include "engine/core/check.h"
#include "engine/core/diagnostics.h"
#include "engine/core/scene_object.h"
#include "engine/core/transform.h"
#include "engine/core/world.h"

namespace velmora::engine::animation {

namespace {

// Depth-first, this object first: the first object named `name`.
SceneObject* FindInHierarchy(SceneObject& object, const std::string& name) {
  if (object.Name() == name) return &object;
  for (engine::Transform* child : object.Transform().Children()) {
    if (SceneObject* found = FindInHierarchy(child->Object(), name)) return found;
  }
  return nullptr;
}

}  // namespace

// States added earlier are not compared with the new skeleton's joint count; AddState does that
// against the skeleton set at the time.
void Animator::SetSkeleton(std::shared_ptr<const Skeleton> skeleton) {
  skeleton_ = std::move(skeleton);
  local_poses_.clear();
  if (skeleton_) {
    local_poses_.assign(skeleton_->Rest_poses().begin(), skeleton_->Rest_poses().end());
  }
  // Bones are looked up at the first evaluation: the hierarchy may still be
  // under construction now. A state whose clip does not fit leaves the bones alone.
  bound_ = false;
  bones_.clear();
}

// A joint without an object of its name keeps an empty entry, which WritePose skips. The result is
// kept, so objects renamed or added later are picked up only by another call.
void Animator::Rebind() {
  bones_.clear();
  bound_ = false;
  if (!skeleton_) return;
  bones_.resize(static_cast<std::size_t>(skeleton_->Joint_count()));
  for (int joint = 0; joint < skeleton_->Joint_count(); ++joint) {
    bones_[static_cast<std::size_t>(joint)] =
        FindInHierarchy(Object(), skeleton_->Joint_name(joint));
  }
  bound_ = true;
}

int Animator::AddState(AnimatorState state) {
  auto fail = [&](const std::string& why) {
    Log(Severity::Error, "Animator state \"" + state.name + "\" rejected: " + why);
    return -1;
  };
  if (state.name.empty()) return fail("it has no name");
  if (FindState(state.name) >= 0) return fail("the name repeats");
  if (!state.clip) return fail("it has no clip");
  std::string error;
  if (!state.clip->Validate(&error)) return fail(error);
  if (skeleton_ && state.clip->tracks.size() > static_cast<std::size_t>(skeleton_->Joint_count())) {
    return fail("its clip has more tracks than the skeleton has joints");
  }
  states_.push_back(std::move(state));
  return static_cast<int>(states_.size()) - 1;
}

int Animator::FindState(std::string_view name) const {
  for (std::size_t i = 0; i < states_.size(); ++i) {
    if (states_[i].name == name) return static_cast<int>(i);
  }
  return -1;
}

const AnimatorState& Animator::State(int index) const {
  // An empty state with an empty clip: callers may read its clip's fields.
  static const AnimatorState kNoState{"", std::make_shared<const AnimationClip>()};
  VELMORA_CHECK_OR_RETURN(index >= 0 && index < State_count(), kNoState);
  return states_[static_cast<std::size_t>(index)];
}

// An unknown name leaves the current state playing.
bool Animator::Play(std::string_view state, float normalized_time) {
  const int index = FindState(state);
  if (index < 0) {
    Log(Severity::Error, "Animator has no state \"" + std::string(state) + "\"");
    return false;
  }
  return Play(index, normalized_time);
}

bool Animator::Play(int state, float normalized_time) {
  VELMORA_CHECK_OR_RETURN(state >= 0 && state < State_count(), false);
  current_ = state;
  const AnimatorState& s = states_[static_cast<std::size_t>(state)];
  // A start of 1.25 becomes 1 for a Once state; with another wrap mode and a 2-second clip it puts
  // the playhead at 2.5.
  if (s.wrap == WrapMode::Once) normalized_time = std::clamp(normalized_time, 0.0f, 1.0f);
  const float length = s.clip->duration;
  playhead_ = length > 0.0f ? normalized_time * length : 0.0f;
  // Kept separately because a zero-length clip has its playhead at 0 whatever start was asked for,
  // and Normalized_time cannot divide by its length.
  zero_length_normalized_ = normalized_time;
  fire_from_start_ = true;
  // Changes even when the same state is played again, so an event loop running in FireEvents
  // notices the restart.
  ++play_serial_;
  return true;
}

const AnimatorState* Animator::Current_state() const {
  return current_ < 0 ? nullptr : &states_[static_cast<std::size_t>(current_)];
}

float Animator::Length() const {
  const AnimatorState* s = Current_state();
  return s ? s->clip->duration : 0.0f;
}

// Not folded into 0 to 1: a playhead of 5 seconds in a 2-second clip gives 2.5.
float Animator::Normalized_time() const {
  const float length = Length();
  if (!(length > 0.0f)) return Current_state() ? zero_length_normalized_ : 0.0f;
  return playhead_ / length;
}

float Animator::Clip_time() const {
  const AnimatorState* s = Current_state();
  return s ? WrappedTime(playhead_, s->clip->duration, s->wrap) : 0.0f;
}

// The end depends on the direction of play: a state running backwards finishes at 0, so one
// started at 0 with a negative rate is finished at once. With a rate of 0 it is not finished,
// wherever the playhead stands.
bool Animator::Is_finished() const {
  const AnimatorState* s = Current_state();
  if (!s || s->wrap != WrapMode::Once) return false;
  const float rate = speed_ * s->speed;
  if (rate > 0.0f) return playhead_ >= s->clip->duration;
  if (rate < 0.0f) return playhead_ <= 0.0f;
  return false;
}

float Animator::CurveValue(int curve) const {
  const AnimatorState* s = Current_state();
  return s ? s->clip->CurveValue(curve, Clip_time()) : 0.0f;
}

void Animator::Advance(float seconds) {
  const AnimatorState* s = Current_state();
  if (!s) return;
  const float length = s->clip->duration;
  const float from = playhead_;
  float to = from;
  if (length > 0.0f) {
    to = from + seconds * speed_ * s->speed;
    if (s->wrap == WrapMode::Once) to = std::clamp(to, 0.0f, length);
  }
  // Stored before the events fire, so that a handler calling Play keeps the position it set.
  playhead_ = to;
  // A zero-length clip only has its start: its events fire once after Play.
  if (from != to || fire_from_start_) FireEvents(from, to);
}

void Animator::FireEvents(float from, float to) {
  const AnimatorState& s = states_[static_cast<std::size_t>(current_)];
  const bool include_from = fire_from_start_;
  // Cleared before any handler runs, because a handler that calls Play sets it again for the new
  // state. It is cleared without a handler too, so one attached later does not get the start
  // events belatedly.
  fire_from_start_ = false;
  if (!event_handler_ || s.clip->events.empty()) return;
  // The handler may replace the state (and so the clip) or this list.
  const std::shared_ptr<const AnimationClip> clip = s.clip;
  const unsigned serial = play_serial_;
  const EventHandler handler = event_handler_;
  ForEachCrossed(
      clip->events.size(), [&](std::size_t i) { return clip->events[i].time; }, clip->duration,
      s.wrap, from, to, include_from,
      [&](std::size_t i) {
        // Once a handler has called Play, the remaining events of the old stretch are dropped.
        if (serial == play_serial_) handler(clip->events[i]);
      });
}

void Animator::Evaluate() { WritePose(Clip_time()); }

// Poses the bones without moving the playhead or firing events, so the next Evaluate returns to
// the playhead's pose.
void Animator::Sample(float normalized_time) {
  const AnimatorState* s = Current_state();
  if (!s) return;
  WritePose(WrappedTime(normalized_time * s->clip->duration, s->clip->duration, s->wrap));
}

void Animator::WritePose(float clip_time) {
  const AnimatorState* s = Current_state();
  if (!s || !skeleton_) return;
  if (!bound_) Rebind();
  SamplingJob job{s->clip.get(), skeleton_.get(), clip_time, local_poses_};
  if (!job.Run()) return;  // a clip that does not fit this skeleton leaves the bones alone
  for (std::size_t joint = 0; joint < bones_.size(); ++joint) {
    SceneObject* bone = bones_[joint].Get();
    if (!bone) continue;
    const JointPose& pose = local_poses_[joint];
    bone->Transform().SetLocalTrs(pose.translation, pose.rotation, pose.scale);
  }
}

void Animator::OnAnimate() {
  // When driven from outside, the driver has to call Advance and then Evaluate itself; in the
  // opposite order the bones would show the time before the step.
  if (externally_driven_) return;
  Advance(World().Time().Delta_time());
  // The event handler may have destroyed or disabled this component's object.
  if (Current_state()) Evaluate();
}

}  // namespace velmora::engine::animation
