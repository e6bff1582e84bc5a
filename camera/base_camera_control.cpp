/*
 * Looks up the object's camera at creation and copies its position and rotation as the starting
 * pose.
 */
#include "camera/base_camera_control.h"

#include "engine/core/scene_object.h"
#include "engine/core/transform.h"
#include "engine/render/camera.h"

namespace orvant::velmora {

engine::Transform* BaseCameraControl::Camera_transform() const {
  engine::render::Camera* camera = Camera();
  return camera ? &camera->Transform() : nullptr;
}

void BaseCameraControl::OnCreated() {
  if (!camera_component) camera_component = Object().GetComponent<engine::render::Camera>();
  // Without a camera the starting pose keeps its defaults, the origin and the identity rotation.
  if (engine::Transform* transform = Camera_transform()) {
    camera_starting_position = transform->Position();
    camera_starting_rotation = transform->Rotation();
  }
}

}  // namespace orvant::velmora
