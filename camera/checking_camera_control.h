#pragma once

// CheckingCameraControl: the camera with post-processing that draws the scene
// while the quality detection measures how heavy it is for the device.
// Enabling the component enables the camera and its post-processing; disabling
// it disables both. The settings' burden switch reaches it through
// SettingsCheckingCameraLink. One live instance a World, registered when created.

#include "core/settings_links.h"
#include "engine/core/instance_component.h"
#include "engine/core/weak_ref.h"

namespace velmora::engine::render {
class Camera;
}

namespace orvant::velmora {

namespace engine = ::velmora::engine;

class CheckingCameraControl : public engine::InstanceComponent<CheckingCameraControl>,
                              public SettingsCheckingCameraLink {
 public:
  // --- configured in the scene ---
  engine::WeakRef<engine::render::Camera> checking_camera;
  // The camera's post-processing component, whatever carries it.
  engine::WeakRef<engine::Component> post_processing;

  // SettingsCheckingCameraLink
  void EnableCheckingCamera(bool enabled) override { SetEnabled(enabled); }

  void OnCreated() override;
  void OnEnabled() override;
  void OnDisabled() override;

 private:
  void Switch(bool enabled);
};

}  // namespace orvant::velmora
