/*
 * Turns the gestures of each late update into the pose of the player's camera and keeps that pose
 * tied to the current model. The late update passes its gestures to the frame step, which counts
 * down a pending teleport, ends or starts the pause of the animation, and leaves orbit, pan and
 * zoom to the base class. The movement mode decides the pitch limits and which objects serve as
 * axles and best view. The axles add the current model's centre offset, so raising that offset
 * raises what the camera looks at. Pending teleports and pauses live in small records that mode
 * changes or disabling reset.
 */
#include "camera/animation_camera_control.h"

#include <cmath>

#include "camera/camera_links.h"
#include "camera/recording_camera_link.h"
#include "core/find_link.h"
#include "core/settings_control.h"
#include "engine/core/diagnostics.h"
#include "engine/core/scene_object.h"
#include "engine/core/transform.h"
#include "engine/core/world.h"
#include "engine/physics/collider.h"
#include "engine/render/camera.h"
#include "model/marked_area.h"
#include "model/models_control.h"
#include "ui/debug_manager.h"

namespace orvant::velmora {

namespace {

// Pitch (x) and yaw (y) of each preset about the skater's forward direction, in
// OutlookMode order; Top and Bottom take the current pitch limit.
engine::Vec2 PresetAngles(OutlookMode mode, float max_camera_angle) {
  switch (mode) {
    // Random has no angles of its own: placing the camera while it is the current outlook gives
    // the Left view.
    case OutlookMode::Random:
    case OutlookMode::Left:
      return {0.0f, -90.0f};
    case OutlookMode::Right:
      return {0.0f, 90.0f};
    case OutlookMode::Top:
      // Half a degree short of the limit: with the bound limit of 89.9 this is -89.4, with the
      // free limit of 69.9 it is -69.4.
      return {-(max_camera_angle - 0.5f), 0.0f};
    case OutlookMode::Front:
      return {0.0f, 0.0f};
    case OutlookMode::Back:
      return {0.0f, 180.0f};
    case OutlookMode::Bottom:
      return {max_camera_angle, 180.0f};
    case OutlookMode::Left_front:
      return {0.0f, -45.0f};
    case OutlookMode::Left_back:
      return {0.0f, -135.0f};
    case OutlookMode::Right_front:
      return {0.0f, 45.0f};
    case OutlookMode::Right_back:
      return {0.0f, 135.0f};
  }
  // Reached only by a value outside the cases above, which then gets the Left view.
  return {0.0f, -90.0f};
}

// The models control's area of the current model, or the model's own.
MarkedArea* TeleportAreaOf(engine::World& world, const ModelAdaptive& model) {
  const ModelsControl* models = ModelsControl::Instance(world);
  MarkedArea* area = models ? models->User_teleport_area() : nullptr;
  // The result can still be null when neither side has an area, so callers check it.
  return area ? area : model.User_teleport_area();
}

MarkedArea* ForbiddenAreaOf(engine::World& world, const ModelAdaptive& model) {
  const ModelsControl* models = ModelsControl::Instance(world);
  MarkedArea* area = models ? models->Model_forbidden_area() : nullptr;
  return area ? area : model.Model_forbidden_area();
}

// Moves the area first, then switches it off and on: an area still active from an earlier tap
// would see no change from SetActive(true) alone and would not start again at the new place.
void RestartArea(MarkedArea& area, engine::Vec3 position) {
  if (engine::Transform* transform = area.Area_transform()) transform->Position(position);
  area.Object().SetActive(false);
  area.Object().SetActive(true);
}

}  // namespace

// Null also when the current model is not a ModelAdaptive, because the cast then fails; callers
// have to handle a missing model.
ModelAdaptive* AnimationCameraControl::Current_model() const {
  ModelsControl* models = ModelsControl::Instance(World());
  return models ? dynamic_cast<ModelAdaptive*>(models->Current_model()) : nullptr;
}

float AnimationCameraControl::Yaw() const {
  const engine::Transform* camera = Camera_transform();
  return camera ? camera->Euler_angles().y : 0.0f;
}

float AnimationCameraControl::Pitch() const {
  const engine::Transform* camera = Camera_transform();
  return camera ? PitchOf(*camera) : 0.0f;
}

// In free mode the camera is its own vertical axle, so this comes out as the length of the model's
// centre offset, or zero without a model.
float AnimationCameraControl::Distance() const {
  const engine::Transform* camera = Camera_transform();
  return camera ? glm::distance(camera->Position(), Camera_vertical_axle()) : 0.0f;
}

bool AnimationCameraControl::Camera_is_enabled() const { return Is_active_and_enabled(); }

// The control goes last: after the builder has left it disabled, its OnEnabled runs with the
// object and the camera already on.
void AnimationCameraControl::EnableCamera() {
  Object().SetActive(true);
  if (engine::render::Camera* camera = Camera()) camera->SetEnabled(true);
  SetEnabled(true);
}

float AnimationCameraControl::Target_collider_height(OutlookMode outlook_mode) const {
  const OutlookFeature* feature = GetOutlookFeature(outlook_mode);
  return feature ? feature->Target_collider_height : OutlookFeature{}.Target_collider_height;
}

float AnimationCameraControl::Target_collider_radius(OutlookMode outlook_mode) const {
  const OutlookFeature* feature = GetOutlookFeature(outlook_mode);
  return feature ? feature->Target_collider_radius : OutlookFeature{}.Target_collider_radius;
}

// While the axle object exists its position is read anew and cached; once it is gone the last
// cached point is returned, so the orbit centre stays where it was. An axle at height 1.0 with a
// centre offset of 0.3 gives 1.3.
engine::Vec3 AnimationCameraControl::Camera_vertical_axle() const {
  if (engine::SceneObject* axle = vertical_axle_transform.Get()) {
    const ModelAdaptive* model = Current_model();
    vertical_axle =
        axle->Transform().Position() + (model ? model->Model_center_offset() : engine::Vec3(0.0f));
  }
  return vertical_axle;
}

engine::Vec3 AnimationCameraControl::Camera_horizontal_axle() const {
  if (engine::SceneObject* axle = horizontal_axle_transform.Get()) {
    const ModelAdaptive* model = Current_model();
    horizontal_axle =
        axle->Transform().Position() + (model ? model->Model_center_offset() : engine::Vec3(0.0f));
  }
  return horizontal_axle;
}

void AnimationCameraControl::SetMovementMode(MovementMode movement_mode,
                                             engine::Transform* best_view,
                                             engine::Transform* target_center,
                                             engine::Transform* target_vertical_axle,
                                             engine::Transform* target_horizontal_axle,
                                             bool smooth_camera_motion) {
  // A teleport asked for in the old mode would land in the new one.
  teleport_delay = {};
  // Passes null through, which is what allows null targets.
  auto object_of = [](engine::Transform* t) { return t ? &t->Object() : nullptr; };
  if (movement_mode == MovementMode::Bound) {
    // Read from the current outlook record, so a new preset has to be chosen before the mode is
    // set for its distance to count here.
    camera_to_target_min_distance = current_outlook_feature.Camera_bound_distance;
    min_camera_angle = bound_min_camera_to_model_angle;
    max_camera_angle = bound_max_camera_to_model_angle;
    look_at_target = true;
    horizontal_axle_transform = object_of(target_horizontal_axle);
    best_view_transform = object_of(best_view);
    vertical_axle_transform = object_of(target_vertical_axle);
  } else {
    // Only the two collider radii keep the camera off the target here: with the builder's 0.5 and
    // 0.01 that is 0.51 metres.
    camera_to_target_min_distance = current_outlook_feature.Target_collider_radius +
                                    current_outlook_feature.Camera_collider_radius;
    min_camera_angle = free_min_camera_to_model_angle;
    max_camera_angle = free_max_camera_to_model_angle;
    look_at_target = false;
    // A free camera is its own axle and best view, so a teleport that moves the best view moves
    // the camera itself.
    engine::SceneObject* own = Camera() ? &Camera()->Object() : &Object();
    horizontal_axle_transform = own;
    vertical_axle_transform = own;
    best_view_transform = own;
  }
  DynamicCameraControl::SetMovementMode(movement_mode, nullptr, target_center, target_vertical_axle,
                                        target_horizontal_axle, smooth_camera_motion);
}

// A preset without a record is ignored and the current outlook stays.
void AnimationCameraControl::SetOutlookMode(OutlookMode outlook_mode) {
  if (!GetOutlookFeature(outlook_mode)) return;
  DynamicCameraControl::SetOutlookMode(outlook_mode);
  // Read after the base call, since before it the record is still that of the old preset.
  total_lerp_change_time = current_outlook_feature.Lerp_change_time;
}

// Builds the pose from the axle outwards: stand on the axle, face the target's way, turn by the
// preset's angles, step forward by the bound distance, then look back. Front with a distance of 5
// ends five metres ahead of the target, facing it.
void AnimationCameraControl::FastLookAtTarget(
    engine::Transform* target_forward_direction_transform) {
  engine::Transform* camera = Camera_transform();
  if (!camera) return;
  // The best view hangs under the vertical axle: settle the axles first so that
  // the pose written below is the one the next frames keep.
  StabilizeAxles();
  const engine::Vec3 axle = Camera_vertical_axle();
  // Only the yaw is taken, so a target that leans or tips does not tilt the placement.
  const float yaw = target_forward_direction_transform
                        ? target_forward_direction_transform->Euler_angles().y
                        : 0.0f;
  camera->Position(axle);
  camera->Rotation(engine::Euler(0.0f, yaw, 0.0f));
  const engine::Vec2 angles = PresetAngles(current_outlook_mode, max_camera_angle);
  camera->Rotate(engine::Vec3(angles.x, angles.y, 0.0f), engine::Space::Self);
  camera->Translate(engine::Vec3(0.0f, 0.0f, current_outlook_feature.Camera_bound_distance),
                    engine::Space::Self);
  camera->LookAt(axle);
  if (engine::SceneObject* best = best_view_transform.Get()) {
    // In free mode the best view is the camera itself and already has the pose.
    if (best != &camera->Object()) {
      best->Transform().Position(camera->Position());
      best->Transform().Rotation(camera->Rotation());
    }
  }
  // The stored pose moves along with the jump, as at the end of Step; otherwise it would still be
  // the one from before the placement.
  camera_previous_position = camera->Position();
  camera_previous_rotation = camera->Rotation();
}

// Changes the mode alone, not the record: sizes, bound distance and change time remain those of
// the last preset. The early return keeps a long drag from updating the player's icon on every
// frame.
void AnimationCameraControl::SwitchToRandomOutlook() {
  if (current_outlook_mode == OutlookMode::Random) return;
  current_outlook_mode = OutlookMode::Random;
  if (CameraPlayerLink* player = FindLink<CameraPlayerLink>(World())) {
    if (player->Is_active()) player->UpdateUIOutlookMode(OutlookMode::Random);
  }
}

bool AnimationCameraControl::RotateAroundTarget(engine::Vec2 rotation_drag) {
  // The base reports whether the camera really turned; a drag without effect keeps the preset.
  const bool moved = DynamicCameraControl::RotateAroundTarget(rotation_drag);
  if (moved) SwitchToRandomOutlook();
  return moved;
}

// In free mode a pan gives up the preset. In bound mode the outlook stays, and a vertical drag
// shifts the model's centre offset and tilts the camera after it.
bool AnimationCameraControl::MoveRelativeTarget(engine::Vec2 movement_drag) {
  const bool moved = DynamicCameraControl::MoveRelativeTarget(movement_drag);
  if (!moved) return false;
  if (current_movement_mode == MovementMode::Free) {
    SwitchToRandomOutlook();
    return true;
  }
  if (movement_drag.y != 0.0f) {
    if (ModelAdaptive* model = Current_model()) {
      // Both axles share the model's centre offset: raise it once, then keep the
      // horizontal axle inside its altitude limits as well.
      model->ChangeAxleAltitude(AxleType::Vertical, movement_drag.y * movement_speed);
      model->ChangeAxleAltitude(AxleType::Horizontal, 0.0f);
    }
    if (engine::Transform* camera = Camera_transform()) {
      const engine::Vec3 before = camera->Euler_angles();
      camera->LookAt(Camera_vertical_axle());
      const engine::Vec3 after = camera->Euler_angles();
      // Takes only the pitch from the new aim, so a vertical pan cannot swing the view sideways:
      // (10, 30, 0) before and (14, 32, 0) after give (14, 30, 0).
      camera->Euler_angles(engine::Vec3(after.x, before.y, before.z));
    }
  }
  return true;
}

engine::Vec3 AnimationCameraControl::OnIce(engine::Vec3 p) const {
  engine::Transform* ice =
      scene_sources.ice_collider_transform ? scene_sources.ice_collider_transform() : nullptr;
  return engine::Vec3(p.x, ice ? ice->Position().y : p.y, p.z);
}

// Does not move the camera itself: it shows the marker and stores the target, and
// AdvanceTeleportDelay makes the move once the marker's fade time has passed. Without a teleport
// area the delay is zero and the next step moves. A further tap replaces the pending target and
// starts the wait again.
void AnimationCameraControl::OnCorrectTeleport(engine::Vec3 camera_position) {
  ModelAdaptive* model = Current_model();
  if (!model || !ForbiddenAreaOf(World(), *model)) return;
  float delay = 0.0f;
  if (MarkedArea* area = TeleportAreaOf(World(), *model)) {
    // Only the marker is put on the ice; the stored target keeps its own height.
    RestartArea(*area, OnIce(camera_position));
    delay = area->Fade_time();
  }
  StopInertias();
  teleport_delay = {true, camera_position, delay};
}

// Shows the marker only; a teleport already pending goes on.
void AnimationCameraControl::OnIncorrectTeleport(engine::Vec3 camera_position) {
  ModelAdaptive* model = Current_model();
  if (!model) return;
  if (MarkedArea* area = ForbiddenAreaOf(World(), *model)) {
    RestartArea(*area, OnIce(camera_position));
  }
}

void AnimationCameraControl::AdvanceTeleportDelay(float delta_time) {
  if (!teleport_delay.running) return;
  teleport_delay.remaining -= delta_time;
  if (teleport_delay.remaining > 0.0f) return;
  // Copied out first, because the reset on the next line clears it.
  const engine::Vec3 position = teleport_delay.position;
  teleport_delay = {};
  engine::SceneObject* best = best_view_transform.Get();
  if (!best) {
    DebugManager::ShowError(kTeleportWithoutBestViewText);
    return;
  }
  best->Transform().Position(position);
}

void AnimationCameraControl::AdvancePauseTask(const CameraGestures& gestures) {
  if (!pause_task.running) return;
  Model* model = pause_task.model.Get();
  ModelsControl* models = ModelsControl::Instance(World());
  // A model that is gone or no longer current is not ours to resume.
  if (!model || !models || models->Current_model() != model) {
    pause_task = {};
    return;
  }
  if (gestures.movement_pointer_pressed_down) return;
  pause_task = {};
  model->Play();
}

void AnimationCameraControl::StopOwnTasks() {
  teleport_delay = {};
  pause_task = {};
}

void AnimationCameraControl::Step(const CameraGestures& gestures, float delta_time) {
  // The recording camera owns the view while it is enabled.
  if (const CameraRecordingLink* recording = FindLink<CameraRecordingLink>(World())) {
    // The whole step is skipped, so a pending teleport and a running pause wait too and go on
    // afterwards.
    if (recording->Recording_camera_is_enabled()) return;
  }
  if (const CameraPlayerLink* player = FindLink<CameraPlayerLink>(World())) {
    if (player->Sliders_are_moving()) current_lerp_change_time = total_lerp_change_time;
  }

  // Runs before the frame step, so that step already works with the moved best view.
  AdvanceTeleportDelay(delta_time);
  AdvancePauseTask(gestures);
  DynamicFrameStep(gestures, delta_time);

  if (!pause_task.running && gestures.movement_pointer_pressed_down && !Pointer_is_over_menu()) {
    // Only a model that is playing starts the task, so one that was already paused is not resumed
    // when the drag ends.
    if (ModelAdaptive* model = Current_model(); model && model->Is_playing()) {
      model->Pause();
      pause_task = {true, model};
    }
  }

  engine::Transform* camera = Camera_transform();
  if (!camera) return;
  if (!gestures.movement_pointer_pressed_down) {
    // Turns the camera on the spot after the frame step, which shifts the target sideways in the
    // view without changing the distance. Free mode and a running two-finger drag get no such
    // turn.
    const float turn =
        current_movement_mode == MovementMode::Bound ? additional_rotation_around_y : 0.0f;
    if (turn != 0.0f) camera->RotateAround(camera->Position(), engine::axis::kUp, turn);
  }
  // Stored last so that it includes the extra turn.
  camera_previous_position = camera->Position();
  camera_previous_rotation = camera->Rotation();
}

// Without a gesture source the step still runs with default gestures, so timers and follow motion
// go on.
void AnimationCameraControl::OnLateUpdate() {
  const CameraGestures gestures =
      scene_sources.gestures ? scene_sources.gestures() : CameraGestures{};
  Step(gestures, World().Time().Delta_time());
}

// Makes the sphere once, and only when a camera and a model exist; if the model is missing, the
// next enabling tries again. As a trigger it reports overlaps without pushing anything. Its radius
// comes from the outlook current at creation.
void AnimationCameraControl::CreateCameraCollider() {
  if (camera_collider || !Camera() || !Current_model()) return;
  auto* sphere = Camera()->Object().AddComponent<engine::physics::SphereCollider>();
  sphere->Is_trigger(true);
  sphere->Radius(current_outlook_feature.Camera_collider_radius);
  camera_collider = sphere;
}

void AnimationCameraControl::OnEnabled() {
  DynamicCameraControl::OnEnabled();
  if (engine::render::Camera* camera = Camera()) camera->Field_of_view(field_of_view_on_start);
  // The end of a gain curve is the factor the follow settles at, 0.3 with the builder's curves, so
  // an enabled camera starts with the firm follow instead of easing in. An empty curve gives 1.
  auto last_value = [](const engine::Curve& curve) {
    return curve.Empty() ? 1.0f : curve.Keys().back().value;
  };
  rotation_lerp_damping = last_value(rotation_damping_gain_curve);
  movement_lerp_damping = last_value(movement_damping_gain_curve);
  CreateCameraCollider();
}

// A pending teleport is dropped here, not postponed until the camera is enabled again.
void AnimationCameraControl::OnDisabled() {
  DynamicCameraControl::OnDisabled();
  StopOwnTasks();
  rotation_lerp_damping = 1.0f;
  movement_lerp_damping = 1.0f;
}

void AnimationCameraControl::OnTriggerEnter(engine::Component& other_collider) {
  const SettingsControl* settings = SettingsControl::Instance(World());
  const std::string model_tag = settings ? settings->Model_tag() : std::string("Model");
  if (other_collider.Object().Tag() != model_tag) return;
  if (auto* collider = dynamic_cast<engine::physics::Collider*>(&other_collider)) {
    model_collider = collider;
  }
}

// Clears only the collider that was stored: after entering A and then B, leaving A keeps B.
void AnimationCameraControl::OnTriggerExit(engine::Component& other_collider) {
  if (model_collider.Get() == &other_collider) model_collider = nullptr;
}

}  // namespace orvant::velmora
