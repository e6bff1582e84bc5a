#pragma once

// DynamicCameraControl: turns the gestures of a frame into camera motion with
// nothing tied to the skater. In bound mode the camera orbits a vertical axle and
// follows a best-view point that the gestures move, with damping; in free mode the
// gestures fly the camera itself (it is its own best view) and a tap on the
// teleport layers moves it. Zoom changes the field of view between two limits;
// releasing a fast drag lets it coast for a moment (inertia). The camera never
// leaves the world box.
//
// Inertias are resumable steps advanced at the start of each frame step, one of
// each kind at a time: a new one replaces the old, and disabling the component
// ends them.

#include <cstdint>
#include <vector>

#include "camera/base_camera_control.h"
#include "camera/camera_gestures.h"
#include "camera/camera_scene_sources.h"
#include "camera/outlook_feature.h"
#include "core/enumerations.h"
#include "engine/core/curve.h"

namespace orvant::velmora {

class DynamicCameraControl : public BaseCameraControl {
 public:
  // --- scene content ---
  // Follow damping over the change time taken as a fraction (0..1) of it.
  engine::Curve rotation_damping_gain_curve;
  engine::Curve movement_damping_gain_curve;
  engine::Curve rotation_damping_reducing_curve;
  engine::Curve movement_damping_reducing_curve;
  // Factor on movement drags over the field of view in degrees.
  engine::Curve movement_to_fov_damping_curve;
  float max_bound_drag_value = 2.0f;
  float max_free_drag_value = 0.5f;
  float last_drag_timeout = 0.1f;  // seconds
  float field_of_view_on_start = 35.0f;
  float field_of_view_for_min_zoom = 77.0f;
  float field_of_view_for_max_zoom = 7.0f;
  float rotation_finish_damping_time = 0.2f;  // seconds
  float rotation_speed_rate = 1.5f;           // degrees per drag unit
  float movement_finish_damping_time = 0.2f;  // seconds
  float movement_speed_rate = 1.5f;           // movement_speed = this × 0.001
  std::vector<OutlookFeature> outlook_features;
  // What the camera reads from the level.
  CameraSceneSources scene_sources;

  // --- properties ---
  float Field_of_view_on_start() const { return field_of_view_on_start; }
  float Field_of_view_for_min_zoom() const { return field_of_view_for_min_zoom; }
  float Field_of_view_for_max_zoom() const { return field_of_view_for_max_zoom; }
  // The camera's field of view; 0 without a camera.
  float Field_of_view() const;
  const OutlookFeature* Current_outlook_feature() const;
  void Smooth_rotation_finish(bool value) { smooth_rotation_finish = value; }
  void Smooth_movement_finish(bool value) { smooth_movement_finish = value; }
  void Smooth_zoom_finish(bool value) { smooth_zoom_finish = value; }
  MovementMode Current_movement_mode() const { return current_movement_mode; }
  OutlookMode Current_outlook_mode() const { return current_outlook_mode; }
  float Camera_to_target_min_distance() const { return camera_to_target_min_distance; }
  float Movement_speed() const { return movement_speed; }
  float Min_camera_angle() const { return min_camera_angle; }
  float Max_camera_angle() const { return max_camera_angle; }
  bool Follow_to_best_position() const { return follow_to_best_position; }
  bool Look_at_target() const { return look_at_target; }
  float Rotation_lerp_damping() const { return rotation_lerp_damping; }
  float Movement_lerp_damping() const { return movement_lerp_damping; }
  float Current_lerp_change_time() const { return current_lerp_change_time; }
  float Total_lerp_change_time() const { return total_lerp_change_time; }
  engine::Vec2 Last_rotation_drag() const { return last_rotation_drag; }
  engine::Vec2 Total_rotation_drag() const { return total_rotation_drag; }
  engine::Vec2 Last_movement_drag() const { return last_movement_drag; }
  engine::Vec2 Total_movement_drag() const { return total_movement_drag; }
  bool Rotation_inertia_is_running() const { return rotation_inertia.running; }
  bool Movement_inertia_is_running() const { return movement_inertia.running; }
  // Null when none.
  engine::Transform* Best_view_transform() const;
  // The world box, read before the first frame (or set here).
  CameraWorldBox World_box() const;
  void World_box(const CameraWorldBox& box);
  // Reads the box from the level's sources now.
  void ReadWorldBox();

  // Positions of the skater's anchors; (0, 0, 0) when missing.
  engine::Vec3 Target_center() const;
  engine::Vec3 Target_vertical_axle() const;
  engine::Vec3 Target_horizontal_axle() const;

  // The first record with `outlook_mode`, or null.
  const OutlookFeature* GetOutlookFeature(OutlookMode outlook_mode) const;

  // False when the field of view hit a limit (it then stands exactly at the limit).
  bool ChangeZoom(float delta_zoom);
  // Restart the damping clock with the gain or the reducing curves.
  void GainLerpDampingSmoothly();
  void ReduceLerpDampingSmoothly();

  void OnCreated() override;
  void OnDisabled() override;
  void OnStart() override;

  virtual engine::Vec3 Camera_best_view() const;
  virtual engine::Vec3 Camera_vertical_axle() const;
  virtual engine::Vec3 Camera_horizontal_axle() const;
  // The frame step with the gestures the level's sources give.
  void OnLateUpdate() override;
  virtual void StabilizeAxles();
  virtual void SaveCameraPositionAndRotation();
  virtual void SetMovementMode(MovementMode movement_mode, engine::Transform* best_view,
                               engine::Transform* target_center,
                               engine::Transform* target_vertical_axle,
                               engine::Transform* target_horizontal_axle,
                               bool smooth_camera_motion);
  virtual void SetOutlookMode(OutlookMode outlook_mode);
  virtual void FastLookAtTarget(engine::Transform* target_forward_direction_transform);
  virtual void FollowTheBestPosition();
  virtual void OnCorrectTeleport(engine::Vec3 camera_position) { (void)camera_position; }
  virtual void OnIncorrectTeleport(engine::Vec3 camera_position) { (void)camera_position; }
  // True when the best view moved.
  virtual bool RotateAroundTarget(engine::Vec2 rotation_drag);
  virtual bool MoveRelativeTarget(engine::Vec2 movement_drag);

 protected:
  struct InertiaStep {
    bool running = false;
    engine::Vec2 basis{0.0f};
    float timer = 0.0f;
  };

  // Steps 1 to 8 of a frame (the axles, the gestures, the releases, the damping,
  // the follow, the roll and the world box), with the inertias advanced first.
  void DynamicFrameStep(const CameraGestures& gestures, float delta_time);
  bool Pointer_is_over_menu() const;
  bool Screen_animation_in_progress() const;
  // The camera's pitch in degrees in [-90, 90]: positive looks down.
  static float PitchOf(const engine::Transform& transform);
  // The camera's position clamped into the world box.
  void ClampToWorldBox();
  void StartRotationInertia();
  void StartMovementInertia();
  void StopInertias();
  void AdvanceInertias(float delta_time);
  void FinishRotationInertia();
  void FinishMovementInertia();
  // Casts the tap's ray against the teleport layers (free mode).
  void TeleportByTap(engine::Vec2 tap_screen_position);
  // Puts `transform` back on the orbit around the target's vertical axle.
  void PutOnOrbit(engine::Transform& transform) const;
  // Whether a pitch step of `delta` degrees from `pitch` is allowed by the limits.
  bool PitchStepAllowed(float pitch, float delta) const;

  OutlookFeature current_outlook_feature;
  bool smooth_rotation_finish = false;
  bool smooth_movement_finish = false;
  bool smooth_zoom_finish = false;
  MovementMode current_movement_mode = MovementMode::Bound;
  OutlookMode current_outlook_mode = OutlookMode::Left;
  float camera_to_target_min_distance = 0.0f;
  float movement_speed = 0.0015f;
  float min_camera_angle = 0.0f;
  float max_camera_angle = 90.0f;
  bool follow_to_best_position = true;
  bool look_at_target = true;
  float change_time_rate = 1.0f;
  float total_lerp_change_time = 2.0f;
  float current_lerp_change_time = 1.0f;
  float rotation_lerp_damping = 1.0f;
  float movement_lerp_damping = 1.0f;
  const engine::Curve* current_rotation_damping_curve = nullptr;
  const engine::Curve* current_movement_damping_curve = nullptr;
  engine::WeakRef<engine::SceneObject> target_center_transform;
  engine::WeakRef<engine::SceneObject> target_vertical_axle_transform;
  engine::WeakRef<engine::SceneObject> target_horizontal_axle_transform;
  engine::WeakRef<engine::SceneObject> vertical_axle_transform;
  engine::WeakRef<engine::SceneObject> horizontal_axle_transform;
  engine::WeakRef<engine::SceneObject> best_view_transform;
  engine::Vec2 last_rotation_drag{0.0f};
  engine::Vec2 total_rotation_drag{0.0f};
  float smooth_finish_rotation_timer = 0.0f;
  engine::Vec2 last_movement_drag{0.0f};
  engine::Vec2 total_movement_drag{0.0f};
  float smooth_finish_movement_timer = 0.0f;
  float last_delta_zoom = 0.0f;
  float total_delta_zoom = 0.0f;
  float smooth_finish_zoom_timer = 0.0f;
  CameraWorldBox world_box;
  InertiaStep rotation_inertia;
  InertiaStep movement_inertia;
};

}  // namespace orvant::velmora
