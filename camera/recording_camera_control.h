#pragma once

// RecordingCameraControl: the camera that renders the pictures of the frames
// strip off screen. Its camera component is never enabled: it draws only when
// the strip recorder asks it to render into a cell (render::Camera::Render).
// The component itself is enabled while a strip is being recorded, and the
// animation camera skips its frame work then (CameraRecordingLink).
//
// One live instance a World, registered when created. Its object is placed by
// the recorder at the animation camera's pose (or at the model's best-view
// point), with the recording field of view and culling mask.

#include <cstdint>

#include "camera/base_camera_control.h"
#include "camera/recording_camera_link.h"
#include "engine/core/instance_component.h"
#include "engine/core/math.h"
#include "engine/core/weak_ref.h"

namespace velmora::engine::render {
class Camera;
}

namespace orvant::velmora {

namespace engine = ::velmora::engine;

class RecordingCameraControl : public BaseCameraControl, public CameraRecordingLink {
 public:
  using InstanceType = RecordingCameraControl;
  static RecordingCameraControl* Instance(engine::World& world) {
    return engine::Instance<RecordingCameraControl>::Get(world);
  }
  static RecordingCameraControl* Instance() {
    return engine::Instance<RecordingCameraControl>::Get();
  }

  // --- configured in the scene ---
  // The camera that draws the cells; the camera on this object when unset.
  engine::WeakRef<engine::render::Camera> main_camera;
  // Layers drawn when recording the model, and when recording the screen.
  uint32_t record_model_culling_mask = 0xffffffffu;
  uint32_t record_screen_culling_mask = 0xffffffffu;
  float canvas_plane_distance = 0.1f;
  float record_model_field_of_view = 30.0f;  // degrees
  float target_field_of_view = 30.0f;        // degrees
  uint32_t target_culling_mask = 0;          // nothing

  engine::render::Camera* Main_camera() const { return main_camera.Get(); }
  uint32_t Record_model_culling_mask() const { return record_model_culling_mask; }
  uint32_t Record_screen_culling_mask() const { return record_screen_culling_mask; }
  float Canvas_plane_distance() const { return canvas_plane_distance; }
  float Recording_field_of_view() const { return record_model_field_of_view; }
  float Target_field_of_view() const { return target_field_of_view; }
  void Target_field_of_view(float degrees) { target_field_of_view = degrees; }
  uint32_t Target_culling_mask() const { return target_culling_mask; }
  void Target_culling_mask(uint32_t mask) { target_culling_mask = mask; }

  // Enabled: a strip is being recorded.
  bool Is_recording() const { return Is_active_and_enabled(); }
  // CameraRecordingLink: the animation camera leaves its frames alone meanwhile.
  bool Recording_camera_is_enabled() const override { return Is_recording(); }
  // True while `world` has a recording camera that is enabled: the animation
  // camera leaves the frame alone then.
  static bool RecordingInProgress(engine::World& world) {
    RecordingCameraControl* control = Instance(world);
    return control != nullptr && control->Is_recording();
  }

  // Takes the model recording's field of view and culling mask, stands at
  // `position` with `rotation` and is enabled.
  void BeginModelRecording(engine::Vec3 position, engine::Quat rotation);
  // Moves the camera between pictures (the pose follows the model).
  void Place(engine::Vec3 position, engine::Quat rotation);
  void EndRecording();

  void OnCreated() override;
  void OnEnabled() override;
  void OnDisabled() override;
  void OnUpdate() override;

 private:
  void ApplyTargets();
};

}  // namespace orvant::velmora
