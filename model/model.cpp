/*
 * Plays one animation on a model and keeps its time, its play state and its trails in step.
 * Creation builds the axles, then the trail emitters, then reads the animation's length and rests
 * on the first frame. After that each late update reads the player's time, tells the listeners of
 * the current state, handles the end of the animation and passes the time to the trails. Seeks,
 * pauses and speed changes share the player's speed, so those that may interrupt the pause between
 * loops end it first.
 */
#include "model/model.h"

#include <algorithm>
#include <cmath>

#include "core/settings_control.h"
#include "core/settings_layers.h"
#include "engine/core/diagnostics.h"
#include "engine/core/world.h"
#include "model/model_links.h"

namespace orvant::velmora {

namespace {

// The transform a trail emitter draws from, or none without an emitter.
engine::Transform* EmitterTransformOf(ModelTrailEmitter* emitter) {
  return emitter ? emitter->Emitter_transform() : nullptr;
}

// 1 / value, or 0 where that has no finite value: a zero length or speed leaves
// the model still instead of spreading infinities into every conversion.
float Reciprocal(float value) {
  if (value == 0.0f || !std::isfinite(value)) return 0.0f;
  const float reciprocal = 1.0f / value;
  return std::isfinite(reciprocal) ? reciprocal : 0.0f;
}

// The model's player; null, with the fixed diagnostic, when it has none.
engine::animation::Animator* PlayerOrReport(
    const engine::WeakRef<engine::animation::Animator>& animator) {
  engine::animation::Animator* player = animator.Get();
  if (!player) engine::Log(engine::Severity::Error, Model::kAnimatorMissingText);
  return player;
}

// The model's state as the player shows it: a state that repeats by itself would
// show its first pose at normalized time 1, where the model holds the end, so a
// copy that holds its end pose is played in its place. The model does the looping.
int32_t HeldStateOf(engine::animation::Animator& player, int32_t state) {
  using engine::animation::WrapMode;
  // Only repeating states need the copy; others are returned as they are. The copy is looked up by
  // name before it is added, so creating a second model on the same player reuses it. If the
  // player refuses the new state, the original is used.
  const engine::animation::AnimatorState& source = player.State(state);
  if (source.wrap != WrapMode::Loop && source.wrap != WrapMode::Ping_pong) return state;
  engine::animation::AnimatorState held = source;
  held.name += " (held)";
  held.wrap = WrapMode::Clamp;
  const int existing = player.FindState(held.name);
  if (existing >= 0) return existing;
  const int added = player.AddState(std::move(held));
  return added >= 0 ? added : state;
}

// The layer named by the settings, or the same default name without settings.
int LayerOf(engine::World& world, int (SettingsControl::*settings_layer)() const,
            std::string_view default_name) {
  if (const SettingsControl* settings = SettingsControl::Instance(world)) {
    return (settings->*settings_layer)();
  }
  return SettingsLayers::NameToLayer(default_name);
}

// An empty object under `parent` at its origin, turned to the world's axes.
engine::SceneObject* CreateAxleObject(engine::World& world, const char* name,
                                      engine::Transform& parent, int layer) {
  engine::SceneObject* object = world.CreateObject(name, &parent.Object());
  // A layer outside 0 to 31, such as a negative result for an unknown name, leaves the object on
  // the layer it was created with.
  if (layer >= 0 && layer < 32) object->Layer(layer);
  object->Transform().Local_position(engine::Vec3(0.0f));
  // The position is local but the rotation is the world's, so the axle stands upright even when
  // its parent is tilted.
  object->Transform().Rotation(engine::IdentityQuat());
  return object;
}

bool ShowsWithHands(BodyPart part) { return part == BodyPart::LWrist || part == BodyPart::RWrist; }
bool ShowsWithFeet(BodyPart part) { return part == BodyPart::LAnkle || part == BodyPart::RAnkle; }

}  // namespace

// --- properties ---

engine::Transform* Model::Model_base_transform() const {
  engine::Transform* base = TransformOf(model_base_transform);
  return base ? base : &Transform();
}

engine::Transform* Model::Hand_left_trail_transform() const {
  return EmitterTransformOf(hand_left_trail_emitter.Get());
}

engine::Transform* Model::Hand_right_trail_transform() const {
  return EmitterTransformOf(hand_right_trail_emitter.Get());
}

engine::Transform* Model::Foot_left_trail_transform() const {
  return EmitterTransformOf(foot_left_trail_emitter.Get());
}

engine::Transform* Model::Foot_right_trail_transform() const {
  return EmitterTransformOf(foot_right_trail_emitter.Get());
}

bool Model::Is_active() const { return Object().Active_in_hierarchy(); }

// --- creation and frame hooks ---

void Model::OnCreated() {
  // Being an avatar is decided by the components on the same object. OnLateUpdate then skips the
  // listeners and the trails for it and checks only for the end of the animation.
  is_avatar = false;
  for (std::size_t i = 0; i < Object().Component_count(); ++i) {
    if (dynamic_cast<ModelAvatarLink*>(&Object().ComponentAt(i))) is_avatar = true;
  }

  if (engine::animation::Animator* player = animator.Get()) {
    if (animation_type == ModelAnimationType::Animated) {
      player->SetEnabled(true);
      // The result is negative when no state has the configured name. Has_animation_state then
      // turns false, and the seeks and time readings that depend on it do nothing.
      animation_trigger_ID = player->FindState(animation_trigger_name);
      if (animation_trigger_ID >= 0) {
        animation_trigger_ID = HeldStateOf(*player, animation_trigger_ID);
      } else if (player->State_count() > 0) {
        engine::Log(engine::Severity::Warning, kAnimationStateMissingText);
      }
    } else {
      player->SetEnabled(false);
      animation_trigger_ID = 0;
    }
  } else if (animation_type == ModelAnimationType::None) {
    animation_trigger_ID = 0;
  }

  Action_check_trails = [this] { CheckTrails(); };
  Action_on_end_of_animation = [this] { ActionOnEndOfModelAnimation(); };

  // The order matters: InitializeTrails sets the speed to 1, and InitializeAnimation derives the
  // reciprocal of that speed and then stops the player on the first frame.
  CreateAxles();
  InitializeTrails();
  InitializeAnimation();
}

void Model::CreateAxles() {
  // Without a centre the axles hang from the model's base, which in turn falls back to the model's
  // own transform.
  engine::Transform* center = Model_center_transform();
  if (!center) center = Model_base_transform();
  const int model_layer = LayerOf(World(), &SettingsControl::Model_layer_ID, "Model");
  const int camera_layer = LayerOf(World(), &SettingsControl::Camera_layer_ID, "Camera");
  engine::SceneObject* vertical =
      CreateAxleObject(World(), "Model Vertical Axle", *center, model_layer);
  model_vertical_axle_transform = vertical;
  model_horizontal_axle_transform =
      CreateAxleObject(World(), "Model Horizontal Axle", *center, model_layer);
  // Its parent is the vertical axle, so turning that axle carries the camera's best view around
  // the model.
  camera_best_view_transform =
      CreateAxleObject(World(), "Camera Best View", vertical->Transform(), camera_layer);
}

void Model::InitializeTrails() {
  SetAnimationSpeed(1.0f);
  CreateAllTrailEmitters(false);

  const ModelTrailsVisibilityLink* visibility = FindLink<ModelTrailsVisibilityLink>(World());
  const bool show_hands = visibility && visibility->Show_hand_trails();
  const bool show_feet = visibility && visibility->Show_foot_trails();
  if (auto* screen = FindLink<ModelPlayerScreenLink>(World())) {
    screen->ShowModelTrailsAndSpeed(show_hands, show_feet);
  }

  engine::Transform& base = *Model_base_transform();
  for (const engine::WeakRef<ModelTrailEmitter>& slot : trail_emitters) {
    ModelTrailEmitter* emitter = slot.Get();
    if (!emitter) continue;
    const BodyPart part = emitter->Body_part();
    // The holder is made before InitializeTrail. The callbacks select the recorded array as the
    // trail's source; a trail recorded step by step needs the list callbacks instead.
    emitter->CreateTrailHolder(base, *this, part);
    // The raw pointer is held by a callback stored in the same emitter, so the emitter does not
    // need to be kept alive by it.
    emitter->Action_show_trail = [emitter](float time) { emitter->ShowTrailWithArray(time); };
    emitter->Action_hide_trail = [emitter] { emitter->HideTrailWithArray(); };
    // Hands and feet follow separate switches. An emitter on another body part starts with its
    // trail hidden.
    emitter->InitializeTrail((ShowsWithHands(part) && show_hands) ||
                             (ShowsWithFeet(part) && show_feet));
  }
}

void Model::InitializeAnimation() {
  if (animation_type == ModelAnimationType::None) return;
  engine::animation::Animator* player = PlayerOrReport(animator);
  if (!player) return;
  if (!Has_animation_state()) return;

  engine::Transform& base = *Model_base_transform();
  // The base's place and rotation are remembered as they stand at creation, before the first seek
  // poses the model.
  starting_position = base.Position();
  starting_rotation = base.Rotation();

  player->Speed(0.0f);
  current_slider_frame_index = 0;

  // The engine's player starts without a state: put it on the model's state so
  // its length can be read.
  const engine::animation::AnimatorState* current = player->Current_state();
  if (!current || current != &player->State(animation_trigger_ID)) PlayState(0.0f);

  current_animator_info = {player->Normalized_time(), player->Length()};
  // Every conversion between seconds and normalized time uses this length. With a length of 4,
  // half the animation is 2 seconds; a length of 0 makes the reciprocal 0, so each real time maps
  // to the start.
  total_animation_time = current_animator_info.length;
  one_divided_by_total_animation_time = Reciprocal(total_animation_time);
  one_divided_by_current_animation_speed = Reciprocal(current_animation_speed);

  CalculateAnimationTime();
  if (current_animation_state != ModelAnimationState::Tracing_by_linear_slider) {
    SeekNormalized(0.0f, ModelAnimationState::Paused);
  }
}

// Taking the position here keeps the first update from treating the place where the model was
// enabled as a move.
void Model::OnEnabled() { previous_model_base_position = Model_base_transform()->Position(); }

void Model::OnDisabled() {
  // The pause's task has just ended with this component: the player is enabled
  // again but stays held, as the paused state says.
  StopPauseAfterFinish(false);
  // This destroys the trail holders but leaves the emitters. The events below lose their listeners
  // too, so whoever needs them has to subscribe again after the model is disabled.
  DestroyAllTrails();
  OnModelInitialized.Clear();
  OnModelTracing.Clear();
  OnModelPlaying.Clear();
  OnModelPaused.Clear();
}

void Model::OnStart() { OnModelInitialized.Invoke(); }

void Model::OnUpdate() {
  const engine::Vec3 position = Model_base_transform()->Position();
  // The trails' points are offsets from the base, so they are placed again only in frames where
  // the base's position has changed.
  if (position == previous_model_base_position || trail_emitters.empty()) return;
  UpdateTrialsLocations();
  previous_model_base_position = position;
}

void Model::OnLateUpdate() {
  // The time is read first so that the listeners and the trails below work with this frame's
  // value.
  CalculateAnimationTime();
  if (is_avatar) {
    CheckForEndOfAnimation();
    return;
  }
  switch (current_animation_state) {
    case ModelAnimationState::Tracing_by_linear_slider:
    case ModelAnimationState::Tracing_by_frames_slider:
      // The slider sets the time while tracing, so the player is held every frame, even if
      // something else has set its speed.
      if (engine::animation::Animator* player = animator.Get()) player->Speed(0.0f);
      OnModelTracing.Invoke();
      break;
    case ModelAnimationState::Paused:
      OnModelPaused.Invoke();
      break;
    case ModelAnimationState::Playing:
      // The listeners run before the end check, so they still see the end time in the frame that
      // wraps. The check may then seek to the start and set the time to 0, which is what the
      // trails below are shown with.
      OnModelPlaying.Invoke();
      CheckForEndOfAnimation();
      break;
    default:
      break;
  }
  for (const engine::WeakRef<ModelTrailEmitter>& slot : trail_emitters) {
    ModelTrailEmitter* emitter = slot.Get();
    // A disabled emitter gets no time here, which is how the visibility switches silence the
    // trails of hands or feet.
    if (emitter && emitter->Enabled() && emitter->Action_show_trail) {
      emitter->Action_show_trail(real_animation_time);
    }
  }
}

// --- playback ---

bool Model::Has_animation_state() const {
  const engine::animation::Animator* player = animator.Get();
  return player && animation_trigger_ID >= 0 && animation_trigger_ID < player->State_count();
}

void Model::PlayState(float normalized_time) {
  if (!Has_animation_state()) return;
  animator->Play(static_cast<int>(animation_trigger_ID), normalized_time);
}

void Model::Play() {
  // A pause between loops must end first, or its task would later seek to the start in the middle
  // of this playback. Its held speed is not restored because the speed is set below.
  StopPauseAfterFinish(false);
  engine::animation::Animator* player = PlayerOrReport(animator);
  if (!player) return;
  current_animation_state = ModelAnimationState::Playing;
  // Play runs forward whatever sign the speed had: -1.5 becomes 1.5.
  current_animation_speed = std::abs(current_animation_speed);
  one_divided_by_current_animation_speed = Reciprocal(current_animation_speed);
  player->Speed(current_animation_speed);
}

void Model::Pause() {
  // Left running, the pause between loops would set the model playing again when its delay ended.
  StopPauseAfterFinish(false);
  engine::animation::Animator* player = PlayerOrReport(animator);
  if (!player) return;
  current_animation_state = ModelAnimationState::Paused;
  player->Speed(0.0f);
  CalculateAnimationTime();
}

void Model::GoToAnimationNormalizedTime(float normalized_time, ModelAnimationState final_state) {
  if (!PlayerOrReport(animator)) return;
  if (current_animation_state == ModelAnimationState::Tracing_by_linear_slider) return;
  // Cut short, the pause leaves the player held unless the seek asks it to play.
  StopPauseAfterFinish(final_state == ModelAnimationState::Playing);
  SeekNormalized(normalized_time, final_state);
}

void Model::GoToAnimationRealTime(float real_time, ModelAnimationState final_state) {
  if (current_animation_state == ModelAnimationState::Tracing_by_linear_slider) return;
  // With a length of 4, a request for 6 seconds becomes 4 and then normalized time 1, while -1
  // becomes 0.
  const float clamped = std::clamp(real_time, 0.0f, total_animation_time);
  GoToAnimationNormalizedTime(clamped * one_divided_by_total_animation_time, final_state);
}

void Model::SeekNormalized(float normalized_time, ModelAnimationState final_state) {
  if (!PlayerOrReport(animator)) return;
  if (current_animation_state == ModelAnimationState::Tracing_by_linear_slider) return;
  // Only the upper end is capped here. A negative time reaches the player and is brought back to
  // the start by the next CalculateAnimationTime.
  const float t = std::min(normalized_time, 1.0f);
  // The times are written directly, so callers can read the sought time at once without waiting
  // for the next late update. Apart from tracing, the player's speed stays as it was: a seek that
  // ends in Playing does not start a stopped player.
  normalized_animation_time = t;
  real_animation_time = t * total_animation_time;
  PlayState(t);
  current_animation_state = final_state;
  // A traced model is held from the seek on, so the frame after it shows the
  // time sought rather than one frame past it.
  if (Is_tracing()) animator->Speed(0.0f);
}

void Model::SetAnimationSpeed(float speed) {
  engine::animation::Animator* player = PlayerOrReport(animator);
  if (!player) return;
  current_animation_speed = speed;
  one_divided_by_current_animation_speed = Reciprocal(speed);
  // A stopped player stays stopped; the speed is only remembered, and Play applies it later.
  if (player->Speed() != 0.0f) player->Speed(speed);
  // A running model held on its first frame takes the speed when it goes on.
  if (pause_holds_player_speed && pause_held_player_speed != 0.0f) pause_held_player_speed = speed;
  CalculateAnimationTime();
}

void Model::CalculateAnimationTime() {
  // A still model has no time to read (and may rightly have no player).
  if (animation_type == ModelAnimationType::None) return;
  engine::animation::Animator* player = PlayerOrReport(animator);
  if (!player) return;
  if (!Has_animation_state()) return;
  const float read = player->Normalized_time();
  // Outside the range the player is sent back to the nearer end. A reading of 1.3 in a 4 second
  // animation replays at 1 and gives a real time of 4.
  if (read < 0.0f) {
    PlayState(0.0f);
  } else if (read > 1.0f) {
    PlayState(1.0f);
  }
  // Read again after holding the player inside the animation, so a position
  // before the start reads as the start rather than a negative time.
  current_animator_info = {player->Normalized_time(), player->Length()};
  normalized_animation_time = std::min(current_animator_info.normalized_time, 1.0f);
  real_animation_time = normalized_animation_time * total_animation_time;
}

void Model::CheckForEndOfAnimation() {
  const engine::animation::Animator* player = animator.Get();
  if (!player || !Has_animation_state()) return;
  // This test relies on the held copy of a repeating state, which stays at its end instead of
  // starting over. It passes on every check while the model rests there, so the action has to move
  // the model or stop it.
  if (player->Normalized_time() >= 1.0f && Action_on_end_of_animation) {
    Action_on_end_of_animation();
  }
}

void Model::ActionOnEndOfModelAnimation() {
  switch (animation_wrap_mode) {
    case AnimationWrapMode::Loop: {
      // The trails are checked before they are hidden, and hidden before the time returns to the
      // start, so the finished loop's ribbons do not stay on over the new one.
      if (Action_check_trails) Action_check_trails();
      for (const engine::WeakRef<ModelTrailEmitter>& slot : trail_emitters) {
        ModelTrailEmitter* emitter = slot.Get();
        if (emitter && emitter->Enabled() && emitter->Action_hide_trail) {
          emitter->Action_hide_trail();
        }
      }
      if (auto* camera = FindLink<ModelCameraLink>(World())) {
        if (camera->Current_movement_mode() == MovementMode::Bound) {
          camera->GainLerpDampingSmoothly();
        }
      }
      if (pause_after_animation_finish != 0.0f) {
        // An earlier pause gives its speed back first. Otherwise the new pause would record the
        // held speed of 0 as the one to restore, and the model would stay still afterwards.
        StopPauseAfterFinish(true);
        if (Can_run_tasks()) {
          pause_after_finish_task =
              StartTask(PauseAfterAnimationFinish(pause_after_animation_finish));
        }
      } else if (current_animation_state != ModelAnimationState::Tracing_by_linear_slider) {
        SeekNormalized(0.0f, ModelAnimationState::Playing);
      }
      break;
    }
    case AnimationWrapMode::Once:
      if (auto* screen = FindLink<ModelPlayerScreenLink>(World())) {
        if (screen->Is_active()) screen->Pause();
      }
      break;
  }
}

engine::Task Model::PauseAfterAnimationFinish(float delay) {
  engine::animation::Animator* player = PlayerOrReport(animator);
  if (!player) co_return;
  // The state is taken before the seek below changes it to Paused, so the model can return to it
  // when the delay is over.
  const ModelAnimationState remembered = current_animation_state;
  if (remembered != ModelAnimationState::Tracing_by_linear_slider) {
    SeekNormalized(0.0f, ModelAnimationState::Paused);
    // The seek leaves the player running; hold it on the first frame meanwhile.
    pause_held_player_speed = player->Speed();
    pause_holds_player_speed = true;
    player->Speed(0.0f);
  }
  // The player gets two frames to show the first pose before it is disabled.
  co_await engine::Frames(2);

  // The player may have been destroyed during the wait, so it is fetched again instead of reusing
  // the old pointer.
  player = animator.Get();
  if (!player) co_return;
  player->SetEnabled(false);
  // This flag and the one for the held speed record what the pause has changed, so GivePlayerBack
  // undoes just that when the pause is cut short.
  pause_disabled_player = true;
  // Scaled seconds: a stopped clock holds the pause too.
  double waited = 0.0;
  // With a delay of 1 and frames of 0.25 seconds the loop takes four frames, on top of the two
  // above.
  while (waited < delay) {
    co_await engine::NextFrame();
    waited += World().Time().Delta_time();
  }

  // GivePlayerBack is called directly because StopPauseAfterFinish would stop the very task that
  // is running here.
  GivePlayerBack(true);
  // If the user began dragging the linear slider during the pause, the slider keeps its place and
  // state.
  if (current_animation_state != ModelAnimationState::Tracing_by_linear_slider) {
    SeekNormalized(0.0f, remembered);
  }
}

// It can be called with no pause running: both flags are then false and the player is left alone.
// The task is stopped before the player is given back so that it cannot resume in between.
void Model::StopPauseAfterFinish(bool restore_speed) {
  pause_after_finish_task.Stop();
  pause_after_finish_task = {};
  GivePlayerBack(restore_speed);
}

void Model::GivePlayerBack(bool restore_speed) {
  engine::animation::Animator* player = animator.Get();
  if (player && pause_disabled_player) player->SetEnabled(true);
  // Without the restore the player stays at speed 0 and the saved speed is dropped, which suits
  // callers that set a speed themselves or want the model held.
  if (player && pause_holds_player_speed && restore_speed) player->Speed(pause_held_player_speed);
  pause_disabled_player = false;
  pause_holds_player_speed = false;
}

void Model::IncreaseCurrentSliderFrameIndex(ModelAnimationState state) {
  // Only recording steps count as frames; calls in other states leave the index alone.
  if (state == ModelAnimationState::Recording) ++current_slider_frame_index;
}

// --- trails ---

ModelTrailEmitter* Model::CreateEmitter(BodyPart /*body_part*/) { return nullptr; }

void Model::CreateAllTrailEmitters(bool enable_emitter_immediately) {
  // Slot i of the emitters belongs to joint i. The list only grows here, so emitters configured
  // beforehand keep their slots, and a slot stays empty when its joint is missing.
  if (trail_emitters.size() < anatomy_joints.size()) trail_emitters.resize(anatomy_joints.size());

  for (std::size_t i = 0; i < anatomy_joints.size(); ++i) {
    AnatomyJoint* joint = anatomy_joints[i].Get();
    if (!joint) continue;
    ModelTrailEmitter* emitter = trail_emitters[i].Get();
    if (!emitter) {
      emitter = CreateEmitter(joint->Body_part());
      trail_emitters[i] = emitter;
    }
    if (!emitter) continue;  // no emitter for this body part: the slot stays empty
    emitter->Parent_model(this);
    emitter->Emitter_transform(&emitter->Transform());
    emitter->Anatomy_joint(joint);
    // An emitter configured on the bone itself (or above it) already follows it.
    if (!joint->Joint_transform()->IsChildOf(emitter->Transform())) {
      emitter->Transform().SetParent(joint->Joint_transform(), false);
    }
  }

  const ModelTrailsVisibilityLink* visibility = FindLink<ModelTrailsVisibilityLink>(World());
  // Without a visibility link the trails count as switched off, so hand and foot emitters are
  // enabled only if the caller asks for it. Emitters on other body parts keep their enabled state.
  const bool show_hands = visibility && visibility->Show_hand_trails();
  const bool show_feet = visibility && visibility->Show_foot_trails();
  for (const engine::WeakRef<ModelTrailEmitter>& slot : trail_emitters) {
    ModelTrailEmitter* emitter = slot.Get();
    if (!emitter) continue;
    switch (emitter->Body_part()) {
      case BodyPart::LWrist:
        // If two emitters share a body part, the later slot wins the named reference, though both
        // are enabled alike.
        hand_left_trail_emitter = emitter;
        emitter->SetEnabled(show_hands || enable_emitter_immediately);
        break;
      case BodyPart::RWrist:
        hand_right_trail_emitter = emitter;
        emitter->SetEnabled(show_hands || enable_emitter_immediately);
        break;
      case BodyPart::LAnkle:
        foot_left_trail_emitter = emitter;
        emitter->SetEnabled(show_feet || enable_emitter_immediately);
        break;
      case BodyPart::RAnkle:
        foot_right_trail_emitter = emitter;
        emitter->SetEnabled(show_feet || enable_emitter_immediately);
        break;
      default:
        break;
    }
  }
}

void Model::ShowAllTrails(float end_time) {
  for (const engine::WeakRef<ModelTrailEmitter>& slot : trail_emitters) {
    ModelTrailEmitter* emitter = slot.Get();
    // Unlike the late update, this also reaches disabled emitters, as does HideAllTrails.
    if (emitter && emitter->Action_show_trail) emitter->Action_show_trail(end_time);
  }
}

void Model::HideAllTrails() {
  for (const engine::WeakRef<ModelTrailEmitter>& slot : trail_emitters) {
    ModelTrailEmitter* emitter = slot.Get();
    if (emitter && emitter->Action_hide_trail) emitter->Action_hide_trail();
  }
}

void Model::DestroyAllTrailEmitters() {
  for (const engine::WeakRef<ModelTrailEmitter>& slot : trail_emitters) {
    ModelTrailEmitter* emitter = slot.Get();
    if (!emitter) continue;
    // An emitter configured on its bone (or above it) goes alone: the skeleton
    // stays. One made for the model sits on an object of its own.
    const AnatomyJoint* joint = emitter->Anatomy_joint();
    const bool on_skeleton = emitter->Object().GetComponent<AnatomyJoint>() ||
                             (joint && joint->Joint_transform()->IsChildOf(emitter->Transform()));
    if (on_skeleton) {
      World().Destroy(emitter);
    } else {
      World().Destroy(&emitter->Object());
    }
  }
  // DestroyAllTrails finds the trail holders through this list, so it has to run before the list
  // is emptied if the ribbons are to go too.
  trail_emitters.clear();
}

void Model::DestroyAllTrails() {
  for (const engine::WeakRef<ModelTrailEmitter>& slot : trail_emitters) {
    ModelTrailEmitter* emitter = slot.Get();
    if (!emitter) continue;
    // An emitter whose holder has not been made yet, or is already gone, is passed over.
    if (engine::Transform* holder = emitter->Trail_holder_transform()) {
      World().Destroy(&holder->Object());
    }
  }
}

void Model::UpdateTrialsLocations() {
  for (const engine::WeakRef<ModelTrailEmitter>& slot : trail_emitters) {
    if (ModelTrailEmitter* emitter = slot.Get()) emitter->UpdateTrailLocation();
  }
}

engine::Transform* Model::GetTrackingTransform(BodyPart body_part) const {
  for (const engine::WeakRef<AnatomyJoint>& slot : anatomy_joints) {
    const AnatomyJoint* joint = slot.Get();
    // The first joint with the body part wins; the result is null when the model has none.
    if (joint && joint->Body_part() == body_part) return joint->Joint_transform();
  }
  return nullptr;
}

}  // namespace orvant::velmora
