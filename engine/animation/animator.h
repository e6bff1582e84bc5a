#pragma once

// Animator: plays named states (a clip with a speed and a wrap mode) onto the
// bone transforms of its object's hierarchy. Each frame, at the animation point
// of the frame loop (OnAnimate), it moves its playhead by the scaled frame time
// × Speed() × the state's speed, fires the clip events the playhead crossed and
// writes the sampled local pose onto the bones.
//
// Time model. The playhead is "unwrapped" seconds since the start of the clip:
//   Time()            playhead, seconds; keeps counting across loop passes;
//   Normalized_time() Time() / Length(): 0 at the start, 1 at the end of the first
//                     pass; above 1 for Loop, Ping_pong and Clamp once the end was
//                     reached (2.25 is a quarter into the third pass), below 0 when
//                     playing backwards past the start. Once holds it in [0, 1].
//   Clip_time()       the clip time shown, in [0, Length()], after wrapping.
// A zero-length clip is a single pose: Time() and Clip_time() stay 0 and
// Normalized_time() keeps the value given to Play.
//
// Bones are the objects of this object's hierarchy (itself included, inactive
// ones too) named like the skeleton's joints, looked up once at the first
// evaluation after SetSkeleton, or on Rebind(); joints without a namesake are
// not written.

#include <functional>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/animation/animation_clip.h"
#include "engine/animation/joint_pose.h"
#include "engine/animation/skeleton.h"
#include "engine/animation/wrap_mode.h"
#include "engine/core/component.h"
#include "engine/core/weak_ref.h"

namespace velmora::engine {
class SceneObject;
}

namespace velmora::engine::animation {

struct AnimatorState {
  std::string name;
  std::shared_ptr<const AnimationClip> clip;
  float speed = 1.0f;  // multiplies the Animator's Speed(); negative plays backwards
  WrapMode wrap = WrapMode::Loop;
};

class Animator : public Component {
 public:
  using EventHandler = std::function<void(const AnimationEvent& event)>;

  // The skeleton the states' clips are authored against.
  void SetSkeleton(std::shared_ptr<const Skeleton> skeleton);
  const Skeleton* Bound_skeleton() const { return skeleton_.get(); }
  // Looks the bones up now (again, after the hierarchy below changed).
  void Rebind();
  // Bone object of each joint (null for a joint without a namesake); empty until bound.
  std::span<const WeakRef<SceneObject>> Bones() const { return bones_; }

  // Adds a state and returns its index. Content errors give -1 and an error
  // diagnostic: an empty or repeated name, no clip, a clip that fails Validate()
  // or has more tracks than the skeleton has joints.
  int AddState(AnimatorState state);
  int FindState(std::string_view name) const;
  int State_count() const { return static_cast<int>(states_.size()); }
  const AnimatorState& State(int index) const;

  // Makes `state` current with the playhead at `normalized_time` × its length
  // (clamped to [0, 1] for Once only). Events at that position fire on the next
  // advance; the seek itself fires none. An unknown state name returns false,
  // logs an error and changes nothing.
  bool Play(std::string_view state, float normalized_time = 0.0f);
  bool Play(int state, float normalized_time = 0.0f);
  // The current state, or nullptr before the first Play.
  const AnimatorState* Current_state() const;

  // Player-wide speed factor; 0 holds the pose (the playhead stays put).
  float Speed() const { return speed_; }
  void Speed(float speed) { speed_ = speed; }

  float Time() const { return playhead_; }
  float Normalized_time() const;
  float Clip_time() const;
  // Seconds of the current state's clip; 0 without a state.
  float Length() const;
  // Once: the playhead has reached the end it was running towards.
  bool Is_finished() const;

  // Called for every event the playhead crosses, in playback order. The handler
  // may call Play; events after it in the same step are then dropped.
  void SetEventHandler(EventHandler handler) { event_handler_ = std::move(handler); }

  // Value of curve `curve` of the current clip at Clip_time(); 0 without a state.
  float CurveValue(int curve) const;

  // Moves the playhead by `seconds` × Speed() × state speed and fires crossed
  // events; does not write the pose.
  void Advance(float seconds);
  // Samples the current state at Clip_time() and writes the pose onto the bones.
  void Evaluate();
  // Writes the pose at `normalized_time` of the current state (wrapped like the
  // playhead) without moving the playhead or firing events: for scrubbing and
  // recording.
  void Sample(float normalized_time);
  // Local pose last written (rest pose before the first evaluation).
  std::span<const JointPose> Local_poses() const { return local_poses_; }

  // While set, OnAnimate neither advances nor evaluates: a Sequencer (or other
  // driver) sets the time with Play and calls Evaluate itself.
  bool Externally_driven() const { return externally_driven_; }
  void Externally_driven(bool driven) { externally_driven_ = driven; }

  void OnAnimate() override;

 private:
  void WritePose(float clip_time);
  void FireEvents(float from, float to);

  std::shared_ptr<const Skeleton> skeleton_;
  std::vector<WeakRef<SceneObject>> bones_;
  std::vector<JointPose> local_poses_;
  bool bound_ = false;

  std::vector<AnimatorState> states_;
  int current_ = -1;
  float speed_ = 1.0f;
  float playhead_ = 0.0f;  // seconds, unwrapped
  float zero_length_normalized_ = 0.0f;
  bool fire_from_start_ = false;  // the first advance after Play includes its start
  unsigned play_serial_ = 0;      // bumped by Play, so a handler's Play stops dispatch
  bool externally_driven_ = false;
  EventHandler event_handler_;
};

}  // namespace velmora::engine::animation
