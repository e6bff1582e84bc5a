#pragma once

// Collider: a box or sphere on a scene object, placed by the object's transform,
// that ray casts hit and that reports trigger contacts. Layer and tag are the
// object's. A collider takes part while it is active and enabled: it registers
// with its World's PhysicsWorld when enabled and leaves it when disabled,
// deactivated or destroyed.
//
// Scale: the shape follows the full local-to-world matrix. Boxes take each axis'
// scale (negative scale mirrors, which a box does not notice); where a rotated
// parent under non-uniform scale shears the axes, they are straightened
// (Gram–Schmidt, x first) and keep their lengths, so the box approximates the
// sheared one. Spheres stay spheres with the radius scaled by the largest axis
// scale.

#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/core/weak_ref.h"
#include "engine/physics/shapes.h"

namespace velmora::engine::physics {

class PhysicsWorld;

enum class ShapeKind { Box, Sphere };

// A collider's shape in world space.
struct WorldShape {
  ShapeKind kind = ShapeKind::Box;
  OrientedBox box;  // when kind is Box
  Sphere sphere;    // when kind is Sphere
};

class Collider : public Component {
 public:
  bool Is_trigger() const { return is_trigger_; }
  void Is_trigger(bool trigger) { is_trigger_ = trigger; }
  // Local-space centre of the shape.
  Vec3 Center() const { return center_; }
  void Center(Vec3 center) { center_ = center; }

  virtual ShapeKind Kind() const = 0;
  // The shape placed by the transform's current local-to-world matrix.
  virtual WorldShape World_shape() const = 0;
  // Axis-aligned world bounds of World_shape().
  Aabb Bounds() const;

  void OnEnabled() override;
  void OnDisabled() override;

 private:
  friend class PhysicsWorld;
  Vec3 center_{0.0f};
  bool is_trigger_ = false;
  WeakRef<PhysicsWorld> physics_;  // where this collider is registered
  std::uint64_t physics_id_ = 0;   // its registration number there; 0 when not registered
};

class BoxCollider : public Collider {
 public:
  // Local-space edge lengths; the absolute value is used.
  Vec3 Size() const { return size_; }
  void Size(Vec3 size) { size_ = size; }

  ShapeKind Kind() const override { return ShapeKind::Box; }
  WorldShape World_shape() const override;

 private:
  Vec3 size_{1.0f};
};

class SphereCollider : public Collider {
 public:
  // Local-space radius; the absolute value is used.
  float Radius() const { return radius_; }
  void Radius(float radius) { radius_ = radius; }

  ShapeKind Kind() const override { return ShapeKind::Sphere; }
  WorldShape World_shape() const override;

 private:
  float radius_ = 0.5f;
};

}  // namespace velmora::engine::physics
