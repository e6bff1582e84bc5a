#pragma once

// The cameras of the player. BaseCameraControl holds the camera and its starting
// and previous pose; DynamicCameraControl turns the gestures of the device input
// into orbit, pan and zoom with damping, inertia, pitch limits, modes and the
// world box, with nothing tied to the skater; AnimationCameraControl (one live
// instance) is the player's camera: its axles follow the current model's centre
// offset, it has the eleven outlook presets, teleport by tap in free mode, and it
// pauses the animation while the camera is dragged with two fingers.
//
// This header is the contract the player screen and the main level use; the
// implementation adds its fields and private operations.
//
// The level around the camera is read through `scene_sources` (the main level's
// builder binds them), the player screen through CameraPlayerLink and the
// recording camera through CameraRecordingLink, each found when needed; the
// current model is the models control's.

#include <vector>

#include "app/main_level_links.h"
#include "camera/camera_gestures.h"
#include "camera/dynamic_camera_control.h"
#include "camera/outlook_feature.h"
#include "core/enumerations.h"
#include "engine/core/curve.h"
#include "engine/core/instance_component.h"
#include "engine/core/math.h"
#include "engine/core/weak_ref.h"
#include "model/model_adaptive.h"
#include "model/model_links.h"

namespace velmora::engine {
class Transform;
namespace render {
class Camera;
}
namespace physics {
class Collider;
class SphereCollider;
}  // namespace physics
}  // namespace velmora::engine

namespace orvant::velmora {

namespace engine = ::velmora::engine;

class AnimationCameraControl : public DynamicCameraControl,
                               public ModelCameraLink,
                               public MainLevelCameraLink,
                               public ModelColliderSizeLink {
 public:
  // The first instance added to a World registers itself.
  using InstanceType = AnimationCameraControl;
  static AnimationCameraControl* Instance(engine::World& world) {
    return engine::Instance<AnimationCameraControl>::Get(world);
  }
  static AnimationCameraControl* Instance() {
    return engine::Instance<AnimationCameraControl>::Get();
  }
  // True when this camera is the registered instance.
  bool Is_instance() { return World().Instances().Lookup(typeid(AnimationCameraControl)) == this; }

  // Error shown when the delayed teleport finds no best view.
  static constexpr const char* kTeleportWithoutBestViewText =
      "Cannot teleport player because <best_view_transform> is NULL!";

  // --- scene content ---
  float bound_min_camera_to_model_angle = -89.9f;
  float bound_max_camera_to_model_angle = 89.9f;
  float free_min_camera_to_model_angle = -69.9f;
  float free_max_camera_to_model_angle = 69.9f;
  float camera_collision_distance = 0.1f;

  engine::render::Camera* Camera() const { return DynamicCameraControl::Camera(); }
  engine::Transform* Camera_transform() const { return DynamicCameraControl::Camera_transform(); }

  MovementMode Current_movement_mode() const override { return current_movement_mode; }
  OutlookMode Current_outlook_mode() const { return current_outlook_mode; }
  const OutlookFeature* Current_outlook_feature() const {
    return DynamicCameraControl::Current_outlook_feature();
  }
  // The first record of the preset, or null.
  const OutlookFeature* GetOutlookFeature(OutlookMode outlook_mode) const {
    return DynamicCameraControl::GetOutlookFeature(outlook_mode);
  }

  // Null targets are allowed (the camera then keeps its place).
  void SetMovementMode(MovementMode movement_mode, engine::Transform* best_view,
                       engine::Transform* target_center, engine::Transform* target_vertical_axle,
                       engine::Transform* target_horizontal_axle,
                       bool smooth_camera_motion) override;
  void SetOutlookMode(OutlookMode outlook_mode) override;
  void FastLookAtTarget(engine::Transform* target_forward_direction_transform) override;
  // False when the field of view hit a limit (it then stands exactly at the limit).
  bool ChangeZoom(float delta_zoom) { return DynamicCameraControl::ChangeZoom(delta_zoom); }
  void GainLerpDampingSmoothly() override { DynamicCameraControl::GainLerpDampingSmoothly(); }
  void ReduceLerpDampingSmoothly() { DynamicCameraControl::ReduceLerpDampingSmoothly(); }

  float Field_of_view() const { return DynamicCameraControl::Field_of_view(); }
  float Field_of_view_for_min_zoom() const { return field_of_view_for_min_zoom; }
  float Field_of_view_for_max_zoom() const { return field_of_view_for_max_zoom; }
  // Yaw and pitch of the camera in degrees, and its distance from the vertical axle.
  float Yaw() const;
  float Pitch() const;
  float Distance() const;

  float Additional_rotation_around_y() const { return additional_rotation_around_y; }
  void Additional_rotation_around_y(float degrees) { additional_rotation_around_y = degrees; }
  float Rotation_around_y_for_fullscreen() const { return rotation_around_y_for_fullscreen; }
  float Rotation_around_y_for_collapsed_window() const {
    return rotation_around_y_for_collapsed_window;
  }
  float Rotation_around_y_for_expanded_window() const {
    return rotation_around_y_for_expanded_window;
  }
  float Rotation_around_y_for_half_expanded_window() const {
    return rotation_around_y_for_half_expanded_window;
  }

  // The skater's collider while the camera's sphere is inside it; null otherwise.
  engine::physics::Collider* Model_collider() const { return model_collider.Get(); }
  engine::physics::SphereCollider* Camera_collider() const { return camera_collider.Get(); }
  bool Teleport_is_pending() const { return teleport_delay.running; }
  bool Pause_task_is_running() const { return pause_task.running; }
  // The current model (the models control's) as an adapted model; null when none.
  ModelAdaptive* Current_model() const;

  // MainLevelCameraLink
  bool Camera_is_enabled() const override;
  void EnableCamera() override;

  // ModelColliderSizeLink: the sizes of the preset's record (the defaults without one).
  float Target_collider_height(OutlookMode outlook_mode) const override;
  float Target_collider_radius(OutlookMode outlook_mode) const override;

  // One frame step with the given gestures (the late update gathers them from the
  // device input); tests call it directly.
  void Step(const CameraGestures& gestures, float delta_time);

  engine::Vec3 Camera_vertical_axle() const override;
  engine::Vec3 Camera_horizontal_axle() const override;
  void OnCorrectTeleport(engine::Vec3 camera_position) override;
  void OnIncorrectTeleport(engine::Vec3 camera_position) override;
  bool RotateAroundTarget(engine::Vec2 rotation_drag) override;
  bool MoveRelativeTarget(engine::Vec2 movement_drag) override;
  void SaveCameraPositionAndRotation() override {}
  void ApplyVerticalLayout() override {}
  void ApplyHorizontalLayout() override {}

  void OnEnabled() override;
  void OnDisabled() override;
  void OnLateUpdate() override;
  void OnTriggerEnter(engine::Component& other_collider) override;
  void OnTriggerExit(engine::Component& other_collider) override;

 private:
  struct TeleportDelay {
    bool running = false;
    engine::Vec3 position{0.0f};
    float remaining = 0.0f;  // seconds
  };
  struct PauseTask {
    bool running = false;
    engine::WeakRef<Model> model;
  };

  // Stops the delayed teleport and the pause task (the paused model is left as it is).
  void StopOwnTasks();
  void AdvanceTeleportDelay(float delta_time);
  void AdvancePauseTask(const CameraGestures& gestures);
  // The outlook becomes Random and the player's icon follows while the player is active.
  void SwitchToRandomOutlook();
  void CreateCameraCollider();
  // (x, height of the ice's collider, z); `p`'s own height without an ice collider.
  engine::Vec3 OnIce(engine::Vec3 p) const;

  float rotation_around_y_for_fullscreen = 0.0f;
  float rotation_around_y_for_collapsed_window = 1.0f;
  float rotation_around_y_for_expanded_window = 5.5f;
  float rotation_around_y_for_half_expanded_window = 2.5f;
  float additional_rotation_around_y = 0.0f;
  mutable engine::Vec3 vertical_axle{0.0f};
  mutable engine::Vec3 horizontal_axle{0.0f};
  engine::WeakRef<engine::physics::SphereCollider> camera_collider;
  engine::WeakRef<engine::physics::Collider> model_collider;
  TeleportDelay teleport_delay;
  PauseTask pause_task;
};

}  // namespace orvant::velmora
