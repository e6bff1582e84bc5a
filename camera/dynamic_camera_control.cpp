/*
 * Turns one frame's gestures into camera motion, in bound mode through a best-view point.
 * OnLateUpdate fetches the gestures, runs DynamicFrameStep and then saves the camera pose, from
 * which the next frame's follow blends. Inside the step, running inertias advance first, then at
 * most one gesture is applied, and releases may start new inertias. Dragged and coasting motion
 * alike pass through RotateAroundTarget and MoveRelativeTarget, whose false result ends an
 * inertia. The follow flags decide whether bound mode then pulls the camera to the best view.
 */
#include "camera/dynamic_camera_control.h"

#include <algorithm>
#include <cmath>

#include "engine/core/scene_object.h"
#include "engine/core/transform.h"
#include "engine/core/world.h"
#include "engine/physics/physics_world.h"
#include "engine/render/camera.h"
#include "engine/render/render_system.h"

namespace orvant::velmora {

namespace {

engine::Transform* TransformOf(const engine::WeakRef<engine::SceneObject>& object) {
  engine::SceneObject* target = object.Get();
  return target ? &target->Transform() : nullptr;
}

engine::Vec3 PositionOf(const engine::WeakRef<engine::SceneObject>& object) {
  engine::Transform* transform = TransformOf(object);
  return transform ? transform->Position() : engine::Vec3(0.0f);
}

bool IsZero(engine::Vec2 v) { return v.x == 0.0f && v.y == 0.0f; }

// How far `value` lies outside [low, high]; 0 inside.
float Outside(float value, float low, float high) {
  if (value < low) return low - value;
  if (value > high) return value - high;
  return 0.0f;
}

engine::Vec2 ClampEach(engine::Vec2 drag, float limit) {
  return {std::clamp(drag.x, -limit, limit), std::clamp(drag.y, -limit, limit)};
}

}  // namespace

float DynamicCameraControl::Field_of_view() const {
  const engine::render::Camera* camera = Camera();
  return camera ? camera->Field_of_view() : 0.0f;
}

const OutlookFeature* DynamicCameraControl::Current_outlook_feature() const {
  return &current_outlook_feature;
}

engine::Transform* DynamicCameraControl::Best_view_transform() const {
  return TransformOf(best_view_transform);
}

CameraWorldBox DynamicCameraControl::World_box() const { return world_box; }

void DynamicCameraControl::World_box(const CameraWorldBox& box) { world_box = box; }

// OnStart calls this, so a box set through World_box before then is replaced. The default box is
// infinite and restricts nothing.
void DynamicCameraControl::ReadWorldBox() {
  world_box = scene_sources.world_box ? scene_sources.world_box() : CameraWorldBox{};
}

engine::Vec3 DynamicCameraControl::Target_center() const {
  return PositionOf(target_center_transform);
}
engine::Vec3 DynamicCameraControl::Target_vertical_axle() const {
  return PositionOf(target_vertical_axle_transform);
}
engine::Vec3 DynamicCameraControl::Target_horizontal_axle() const {
  return PositionOf(target_horizontal_axle_transform);
}

engine::Vec3 DynamicCameraControl::Camera_best_view() const {
  return PositionOf(best_view_transform);
}
engine::Vec3 DynamicCameraControl::Camera_vertical_axle() const {
  return PositionOf(vertical_axle_transform);
}
engine::Vec3 DynamicCameraControl::Camera_horizontal_axle() const {
  return PositionOf(horizontal_axle_transform);
}

// The result points into outlook_features and goes stale when that vector reallocates;
// SetOutlookMode copies the record instead of keeping the pointer.
const OutlookFeature* DynamicCameraControl::GetOutlookFeature(OutlookMode outlook_mode) const {
  for (const OutlookFeature& feature : outlook_features) {
    if (feature.Outlook_mode == outlook_mode) return &feature;
  }
  return nullptr;
}

void DynamicCameraControl::OnCreated() {
  BaseCameraControl::OnCreated();
  // The default rate of 1.5 gives 0.0015; a later change of the rate does not reach movement_speed
  // by itself.
  movement_speed = movement_speed_rate * 0.001f;
  if (!outlook_features.empty()) {
    current_outlook_feature = outlook_features.front();
    current_outlook_mode = current_outlook_feature.Outlook_mode;
  }
}

void DynamicCameraControl::OnDisabled() {
  BaseCameraControl::OnDisabled();
  StopInertias();
}

void DynamicCameraControl::OnStart() {
  BaseCameraControl::OnStart();
  ReadWorldBox();
  current_lerp_change_time = total_lerp_change_time;
  current_rotation_damping_curve = &rotation_damping_gain_curve;
  current_movement_damping_curve = &movement_damping_gain_curve;
}

void DynamicCameraControl::OnLateUpdate() {
  const CameraGestures gestures =
      scene_sources.gestures ? scene_sources.gestures() : CameraGestures{};
  DynamicFrameStep(gestures, World().Time().Delta_time());
  SaveCameraPositionAndRotation();
}

bool DynamicCameraControl::Pointer_is_over_menu() const {
  return scene_sources.pointer_is_over_menu && scene_sources.pointer_is_over_menu();
}

bool DynamicCameraControl::Screen_animation_in_progress() const {
  return scene_sources.animation_in_progress && scene_sources.animation_in_progress();
}

float DynamicCameraControl::PitchOf(const engine::Transform& transform) {
  float pitch = transform.Euler_angles().x;
  // Makes the upper quarter of the Euler range negative: 350 becomes -10, a view tilted upwards,
  // while 30 stays 30.
  if (pitch >= 270.0f) pitch -= 360.0f;
  if (std::abs(pitch) >= 360.0f) pitch = std::fmod(pitch, 360.0f);
  return pitch;
}

bool DynamicCameraControl::ChangeZoom(float delta_zoom) {
  smooth_finish_zoom_timer = 0.0f;
  last_delta_zoom = delta_zoom;
  engine::render::Camera* camera = Camera();
  if (!camera) return false;
  const float field_of_view = camera->Field_of_view() + delta_zoom;
  // The drag's direction is tested with the limit, so a value outside the range can still move
  // back. With the default limits, 35 plus -30 gives 5, which is set to 7 and reported as false;
  // landing exactly on 7 also returns false.
  if (delta_zoom < 0.0f && field_of_view <= field_of_view_for_max_zoom) {
    camera->Field_of_view(field_of_view_for_max_zoom);
    return false;
  }
  if (delta_zoom > 0.0f && field_of_view >= field_of_view_for_min_zoom) {
    camera->Field_of_view(field_of_view_for_min_zoom);
    return false;
  }
  camera->Field_of_view(field_of_view);
  return true;
}

void DynamicCameraControl::GainLerpDampingSmoothly() {
  current_lerp_change_time = 0.0f;
  // Scales elapsed seconds to a curve position from 0 to 1: a total of 2 s gives a rate of 0.5, so
  // after 1 s the curve is read at 0.5.
  change_time_rate = total_lerp_change_time > 0.0f ? 1.0f / total_lerp_change_time : 1.0f;
  current_rotation_damping_curve = &rotation_damping_gain_curve;
  current_movement_damping_curve = &movement_damping_gain_curve;
}

void DynamicCameraControl::ReduceLerpDampingSmoothly() {
  current_lerp_change_time = 0.0f;
  change_time_rate = total_lerp_change_time > 0.0f ? 1.0f / total_lerp_change_time : 1.0f;
  current_rotation_damping_curve = &rotation_damping_reducing_curve;
  current_movement_damping_curve = &movement_damping_reducing_curve;
}

void DynamicCameraControl::StabilizeAxles() {
  engine::Transform* vertical = TransformOf(target_vertical_axle_transform);
  engine::Transform* horizontal = TransformOf(target_horizontal_axle_transform);
  if (!vertical || !horizontal) return;
  vertical->Rotation(engine::IdentityQuat());
  if (best_view_transform) horizontal->LookAt(Camera_best_view());
  const engine::Vec3 angles = horizontal->Euler_angles();
  horizontal->Euler_angles(engine::Vec3(angles.x, angles.y, 0.0f));
}

void DynamicCameraControl::SaveCameraPositionAndRotation() {
  engine::Transform* camera = Camera_transform();
  if (!camera) return;
  camera_previous_position = camera->Position();
  camera_previous_rotation = camera->Rotation();
}

void DynamicCameraControl::SetMovementMode(MovementMode movement_mode, engine::Transform* best_view,
                                           engine::Transform* target_center,
                                           engine::Transform* target_vertical_axle,
                                           engine::Transform* target_horizontal_axle,
                                           bool smooth_camera_motion) {
  // A null best view keeps the current one, while a null target clears its anchor, which then
  // reads as the origin.
  if (best_view) best_view_transform = &best_view->Object();
  target_center_transform = target_center ? &target_center->Object() : nullptr;
  target_vertical_axle_transform = target_vertical_axle ? &target_vertical_axle->Object() : nullptr;
  target_horizontal_axle_transform =
      target_horizontal_axle ? &target_horizontal_axle->Object() : nullptr;
  if (movement_mode == MovementMode::Bound && smooth_camera_motion) GainLerpDampingSmoothly();
  current_movement_mode = movement_mode;
}

void DynamicCameraControl::SetOutlookMode(OutlookMode outlook_mode) {
  const OutlookFeature* feature = GetOutlookFeature(outlook_mode);
  if (!feature) return;
  current_outlook_feature = *feature;
  current_outlook_mode = outlook_mode;
}

void DynamicCameraControl::FastLookAtTarget(engine::Transform* /*target_forward*/) {
  engine::Transform* camera = Camera_transform();
  if (!camera) return;
  const engine::Vec3 axle = Camera_vertical_axle();
  camera->LookAt(axle);
  camera->Position(axle);
  // With the axle at (1, 2, 3) and a bound distance of 5, the camera ends at (1, 2, -2), unrotated
  // relative to its parent.
  camera->Local_rotation(engine::IdentityQuat());
  camera->Translate(engine::Vec3(0.0f, 0.0f, -current_outlook_feature.Camera_bound_distance),
                    engine::Space::World);
  if (engine::Transform* best = TransformOf(best_view_transform)) {
    best->Position(camera->Position());
    best->Rotation(camera->Rotation());
  }
  // Without this the next follow would blend from the place the camera has just left.
  camera_previous_position = camera->Position();
  camera_previous_rotation = camera->Rotation();
}

void DynamicCameraControl::FollowTheBestPosition() {
  engine::Transform* camera = Camera_transform();
  engine::Transform* best = TransformOf(best_view_transform);
  if (!camera || !best) return;
  if (follow_to_best_position) {
    // The blend starts at the pose saved last frame, not at the current one: from x = 0 towards a
    // best view at x = 10, a damping of 0.25 gives 2.5, and a damping of 1 arrives at once.
    camera->Position(glm::mix(camera_previous_position, best->Position(), movement_lerp_damping));
  }
  if (look_at_target) {
    // Aiming comes after the move because the direction depends on the new position; the aimed
    // rotation then serves as the end point of the slerp.
    camera->LookAt(Camera_vertical_axle());
    camera->Rotation(
        glm::slerp(camera_previous_rotation, camera->Rotation(), rotation_lerp_damping));
  }
}

bool DynamicCameraControl::PitchStepAllowed(float pitch, float delta) const {
  // A step across a limit is refused whole, not shortened: with limits 0 and 90, 88 plus 3 is
  // rejected. From -10 a step of 4 passes, since -6 is nearer to the range.
  const float result = pitch + delta;
  const float outside = Outside(result, min_camera_angle, max_camera_angle);
  if (outside == 0.0f) return true;
  // A pose already outside the limits (after a mode change) may only come back.
  return outside < Outside(pitch, min_camera_angle, max_camera_angle);
}

// Turns the best view rather than the camera, which follows later in bound mode. A call marks the
// drag as recent and skips the rest of any damping ramp. The result is false when neither axis
// turned anything.
bool DynamicCameraControl::RotateAroundTarget(engine::Vec2 rotation_drag) {
  engine::Transform* best = TransformOf(best_view_transform);
  if (!best) return false;
  smooth_finish_rotation_timer = 0.0f;
  current_lerp_change_time = total_lerp_change_time;
  const bool bound = current_movement_mode == MovementMode::Bound;
  // Facing the axle first gives yaw and pitch a common starting view; the flags resume the
  // following that a pan switched off.
  if (bound) {
    best->LookAt(Camera_vertical_axle());
    follow_to_best_position = true;
    look_at_target = true;
  }
  const engine::Vec3 saved_position = best->Position();
  const engine::Quat saved_rotation = best->Rotation();
  const float rate = rotation_speed_rate;

  bool horizontal_result = false;
  if (rotation_drag.x != 0.0f) {
    engine::Transform* vertical = TransformOf(vertical_axle_transform);
    const engine::Vec3 up = vertical ? vertical->Up() : engine::axis::kUp;
    best->RotateAround(Camera_vertical_axle(), up, rotation_drag.x * rate);
    horizontal_result = true;
  }
  if (rotation_drag.y == 0.0f) return horizontal_result;

  // Both modes lower the view (raise the pitch) for a negative drag: the free
  // camera turns about its own right by -y·r; the bound best view turns about the
  // horizontal axle's right, which faces the other way, by +y·r.
  const float pitch = PitchOf(*best);
  const float pitch_step = -rotation_drag.y * rate;
  // A drag of -2 at the default rate of 1.5 asks for +3 degrees. A refused pitch keeps the yaw
  // already applied.
  if (!PitchStepAllowed(pitch, pitch_step)) return horizontal_result;
  if (bound) {
    engine::Transform* horizontal = TransformOf(horizontal_axle_transform);
    const engine::Vec3 right = horizontal ? horizontal->Right() : -best->Right();
    best->RotateAround(Camera_horizontal_axle(), right, rotation_drag.y * rate);
  } else {
    best->Rotate(engine::axis::kRight, pitch_step, engine::Space::Self);
  }

  const float best_y = best->Position().y;
  // Below the floor the best view takes the camera's position, above the ceiling its own position
  // from before the drag. Both cases bring back the earlier rotation.
  if (best_y < world_box.min.y) {
    if (engine::Transform* camera = Camera_transform()) best->Position(camera->Position());
    best->Rotation(saved_rotation);
    return horizontal_result;
  }
  if (best_y > world_box.max.y) {
    best->Position(saved_position);
    best->Rotation(saved_rotation);
    return horizontal_result;
  }
  return true;
}

// Sets the horizontal distance from the axle to camera_to_target_min_distance and keeps height and
// rotation. The transform is put on the axle at its own height, faced towards its old place and
// moved forward: with the axle at x = 0, z = 0 and a distance of 10, (3, 1, 4) becomes (6, 1, 8).
void DynamicCameraControl::PutOnOrbit(engine::Transform& transform) const {
  const engine::Vec3 position = transform.Position();
  const engine::Quat rotation = transform.Rotation();
  const engine::Vec3 axle = Camera_vertical_axle();
  transform.Position(engine::Vec3(axle.x, position.y, axle.z));
  transform.LookAt(position);
  transform.Translate(engine::Vec3(0.0f, 0.0f, camera_to_target_min_distance), engine::Space::Self);
  transform.Rotation(rotation);
}

// Bound mode switches following off so the camera can slide away from the best view; a release or
// a finished inertia switches it on again. False means that the move was refused or empty.
bool DynamicCameraControl::MoveRelativeTarget(engine::Vec2 movement_drag) {
  engine::Transform* best = TransformOf(best_view_transform);
  engine::Transform* camera = Camera_transform();
  if (!best || !camera) return false;
  smooth_finish_movement_timer = 0.0f;
  current_lerp_change_time = total_lerp_change_time;
  const bool bound = current_movement_mode == MovementMode::Bound;
  if (bound) {
    best->LookAt(Camera_vertical_axle());
    follow_to_best_position = false;
    look_at_target = false;
  }
  const engine::Vec3 saved_position = best->Position();
  const engine::Quat saved_rotation = best->Rotation();
  auto restore = [&] {
    best->Position(saved_position);
    best->Rotation(saved_rotation);
  };

  const float fov_factor = movement_to_fov_damping_curve.Empty()
                               ? 1.0f
                               : movement_to_fov_damping_curve.Evaluate(Field_of_view());
  // A curve factor of 0.5 turns a drag of 100 into 50, which at a speed of 0.0015 moves 0.075
  // units.
  const engine::Vec2 drag = movement_drag * fov_factor;
  const float speed = movement_speed;
  const float best_y = best->Position().y;
  // Heights are tested before the drag is applied, so a refusal here leaves the camera in place.
  // Under a ceiling of 2, a step of 0.15 from 1.9 would reach 2.05 and is refused.
  if (drag.y > 0.0f && (best_y > world_box.max.y || best_y + drag.y * speed > world_box.max.y)) {
    restore();
    return false;
  }
  if (drag.y < 0.0f && (best_y < world_box.min.y || best_y + drag.y * speed < world_box.min.y)) {
    restore();
    return false;
  }
  if (IsZero(drag)) return false;

  // The bound best view takes just the vertical part, so a sideways pan can be followed back. The
  // free camera rises along the world's up axis, so a vertical drag does not push it forward when
  // it looks down.
  if (bound) {
    best->Translate(engine::Vec3(0.0f, drag.y * speed, 0.0f), engine::Space::Self);
    camera->Translate(engine::Vec3(drag.x * speed, drag.y * speed, 0.0f), engine::Space::Self);
  } else {
    camera->Translate(engine::Vec3(drag.x * speed, 0.0f, 0.0f), engine::Space::Self);
    camera->Translate(engine::Vec3(0.0f, drag.y * speed, 0.0f), engine::Space::World);
  }
  // The bound best view moves along its own, possibly tilted, up axis, so its real height can
  // differ from the one tested above.
  const float moved_y = best->Position().y;
  if (moved_y < world_box.min.y || moved_y > world_box.max.y) {
    restore();
    return false;
  }
  if (bound) {
    PutOnOrbit(*best);
    PutOnOrbit(*camera);
  }
  return true;
}

void DynamicCameraControl::ClampToWorldBox() {
  engine::Transform* camera = Camera_transform();
  if (!camera) return;
  engine::Vec3 position = camera->Position();
  // std::clamp needs each minimum at or below its maximum, so a box with crossed edges must not be
  // set.
  position.x = std::clamp(position.x, world_box.min.x, world_box.max.x);
  position.y = std::clamp(position.y, world_box.min.y, world_box.max.y);
  position.z = std::clamp(position.z, world_box.min.z, world_box.max.z);
  if (position != camera->Position()) camera->Position(position);
}

void DynamicCameraControl::StartRotationInertia() {
  const float limit =
      current_movement_mode == MovementMode::Bound ? max_bound_drag_value : max_free_drag_value;
  // Each axis is capped alone. With the default limits a last drag of (5, -0.3) coasts from (2,
  // -0.3) in bound mode and from (0.5, -0.3) in free mode.
  last_rotation_drag = ClampEach(last_rotation_drag, limit);
  rotation_inertia = {true, last_rotation_drag, rotation_finish_damping_time};
  // A task runs at once up to its first wait.
  if (!RotateAroundTarget(rotation_inertia.basis)) FinishRotationInertia();
}

void DynamicCameraControl::StartMovementInertia() {
  const float limit =
      current_movement_mode == MovementMode::Bound ? max_bound_drag_value : max_free_drag_value;
  // The cap comes before the bound-mode override, so the returning x is the whole negated pan and
  // is not limited.
  last_movement_drag = ClampEach(last_movement_drag, limit);
  // In bound mode the sideways pan is undone.
  if (current_movement_mode == MovementMode::Bound) last_movement_drag.x = -total_movement_drag.x;
  movement_inertia = {true, last_movement_drag, movement_finish_damping_time};
  if (!MoveRelativeTarget(movement_inertia.basis)) FinishMovementInertia();
}

void DynamicCameraControl::FinishRotationInertia() {
  if (current_movement_mode == MovementMode::Bound) {
    follow_to_best_position = true;
    look_at_target = true;
  }
  rotation_inertia = {};
  last_rotation_drag = engine::Vec2(0.0f);
  total_rotation_drag = engine::Vec2(0.0f);
}

void DynamicCameraControl::FinishMovementInertia() {
  // MoveRelativeTarget switched following off during the coast; without these flags the bound
  // camera would stay off its best view until a later rotation or release.
  if (current_movement_mode == MovementMode::Bound) {
    follow_to_best_position = true;
    look_at_target = true;
  }
  movement_inertia = {};
  last_movement_drag = engine::Vec2(0.0f);
  total_movement_drag = engine::Vec2(0.0f);
}

// Drops both coasts without finishing them: the drag totals and the follow flags keep their
// values.
void DynamicCameraControl::StopInertias() {
  rotation_inertia = {};
  movement_inertia = {};
  last_rotation_drag = engine::Vec2(0.0f);
  last_movement_drag = engine::Vec2(0.0f);
  last_delta_zoom = 0.0f;
}

void DynamicCameraControl::AdvanceInertias(float delta_time) {
  if (rotation_inertia.running) {
    rotation_inertia.timer -= delta_time;
    if (rotation_inertia.timer < 0.0f) {
      FinishRotationInertia();
    } else {
      // The coast fades linearly: 0.05 s into a damping time of 0.2 s the fraction is 0.75, so a
      // basis of 2 gives 1.5. A timer of exactly zero yields a zero drag, which returns false and
      // ends the coast.
      last_rotation_drag =
          rotation_inertia.basis * (rotation_inertia.timer / rotation_finish_damping_time);
      if (!RotateAroundTarget(last_rotation_drag)) FinishRotationInertia();
    }
  }
  if (movement_inertia.running) {
    movement_inertia.timer -= delta_time;
    if (movement_inertia.timer < 0.0f) {
      FinishMovementInertia();
    } else {
      const float fraction = movement_inertia.timer / movement_finish_damping_time;
      // The bound x is scaled by the frame time and does not fade: a basis of -30 at 0.02 s gives
      // -0.6.
      const float x = current_movement_mode == MovementMode::Bound
                          ? movement_inertia.basis.x * delta_time
                          : movement_inertia.basis.x * fraction;
      last_movement_drag = engine::Vec2(x, movement_inertia.basis.y * fraction);
      if (!MoveRelativeTarget(last_movement_drag)) FinishMovementInertia();
    }
  }
}

void DynamicCameraControl::TeleportByTap(engine::Vec2 tap_screen_position) {
  engine::render::Camera* camera = Camera();
  if (!camera) return;
  engine::IVec2 screen{0};
  if (auto* render_system = World().Instances().Get<engine::render::RenderSystem>()) {
    screen = render_system->Framebuffer_size();
  }
  if (screen.x <= 0 || screen.y <= 0) screen = World().Input().window_size;
  if (screen.x <= 0 || screen.y <= 0) return;
  const engine::Vec4 rect = camera->Viewport_rect();
  if (rect.z <= 0.0f || rect.w <= 0.0f) return;
  // Maps the tap to a fraction of the camera's own viewport: with a rect that starts at x = 0.5
  // and is 0.5 wide, a tap at 1440 of 1920 pixels gives (0.75 - 0.5) / 0.5 = 0.5.
  const engine::Vec2 viewport_point(
      (tap_screen_position.x / static_cast<float>(screen.x) - rect.x) / rect.z,
      (tap_screen_position.y / static_cast<float>(screen.y) - rect.y) / rect.w);
  const engine::render::Ray ray = camera->ViewportPointToRay(viewport_point, screen);
  const std::uint32_t mask =
      scene_sources.teleport_layer_mask ? scene_sources.teleport_layer_mask() : 0u;
  if (mask == 0u) return;
  const auto hit = engine::physics::PhysicsWorld::Of(World()).Raycast(ray.origin, ray.direction,
                                                                      100.0f, mask, true);
  if (!hit) return;
  const engine::Vec3 center = Target_center();
  // Sharing the hit's height makes the distance purely horizontal: with the center at the origin,
  // a hit at x = 3, z = 4 is 5 away. A distance equal to the minimum counts as too near.
  const engine::Vec3 beside_skater(center.x, hit->point.y, center.z);
  if (glm::distance(hit->point, beside_skater) > camera_to_target_min_distance) {
    const float height =
        best_view_transform ? Camera_best_view().y : camera->Transform().Position().y;
    OnCorrectTeleport(engine::Vec3(hit->point.x, height, hit->point.z));
  } else {
    OnIncorrectTeleport(beside_skater);
  }
}

void DynamicCameraControl::DynamicFrameStep(const CameraGestures& gestures, float delta_time) {
  AdvanceInertias(delta_time);
  StabilizeAxles();

  // A menu blocks new gestures but not the releases below, so a drag that ends over it still
  // resumes following.
  if (!Pointer_is_over_menu()) {
    // One gesture wins per frame: tap, then movement, rotation and zoom. In bound mode a tap does
    // nothing yet still hides that frame's drags; a screen animation holds back rotation but not
    // zoom.
    if (IsZero(gestures.tap_screen_position)) {
      if (!IsZero(gestures.movement_drag)) {
        last_movement_drag = gestures.movement_drag;
        total_movement_drag += gestures.movement_drag;
        MoveRelativeTarget(gestures.movement_drag);
      } else if (!Screen_animation_in_progress() && !IsZero(gestures.rotation_drag)) {
        last_rotation_drag = gestures.rotation_drag;
        total_rotation_drag += gestures.rotation_drag;
        RotateAroundTarget(gestures.rotation_drag);
      } else if (gestures.delta_zoom != 0.0f) {
        last_delta_zoom = gestures.delta_zoom;
        total_delta_zoom += gestures.delta_zoom;
        ChangeZoom(gestures.delta_zoom);
      }
    } else if (current_movement_mode == MovementMode::Free) {
      TeleportByTap(gestures.tap_screen_position);
    }
  }

  const bool bound = current_movement_mode == MovementMode::Bound;
  if (gestures.rotation_pointer_pressed_up) {
    if (bound) {
      follow_to_best_position = true;
      look_at_target = true;
    }
    // The timer holds the time since the last applied drag, as the end of each frame adds to it.
    // With a timeout of 0.1 s, a release 0.016 s after the drag coasts, while one after a 0.15 s
    // pause does not.
    if (smooth_rotation_finish && smooth_finish_rotation_timer < last_drag_timeout) {
      StartRotationInertia();
    } else {
      total_rotation_drag = engine::Vec2(0.0f);
    }
  }
  if (gestures.movement_pointer_pressed_up) {
    if (bound) {
      follow_to_best_position = true;
      look_at_target = true;
    }
    if (smooth_movement_finish && smooth_finish_movement_timer < last_drag_timeout) {
      StartMovementInertia();
    } else {
      total_movement_drag = engine::Vec2(0.0f);
    }
  }
  if (gestures.zoom_pointer_pressed_up) {
    // Zoom has no inertia: one that would start ends at once.
    if (smooth_zoom_finish && smooth_finish_zoom_timer < last_drag_timeout) last_delta_zoom = 0.0f;
    total_delta_zoom = 0.0f;
  }

  if (current_lerp_change_time < total_lerp_change_time) {
    current_lerp_change_time =
        std::min(current_lerp_change_time + delta_time, total_lerp_change_time);
  }
  const float curve_time = current_lerp_change_time * change_time_rate;
  auto evaluate = [curve_time](const engine::Curve* curve) {
    // A missing or empty curve gives 1, which makes the follow land on its target without
    // smoothing.
    return curve && !curve->Empty() ? curve->Evaluate(curve_time) : 1.0f;
  };
  rotation_lerp_damping = evaluate(current_rotation_damping_curve);
  movement_lerp_damping = evaluate(current_movement_damping_curve);

  // Following pauses while the movement fingers are down, or it would pull against the pan.
  if (bound && !gestures.movement_pointer_pressed_down) FollowTheBestPosition();

  if (engine::Transform* camera = Camera_transform()) {
    // Blending two level rotations can leave a tilt. It is turned back about the camera's own
    // forward axis, which keeps the viewing direction.
    const float roll = camera->Euler_angles().z;
    if (roll != 0.0f) camera->Rotate(engine::Vec3(0.0f, 0.0f, -roll), engine::Space::Self);
  }
  // Clamping follows all motion of the step, so the pose OnLateUpdate saves already lies in the
  // box.
  ClampToWorldBox();

  // Counting comes after the release tests, so a drag and release in the same frame compare
  // against zero.
  if (smooth_rotation_finish) smooth_finish_rotation_timer += delta_time;
  if (smooth_movement_finish) smooth_finish_movement_timer += delta_time;
  if (smooth_zoom_finish) smooth_finish_zoom_timer += delta_time;
}

}  // namespace orvant::velmora
