/*
 * Switches a sky camera on and off together with its component and copies the main camera's field
 * of view to it. OnCreated adds a stage hook that captures this object and runs the copy, so
 * OnDestroyed has to remove the hook again.
 */
#include "camera/skybox_camera_control.h"

#include "engine/core/scene_object.h"
#include "engine/render/camera.h"

namespace orvant::velmora {

void SkyboxCameraControl::OnCreated() {
  engine::Instance<SkyboxCameraControl>::Get(World());
  BaseCameraControl::OnCreated();
  camera_previous_position = camera_starting_position;
  camera_previous_rotation = camera_starting_rotation;
  // After the late updates, before the cameras draw.
  follow_hook_ = World().AddStageHook(engine::FrameStage::Physics_contacts,
                                      [this](engine::World&) { FollowFieldOfView(); });
  if (engine::render::Camera* camera = Camera()) camera->SetEnabled(false);
  SetEnabled(false);
}

void SkyboxCameraControl::OnEnabled() {
  engine::render::Camera* camera = Camera();
  if (camera == nullptr) return;
  camera->Culling_mask(0);
  camera->Clear_mode(clear_flags);
  camera->SetEnabled(true);
  FollowFieldOfView();
}

void SkyboxCameraControl::OnDisabled() {
  if (engine::render::Camera* camera = Camera()) camera->SetEnabled(false);
}

void SkyboxCameraControl::OnDestroyed() {
  // An id of 0 stands for no hook; resetting it keeps a second call from removing the same hook
  // twice.
  if (follow_hook_ != 0) World().RemoveStageHook(follow_hook_);
  follow_hook_ = 0;
}

void SkyboxCameraControl::FollowFieldOfView() {
  // The hook stays installed while the component is disabled, so the state is tested here.
  if (!Is_active_and_enabled()) return;
  engine::render::Camera* camera = Camera();
  const engine::render::Camera* main = main_camera.Get();
  if (camera == nullptr || main == nullptr) return;
  if (camera->Field_of_view() != main->Field_of_view())
    camera->Field_of_view(main->Field_of_view());
}

}  // namespace orvant::velmora
