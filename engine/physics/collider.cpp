#include "engine/physics/collider.h"

#include <algorithm>
#include <cmath>

#include "engine/core/scene_object.h"
#include "engine/core/transform.h"
#include "engine/physics/physics_world.h"

namespace velmora::engine::physics {

namespace {

// Unit axes and their scale factors from the columns of a local-to-world matrix,
// straightened when shear bends them.
void AxesOf(const Mat4& m, Mat3* axes, Vec3* scales) {
  Vec3 columns[3] = {Vec3(m[0]), Vec3(m[1]), Vec3(m[2])};
  for (int i = 0; i < 3; ++i) (*scales)[i] = glm::length(columns[i]);
  // Gram–Schmidt, x first; a zero-length axis is rebuilt from the others.
  Vec3 x = (*scales)[0] > 0.0f ? columns[0] / (*scales)[0] : Vec3(0.0f);
  if ((*scales)[0] == 0.0f) {
    x = glm::cross(columns[1], columns[2]);
    x = glm::length(x) > 0.0f ? glm::normalize(x) : axis::kRight;
  }
  Vec3 y = columns[1] - glm::dot(columns[1], x) * x;
  if (glm::length(y) < 1e-12f) {
    y = glm::cross(columns[2], x);
    if (glm::length(y) < 1e-12f) y = std::abs(x.y) < 0.9f ? axis::kUp : axis::kForward;
    y = y - glm::dot(y, x) * x;
  }
  y = glm::normalize(y);
  // The third axis completes an orthonormal frame; mirroring does not matter to a box.
  const Vec3 z = glm::cross(x, y);
  (*axes)[0] = x;
  (*axes)[1] = y;
  (*axes)[2] = z;
}

}  // namespace

Aabb Collider::Bounds() const {
  const WorldShape shape = World_shape();
  return shape.kind == ShapeKind::Box ? BoundsOf(shape.box) : BoundsOf(shape.sphere);
}

void Collider::OnEnabled() { PhysicsWorld::Of(World()).Register(*this); }

void Collider::OnDisabled() {
  if (PhysicsWorld* physics = physics_.Get()) physics->Unregister(*this);
  physics_.Reset();
  physics_id_ = 0;
}

WorldShape BoxCollider::World_shape() const {
  const Mat4& m = Transform().Local_to_world();
  WorldShape shape;
  shape.kind = ShapeKind::Box;
  Vec3 scales;
  AxesOf(m, &shape.box.axes, &scales);
  shape.box.center = Vec3(m * Vec4(Center(), 1.0f));
  shape.box.half_extents = glm::abs(size_) * 0.5f * scales;
  return shape;
}

WorldShape SphereCollider::World_shape() const {
  const Mat4& m = Transform().Local_to_world();
  WorldShape shape;
  shape.kind = ShapeKind::Sphere;
  const float scale =
      std::max({glm::length(Vec3(m[0])), glm::length(Vec3(m[1])), glm::length(Vec3(m[2]))});
  shape.sphere.center = Vec3(m * Vec4(Center(), 1.0f));
  shape.sphere.radius = std::abs(radius_) * scale;
  return shape;
}

}  // namespace velmora::engine::physics
