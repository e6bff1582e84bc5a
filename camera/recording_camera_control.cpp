/*
 * Poses a camera and gives it the field of view and culling mask for a recording.
 * BeginModelRecording stores the targets, moves the rig and enables the component, which leads
 * through OnEnabled to ApplyTargets. Place can then move the rig again, and EndRecording disables
 * the component, whose enabled state doubles as the recording flag.
 */
#include "camera/recording_camera_control.h"

#include "engine/core/scene_object.h"
#include "engine/core/transform.h"
#include "engine/render/camera.h"

namespace orvant::velmora {

void RecordingCameraControl::OnCreated() {
  engine::Instance<RecordingCameraControl>::Get(World());
  // The two references fill each other: main_camera is offered before the base call, and
  // camera_component fills an unset main_camera after it.
  if (!camera_component) camera_component = main_camera;
  BaseCameraControl::OnCreated();
  if (!main_camera) main_camera = camera_component;
  camera_previous_position = camera_starting_position;
  camera_previous_rotation = camera_starting_rotation;
  // Off until a recording asks for it; the camera never draws by itself.
  if (engine::render::Camera* camera = main_camera.Get()) camera->SetEnabled(false);
  SetEnabled(false);
}

void RecordingCameraControl::OnEnabled() { ApplyTargets(); }

void RecordingCameraControl::OnDisabled() {
  if (engine::render::Camera* camera = main_camera.Get()) camera->SetEnabled(false);
}

void RecordingCameraControl::OnUpdate() {
  engine::render::Camera* camera = main_camera.Get();
  if (camera != nullptr && camera->Field_of_view() != target_field_of_view)
    camera->Field_of_view(target_field_of_view);
}

void RecordingCameraControl::ApplyTargets() {
  engine::render::Camera* camera = main_camera.Get();
  if (camera == nullptr) return;
  camera->SetEnabled(false);
  camera->Field_of_view(target_field_of_view);
  camera->Culling_mask(target_culling_mask);
}

void RecordingCameraControl::BeginModelRecording(engine::Vec3 position, engine::Quat rotation) {
  camera_previous_position = Transform().Position();
  camera_previous_rotation = Transform().Rotation();
  // Both targets are set before the component is enabled, because OnEnabled copies them to the
  // camera.
  Target_field_of_view(Recording_field_of_view());
  Target_culling_mask(Record_model_culling_mask());
  Place(position, rotation);
  if (Enabled()) {
    ApplyTargets();
  } else {
    SetEnabled(true);
  }
}

void RecordingCameraControl::Place(engine::Vec3 position, engine::Quat rotation) {
  // The camera may sit on a child object; the whole rig moves.
  Transform().Position(position);
  Transform().Rotation(rotation);
  // A camera on this same object was placed by the calls above; one on another object needs the
  // pose itself.
  if (engine::render::Camera* camera = main_camera.Get();
      camera != nullptr && &camera->Object() != &Object()) {
    camera->Transform().Position(position);
    camera->Transform().Rotation(rotation);
  }
}

void RecordingCameraControl::EndRecording() { SetEnabled(false); }

}  // namespace orvant::velmora
