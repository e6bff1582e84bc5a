#pragma once

// AnatomyCameraControl: the camera that draws the anatomy overlay. It draws only
// the anatomy layer, over the scene (depth only), from wherever it hangs — a
// child of the main camera — with the main camera's field of view, followed
// every frame after animation. Enabling the component enables its camera;
// disabling it disables the camera. The adaptive model enables it with its
// anatomy and disables it with it.

#include <cstdint>

#include "engine/core/instance_component.h"
#include "engine/core/weak_ref.h"
#include "engine/render/camera.h"

namespace orvant::velmora {

namespace engine = ::velmora::engine;

class AnatomyCameraControl : public engine::InstanceComponent<AnatomyCameraControl> {
 public:
  static constexpr const char* kObjectName = "Anatomy Camera";

  // --- configured in the level ---
  engine::WeakRef<engine::render::Camera> main_camera;
  // The layers it draws: the anatomy layer.
  uint32_t culling_mask = 0;
  // Its own camera; the one on this object when unset.
  engine::WeakRef<engine::render::Camera> anatomy_camera;

  engine::render::Camera* Main_camera() const { return main_camera.Get(); }
  engine::render::Camera* Anatomy_camera() const { return anatomy_camera.Get(); }

  void OnCreated() override;
  void OnEnabled() override;
  void OnDisabled() override;
  void OnLateUpdate() override;

 private:
  void FollowFieldOfView();
};

// The anatomy camera as a child of `main_camera`'s object, drawn just after it,
// clearing depth only, culling all but the settings' anatomy layer. Starts
// disabled: the model shows it with its anatomy.
AnatomyCameraControl* BuildAnatomyCamera(engine::World& world, engine::render::Camera& main_camera);

}  // namespace orvant::velmora
