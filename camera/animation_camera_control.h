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

#include <vector>

#include "app/main_level_links.h"
#include "core/enumerations.h"
#include "engine/core/curve.h"
#include "engine/core/instance_component.h"
#include "engine/core/math.h"
#include "engine/core/weak_ref.h"
#include "model/model_links.h"

namespace velmora::engine {
class Transform;
namespace render {
class Camera;
}
}  // namespace velmora::engine

namespace orvant::velmora {

namespace engine = ::velmora::engine;

// Distances of one outlook preset.
struct OutlookFeature {
  OutlookMode Outlook_mode = OutlookMode::Left;
  float Target_collider_radius = 1.0f;
  float Target_collider_height = 2.0f;
  float Camera_collider_radius = 0.01f;
  float Camera_bound_distance = 5.0f;
  float Lerp_change_time = 2.0f;
};

// The gestures of one frame as the camera reads them (from DeviceInputManager).
struct CameraGestures {
  engine::Vec2 tap_screen_position{0.0f};  // (0, 0): no tap this frame
  engine::Vec2 rotation_drag{0.0f};
  engine::Vec2 movement_drag{0.0f};
  float delta_zoom = 0.0f;
  bool rotation_pointer_pressed_up = false;
  bool movement_pointer_pressed_down = false;
  bool movement_pointer_pressed_up = false;
  bool zoom_pointer_pressed_up = false;
};

class AnimationCameraControl : public engine::InstanceComponent<AnimationCameraControl>,
                               public ModelCameraLink,
                               public MainLevelCameraLink {
 public:
  engine::render::Camera* Camera() const;
  engine::Transform* Camera_transform() const;

  MovementMode Current_movement_mode() const override;
  OutlookMode Current_outlook_mode() const;
  const OutlookFeature* Current_outlook_feature() const;
  // The first record of the preset, or null.
  const OutlookFeature* GetOutlookFeature(OutlookMode outlook_mode) const;

  // Null targets are allowed (the camera then keeps its place).
  void SetMovementMode(MovementMode movement_mode, engine::Transform* best_view,
                       engine::Transform* target_center, engine::Transform* target_vertical_axle,
                       engine::Transform* target_horizontal_axle, bool smooth_camera_motion);
  void SetOutlookMode(OutlookMode outlook_mode);
  void FastLookAtTarget(engine::Transform* target_forward_direction_transform);
  // False when the field of view hit a limit (it then stands exactly at the limit).
  bool ChangeZoom(float delta_zoom);
  void GainLerpDampingSmoothly() override;
  void ReduceLerpDampingSmoothly();

  float Field_of_view() const;
  float Field_of_view_for_min_zoom() const;
  float Field_of_view_for_max_zoom() const;
  // Yaw and pitch of the camera in degrees, and its distance from the vertical axle.
  float Yaw() const;
  float Pitch() const;
  float Distance() const;

  float Additional_rotation_around_y() const;
  void Additional_rotation_around_y(float degrees);

  // MainLevelCameraLink
  bool Camera_is_enabled() const override;
  void EnableCamera() override;

  // One frame step with the given gestures (the late update gathers them from the
  // device input); tests call it directly.
  void Step(const CameraGestures& gestures, float delta_time);

  // The implementation adds its fields and hooks here.
};

}  // namespace orvant::velmora
