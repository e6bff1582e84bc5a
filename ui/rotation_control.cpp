#include "ui/rotation_control.h"

#include "engine/core/scene_object.h"
#include "engine/core/transform.h"
#include "engine/core/world.h"

namespace orvant::velmora {

namespace {

engine::Transform& Turned(const RotationControl& control) {
  engine::Transform* target = control.object_transform.Get();
  return target != nullptr ? *target : control.Transform();
}

}  // namespace

void RotationControl::SetAxis(engine::Vec3 axis) { rotation_axis = axis; }

void RotationControl::SetLocalEulerAngles(float x, float y, float z) {
  Turned(*this).Local_euler_angles({x, y, z});
}

// A picture that shows again starts from its upright pose.
void RotationControl::OnEnabled() { Turned(*this).Local_rotation(engine::IdentityQuat()); }

void RotationControl::OnDisabled() { Turned(*this).Local_rotation(engine::IdentityQuat()); }

void RotationControl::OnUpdate() {
  // A zero axis has no direction to turn about.
  if (glm::length(rotation_axis) < 1e-6f) return;
  const float degrees = rotation_speed * World().Time().Delta_time();
  Turned(*this).Rotate(rotation_axis, degrees, engine::Space::Self);
}

}  // namespace orvant::velmora
