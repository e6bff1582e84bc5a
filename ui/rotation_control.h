#pragma once

// RotationControl: turns a user-interface picture continuously about an axis
// of its own space (the spin-direction circles of the menu, the circle of an
// element button while its content downloads).

#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/core/weak_ref.h"

namespace velmora::engine {
class Transform;
}

namespace orvant::velmora {

namespace engine = ::velmora::engine;

class RotationControl : public engine::Component {
 public:
  // The turned object; its own transform when unset.
  engine::WeakRef<engine::Transform> object_transform;
  float rotation_speed = 10.0f;  // degrees per second
  engine::Vec3 rotation_axis{0.0f, 0.0f, 1.0f};

  void SetAxis(engine::Vec3 axis);
  void SetLocalEulerAngles(float x, float y, float z);

  void OnEnabled() override;
  void OnDisabled() override;
  void OnUpdate() override;
};

}  // namespace orvant::velmora
