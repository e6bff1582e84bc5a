#pragma once

// BaseCameraControl: a camera steered by a component on its object — the camera,
// the pose it had when the component was created and the pose saved at the end of
// every frame (what the following smoothing starts from).

#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/core/weak_ref.h"

namespace velmora::engine {
class Transform;
namespace render {
class Camera;
}
}  // namespace velmora::engine

namespace orvant::velmora {

namespace engine = ::velmora::engine;

class BaseCameraControl : public engine::Component {
 public:
  // The camera on this object, taken at creation unless set before.
  engine::WeakRef<engine::render::Camera> camera_component;

  engine::render::Camera* Camera() const { return camera_component.Get(); }
  // The camera's transform; null without a camera.
  engine::Transform* Camera_transform() const;

  engine::Vec3 Camera_starting_position() const { return camera_starting_position; }
  engine::Quat Camera_starting_rotation() const { return camera_starting_rotation; }
  engine::Vec3 Camera_previous_position() const { return camera_previous_position; }
  engine::Quat Camera_previous_rotation() const { return camera_previous_rotation; }

  // Stores the starting pose.
  void OnCreated() override;
  void OnEnabled() override {}
  void OnDisabled() override {}
  void OnStart() override {}
  virtual void ApplyVerticalLayout() {}
  virtual void ApplyHorizontalLayout() {}

 protected:
  engine::Vec3 camera_starting_position{0.0f};
  engine::Quat camera_starting_rotation = engine::IdentityQuat();
  engine::Vec3 camera_previous_position{0.0f};
  engine::Quat camera_previous_rotation = engine::IdentityQuat();
};

}  // namespace orvant::velmora
