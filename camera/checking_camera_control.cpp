/*
 * Switches a camera and its post-processing component on and off together, following this
 * component's own enabled state.
 */
#include "camera/checking_camera_control.h"

#include "engine/render/camera.h"

namespace orvant::velmora {

void CheckingCameraControl::OnCreated() { engine::Instance<CheckingCameraControl>::Get(World()); }

void CheckingCameraControl::OnEnabled() { Switch(true); }

void CheckingCameraControl::OnDisabled() { Switch(false); }

void CheckingCameraControl::Switch(bool enabled) {
  // The references are tested separately, so a missing one does not stop the other.
  if (engine::render::Camera* camera = checking_camera.Get()) camera->SetEnabled(enabled);
  if (engine::Component* effects = post_processing.Get()) effects->SetEnabled(enabled);
}

}  // namespace orvant::velmora
