#pragma once

// Model: the component at the root of every animated skater model — the element
// being played and the avatars of the avatar screen. It drives one state of the
// engine's animation player and turns it into what the application needs: play,
// pause, seek by normalized or real time, speed, the animation's current,
// normalized and total time, and what happens at the end (loop with an optional
// pause at the start, or stop once). It also owns the reference points others
// hang things on: the trail emitters of the wrists and ankles, the vertical and
// horizontal axles through the skater's centre and the camera's best-view point.
//
// Times: real times in seconds of the animation; normalized times as a fraction of
// its length, 0 at the start and 1 at the end. The model does the looping itself:
// a player state that repeats by itself is played through a copy that holds its
// end pose (named like it with " (held)"), so normalized time 1 shows the end.
//
// Without an animation player the model is a still figure: every operation that
// needs the player reports "Animator component does not found!" and does nothing
// else. A player without the model's state makes the time operations do nothing.
//
// Frame work: every frame the trails follow the base when it moved; every frame
// after animation the model reads the player's time, calls back its subscribers
// by state and draws each enabled trail up to the current time.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/enumerations.h"
#include "engine/animation/animation_clip.h"
#include "engine/animation/animator.h"
#include "engine/core/action_list.h"
#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/core/scene_object.h"
#include "engine/core/task.h"
#include "engine/core/weak_ref.h"
#include "engine/render/skinned_mesh_renderer.h"
#include "model/anatomy_joint.h"
#include "model/model_trail_emitter.h"
#include "model/trail_time_interval.h"

namespace orvant::velmora {

namespace engine = ::velmora::engine;

// The player's current state as the model last read it.
struct ModelAnimatorInfo {
  float normalized_time = 0.0f;  // fraction of the length
  float length = 0.0f;           // seconds
};

class Model : public engine::Component {
 public:
  // The fixed diagnostic of every operation that needs the missing player.
  static constexpr const char* kAnimatorMissingText = "Animator component does not found!";
  // The player has states but none named animation_trigger_name.
  static constexpr const char* kAnimationStateMissingText =
      "Model animation state is not found in the animator!";

  // --- configured on the model's template (never set by the application) ---
  // Root that is moved and mirrored; trails are attached under it. The model's
  // own object when unset.
  engine::WeakRef<engine::SceneObject> model_base_transform;
  engine::WeakRef<engine::SceneObject> model_motion_transform;
  engine::WeakRef<engine::SceneObject> model_rotation_transform;
  engine::WeakRef<engine::SceneObject> model_forward_transform;
  engine::WeakRef<engine::SceneObject> model_spin_transform;
  // Centre of the body; the axles are created under it (under the base when unset).
  engine::WeakRef<engine::SceneObject> model_center_transform;
  engine::WeakRef<engine::render::SkinnedMeshRenderer> foot_renderer_left;
  engine::WeakRef<engine::render::SkinnedMeshRenderer> foot_renderer_right;
  ModelAnimationType animation_type = ModelAnimationType::Animated;
  OutlookMode starting_outlook_mode = OutlookMode::Left;
  // Layer of the player that holds the element's state. The engine's player has
  // one layer; content names it 0.
  int32_t animation_layer = 0;
  engine::WeakRef<engine::SceneObject> model_fbx;
  engine::WeakRef<engine::animation::Animator> animator;
  std::shared_ptr<const engine::animation::AnimationClip> animation_clip;
  // Name of the player's state to play.
  std::string animation_trigger_name;
  // One per tracked body part.
  std::vector<engine::WeakRef<AnatomyJoint>> anatomy_joints;
  std::vector<TrailTimeInterval> trail_time_intervals;
  // One slot per anatomy joint once created; template content may fill slots
  // beforehand, empty slots are filled by CreateEmitter.
  std::vector<engine::WeakRef<ModelTrailEmitter>> trail_emitters;

  // --- hooks ---
  // Run at the end of a looping animation before the trails are hidden; does
  // nothing unless replaced.
  std::function<void()> Action_check_trails;
  // Run in each frame in which the player's normalized time is 1 or more;
  // ActionOnEndOfModelAnimation unless replaced.
  std::function<void()> Action_on_end_of_animation;
  // Subscribed by models control. Initialized runs once before the first frame;
  // the others every frame after animation in their state. Disabling the model
  // drops every subscription.
  engine::ActionList<> OnModelInitialized;
  engine::ActionList<> OnModelTracing;
  engine::ActionList<> OnModelPlaying;
  engine::ActionList<> OnModelPaused;

  // --- properties ---
  AnimationWrapMode Animation_wrap_mode() const { return animation_wrap_mode; }
  void Animation_wrap_mode(AnimationWrapMode mode) { animation_wrap_mode = mode; }
  // Seconds the model holds the first frame after each loop; 0 for none.
  float Pause_after_animation_finish() const { return pause_after_animation_finish; }
  void Pause_after_animation_finish(float seconds) { pause_after_animation_finish = seconds; }

  engine::Transform* Model_base_transform() const;
  engine::Transform* Model_motion_transform() const { return TransformOf(model_motion_transform); }
  engine::Transform* Model_rotation_transform() const {
    return TransformOf(model_rotation_transform);
  }
  engine::Transform* Model_forward_transform() const {
    return TransformOf(model_forward_transform);
  }
  engine::Transform* Model_spin_transform() const { return TransformOf(model_spin_transform); }
  engine::Transform* Model_center_transform() const { return TransformOf(model_center_transform); }
  engine::render::SkinnedMeshRenderer* Foot_renderer_left() const {
    return foot_renderer_left.Get();
  }
  engine::render::SkinnedMeshRenderer* Foot_renderer_right() const {
    return foot_renderer_right.Get();
  }
  engine::animation::Animator* Animator() const { return animator.Get(); }
  // Created at creation; null before.
  engine::Transform* Camera_best_view_transform() const {
    return TransformOf(camera_best_view_transform);
  }
  engine::Transform* Model_vertical_axle_transform() const {
    return TransformOf(model_vertical_axle_transform);
  }
  engine::Transform* Model_horizontal_axle_transform() const {
    return TransformOf(model_horizontal_axle_transform);
  }

  ModelTrailEmitter* Hand_left_trail_emitter() const { return hand_left_trail_emitter.Get(); }
  ModelTrailEmitter* Hand_right_trail_emitter() const { return hand_right_trail_emitter.Get(); }
  ModelTrailEmitter* Foot_left_trail_emitter() const { return foot_left_trail_emitter.Get(); }
  ModelTrailEmitter* Foot_right_trail_emitter() const { return foot_right_trail_emitter.Get(); }
  // The emitter transform of each emitter; null without the emitter.
  engine::Transform* Hand_left_trail_transform() const;
  engine::Transform* Hand_right_trail_transform() const;
  engine::Transform* Foot_left_trail_transform() const;
  engine::Transform* Foot_right_trail_transform() const;

  ModelAnimationState Current_animation_state() const { return current_animation_state; }
  // Playback speed factor; Play runs forward at its absolute value.
  float Current_animation_speed() const { return current_animation_speed; }
  float Real_animation_time() const { return real_animation_time; }
  float Total_animation_time() const { return total_animation_time; }
  float Normalized_animation_time() const { return normalized_animation_time; }
  // 1 / Total_animation_time, and 1 / Current_animation_speed, so callers convert
  // by multiplication. 0 for a zero length or speed: such a model stays still.
  float One_divided_by_total_animation_time() const { return one_divided_by_total_animation_time; }
  float One_divided_by_current_animation_speed() const {
    return one_divided_by_current_animation_speed;
  }
  int32_t Animation_trigger_ID() const { return animation_trigger_ID; }
  const ModelAnimatorInfo& Current_animator_info() const { return current_animator_info; }
  int32_t Current_slider_frame_index() const { return current_slider_frame_index; }
  engine::Vec3 Starting_position() const { return starting_position; }
  engine::Quat Starting_rotation() const { return starting_rotation; }
  bool Is_avatar() const { return is_avatar; }

  bool Is_active() const;
  bool Is_initializing() const {
    return current_animation_state == ModelAnimationState::Initialzing;
  }
  bool Is_paused() const { return current_animation_state == ModelAnimationState::Paused; }
  bool Is_playing() const { return current_animation_state == ModelAnimationState::Playing; }
  bool Is_recording() const { return current_animation_state == ModelAnimationState::Recording; }
  bool Is_tracing() const {
    return current_animation_state == ModelAnimationState::Tracing_by_linear_slider ||
           current_animation_state == ModelAnimationState::Tracing_by_frames_slider;
  }
  // The model holds the first frame after a loop before playing on.
  bool Is_pausing_after_finish() const { return pause_after_finish_task.Is_running(); }

  // --- playback ---
  // State Playing at the absolute value of the speed. Ends a pause after the finish.
  void Play();
  // State Paused, the player held still. Ends a pause after the finish.
  void Pause();
  // Seeks to `normalized_time` (at most 1; a negative time reaches the player
  // unchanged) and takes `final_state`. Ignored while the linear slider traces the
  // model. Ends a pause after the finish.
  void GoToAnimationNormalizedTime(float normalized_time, ModelAnimationState final_state);
  // Seeks to `real_time` seconds, clamped to [0, Total_animation_time].
  void GoToAnimationRealTime(float real_time, ModelAnimationState final_state);
  // A running model takes the speed at once; a paused one at the next Play.
  void SetAnimationSpeed(float speed);
  // Reads the player's time into the model, holding the player inside [0, 1].
  void CalculateAnimationTime();
  // Runs Action_on_end_of_animation when the player's normalized time is 1 or more.
  void CheckForEndOfAnimation();
  // Loop: hide the trails and start over (after the pause, if any). Once: the
  // player screen pauses, if it is shown.
  void ActionOnEndOfModelAnimation();

  // The frames-strip recorder and the content loader set the state directly.
  void StartRecording(ModelAnimationState set_state) { current_animation_state = set_state; }
  void StopRecording(ModelAnimationState set_state) { current_animation_state = set_state; }
  void StartLoading(ModelAnimationState set_state) { current_animation_state = set_state; }
  void StopLoading(ModelAnimationState set_state) { current_animation_state = set_state; }
  // Counts a recorded picture frame; only in state Recording.
  void IncreaseCurrentSliderFrameIndex(ModelAnimationState state);

  // --- trails ---
  // Fills the empty emitter slots (CreateEmitter), hangs each emitter on its joint
  // and switches the wrist and ankle emitters on as the user's trail visibility
  // says, or all of them with `enable_emitter_immediately`. Slots for which no
  // emitter can be made stay empty.
  void CreateAllTrailEmitters(bool enable_emitter_immediately);
  void ShowAllTrails(float end_time);
  void HideAllTrails();
  void DestroyAllTrailEmitters();
  void DestroyAllTrails();
  void UpdateTrialsLocations();
  // The bone of the first anatomy joint of `body_part`; null when there is none.
  engine::Transform* GetTrackingTransform(BodyPart body_part) const;

  // The emitter for a joint's body part, created under the scene; null when this
  // kind of model has none for it (the plain model never has).
  virtual ModelTrailEmitter* CreateEmitter(BodyPart body_part);

  void OnCreated() override;
  void OnEnabled() override;
  void OnDisabled() override;
  void OnStart() override;
  void OnUpdate() override;
  void OnLateUpdate() override;

 private:
  static engine::Transform* TransformOf(const engine::WeakRef<engine::SceneObject>& object) {
    engine::SceneObject* o = object.Get();
    return o ? &o->Transform() : nullptr;
  }

  void CreateAxles();
  void InitializeTrails();
  void InitializeAnimation();
  // The player holds the model's state.
  bool Has_animation_state() const;
  void PlayState(float normalized_time);
  // Seeks without ending a pause after the finish (the pause's own seeks).
  void SeekNormalized(float normalized_time, ModelAnimationState final_state);
  // Ends a pause after the finish and enables the player again; with
  // `restore_speed` the player also runs again at the speed the pause held.
  void StopPauseAfterFinish(bool restore_speed);
  void GivePlayerBack(bool restore_speed);
  engine::Task PauseAfterAnimationFinish(float delay);
  void CheckTrails() {}

  // Created at creation.
  engine::WeakRef<engine::SceneObject> camera_best_view_transform;
  engine::WeakRef<engine::SceneObject> model_vertical_axle_transform;
  engine::WeakRef<engine::SceneObject> model_horizontal_axle_transform;

  engine::WeakRef<ModelTrailEmitter> hand_left_trail_emitter;
  engine::WeakRef<ModelTrailEmitter> hand_right_trail_emitter;
  engine::WeakRef<ModelTrailEmitter> foot_left_trail_emitter;
  engine::WeakRef<ModelTrailEmitter> foot_right_trail_emitter;

  AnimationWrapMode animation_wrap_mode = AnimationWrapMode::Loop;
  float pause_after_animation_finish = 1.0f;
  ModelAnimationState current_animation_state = ModelAnimationState::Initialzing;
  float current_animation_speed = 1.0f;
  float real_animation_time = 0.0f;
  float total_animation_time = 0.0f;
  float normalized_animation_time = 0.0f;
  float one_divided_by_total_animation_time = 0.0f;
  float one_divided_by_current_animation_speed = 1.0f;
  int32_t animation_trigger_ID = -1;
  ModelAnimatorInfo current_animator_info;
  int32_t current_slider_frame_index = 0;
  engine::Vec3 starting_position{0.0f};
  engine::Quat starting_rotation = engine::IdentityQuat();
  engine::Vec3 previous_model_base_position{0.0f};
  bool is_avatar = false;

  engine::TaskHandle pause_after_finish_task;
  // What the pause after the finish changed on the player, given back when the
  // pause ends or is cut short.
  bool pause_disabled_player = false;
  bool pause_holds_player_speed = false;
  float pause_held_player_speed = 0.0f;
};

}  // namespace orvant::velmora
