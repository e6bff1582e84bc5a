#pragma once

// SkyboxCameraControl: the camera that paints only the sky behind the scene.
// It draws no objects (an empty culling mask); its clear mode paints the sky,
// and it keeps the main camera's field of view so the sky keeps its scale
// while the user zooms. One live instance a World, registered when created.
//
// It starts disabled, and its camera with it; enabling the component enables
// the camera. The field of view is taken after every component's late update
// (the animation camera zooms there) and before the cameras draw, so a zoom
// reaches the sky on the same frame whatever order the cameras were made in.

#include "camera/base_camera_control.h"
#include "engine/core/instance_component.h"
#include "engine/core/weak_ref.h"
#include "engine/core/world.h"
#include "engine/render/renderer.h"

namespace velmora::engine {
class Transform;
namespace render {
class Camera;
}
}  // namespace velmora::engine

namespace orvant::velmora {

namespace engine = ::velmora::engine;

class SkyboxCameraControl : public BaseCameraControl {
 public:
  using InstanceType = SkyboxCameraControl;
  static SkyboxCameraControl* Instance(engine::World& world) {
    return engine::Instance<SkyboxCameraControl>::Get(world);
  }
  static SkyboxCameraControl* Instance() { return engine::Instance<SkyboxCameraControl>::Get(); }

  // --- configured in the scene ---
  // The camera whose field of view the sky follows (the animation camera).
  engine::WeakRef<engine::render::Camera> main_camera;
  engine::WeakRef<engine::Transform> main_camera_transform;
  // How the sky camera clears its picture while enabled.
  engine::render::ClearMode clear_flags = engine::render::ClearMode::Sky;

  engine::render::Camera* Main_camera() const { return main_camera.Get(); }

  void OnCreated() override;
  void OnEnabled() override;
  void OnDisabled() override;
  void OnDestroyed() override;

 private:
  void FollowFieldOfView();

  engine::StageHookId follow_hook_ = 0;
};

}  // namespace orvant::velmora
