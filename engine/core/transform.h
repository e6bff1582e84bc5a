#pragma once

// Transform: position, rotation and scale of a SceneObject relative to its parent,
// and the object's place in the hierarchy. Every SceneObject owns exactly one.
//
// Units: world units for positions, degrees for Euler angles (applied Z, then X,
// then Y, read back in [0, 360)), plain factors for scale (negative mirrors).
// World matrices are cached and recomputed only when this transform or an
// ancestor changed, so reading them for still objects is cheap.

#include <cstddef>
#include <string_view>
#include <vector>

#include "engine/core/math.h"
#include "engine/core/weak_ref.h"

namespace velmora::engine {

class SceneObject;

enum class Space { Self, World };

class Transform {
 public:
  explicit Transform(SceneObject& object) : object_(&object) {}
  Transform(const Transform&) = delete;
  Transform& operator=(const Transform&) = delete;

  SceneObject& Object() const { return *object_; }
  // A transform lives and dies with its object: weak handles to it share the
  // object's life token.
  const detail::LifeToken& Life_token() const;

  // --- local (relative to the parent) ---
  Vec3 Local_position() const { return local_position_; }
  void Local_position(Vec3 position);
  Quat Local_rotation() const { return local_rotation_; }
  void Local_rotation(Quat rotation);
  Vec3 Local_euler_angles() const { return EulerAngles(local_rotation_); }
  void Local_euler_angles(Vec3 degrees) { Local_rotation(Euler(degrees)); }
  Vec3 Local_scale() const { return local_scale_; }
  void Local_scale(Vec3 scale);
  void SetLocalTrs(Vec3 position, Quat rotation, Vec3 scale);

  // --- world ---
  Vec3 Position() const;
  void Position(Vec3 position);
  Quat Rotation() const;
  void Rotation(Quat rotation);
  Vec3 Euler_angles() const { return EulerAngles(Rotation()); }
  void Euler_angles(Vec3 degrees) { Rotation(Euler(degrees)); }
  // World scale as seen along this transform's own axes; exact unless an
  // ancestor combines rotation with non-uniform scale (then it is the best
  // axis-aligned approximation). Keeps the sign of mirrored axes.
  Vec3 Lossy_scale() const;

  Vec3 Forward() const { return Rotation() * axis::kForward; }
  Vec3 Right() const { return Rotation() * axis::kRight; }
  Vec3 Up() const { return Rotation() * axis::kUp; }

  const Mat4& Local_to_world() const;
  const Mat4& World_to_local() const;
  Mat4 Local_matrix() const { return Trs(local_position_, local_rotation_, local_scale_); }

  // Moves by `offset`: in Space::Self along this transform's axes (rotation only, not scale).
  void Translate(Vec3 offset, Space space = Space::Self);
  // Rotates by Euler angles in degrees about this transform's axes (Self) or the world axes.
  void Rotate(Vec3 euler_degrees, Space space = Space::Self);
  void Rotate(Vec3 axis, float degrees, Space space = Space::Self);
  // Turns about the world-space line through `point` along `axis`, moving and rotating.
  void RotateAround(Vec3 point, Vec3 axis, float degrees);
  // Points +Z at `target` with +Y as close to `up` as possible. No change when target == position.
  void LookAt(Vec3 target, Vec3 up = axis::kUp);

  Vec3 TransformPoint(Vec3 point) const;          // local -> world, with scale
  Vec3 InverseTransformPoint(Vec3 point) const;   // world -> local
  Vec3 TransformDirection(Vec3 direction) const;  // rotation only, length kept
  Vec3 InverseTransformDirection(Vec3 direction) const;
  Vec3 TransformVector(Vec3 vector) const;  // rotation and scale, no translation
  Vec3 InverseTransformVector(Vec3 vector) const;

  // --- hierarchy ---
  Transform* Parent() const { return parent_; }
  // Moves under `parent` (nullptr: a root), appended after its children.
  // keep_world keeps world position and rotation, and the lossy scale as far as
  // a local scale can. Making a transform its own ancestor is a programmer error.
  void SetParent(Transform* parent, bool keep_world = true);
  std::size_t Child_count() const { return children_.size(); }
  Transform* Child(std::size_t index) const { return children_[index]; }
  const std::vector<Transform*>& Children() const { return children_; }
  // Position among the parent's children (0 for roots).
  int Sibling_index() const;
  // Clamped into the valid range.
  void SetSiblingIndex(int index);
  void SetAsFirstSibling() { SetSiblingIndex(0); }
  void SetAsLastSibling() { SetSiblingIndex(static_cast<int>(1u << 30)); }
  Transform& Root();
  bool IsChildOf(const Transform& ancestor) const;  // true for itself
  // Descendant by name, or a path of names "a/b/c"; nullptr when absent.
  Transform* Find(std::string_view path) const;

  // Set whenever the local values or an ancestor's change (or on reparenting);
  // cleared by whoever consumes it.
  bool Has_changed() const { return has_changed_; }
  void Has_changed(bool changed) { has_changed_ = changed; }

 private:
  friend class SceneObject;
  friend class World;

  void MarkDirty();
  void UpdateWorld() const;
  void DetachFromParent();

  SceneObject* object_;
  Transform* parent_ = nullptr;
  std::vector<Transform*> children_;

  Vec3 local_position_{0.0f};
  Quat local_rotation_ = IdentityQuat();
  Vec3 local_scale_{1.0f};

  mutable Mat4 local_to_world_{1.0f};
  mutable Mat4 world_to_local_{1.0f};
  mutable Quat world_rotation_ = IdentityQuat();
  mutable bool world_dirty_ = false;
  mutable bool inverse_dirty_ = false;
  bool has_changed_ = true;
};

}  // namespace velmora::engine
