/*
 * Keeps local position, rotation and scale as the source of truth and derives world values from
 * them on demand. Setters store local values and mark the whole subtree dirty; getters rebuild the
 * cached matrices through the parent chain when they are next read. World-space setters convert
 * into the parent's space and then use the local ones. The parent pointer and the parent's child
 * list mirror each other and must be changed together.
 */
#include "engine/core/transform.h"

#include <algorithm>

#include "engine/core/check.h"
#include "engine/core/scene_object.h"

namespace velmora::engine {

const detail::LifeToken& Transform::Life_token() const { return object_->Life_token(); }

void Transform::MarkDirty() {
  // A dirty transform's descendants are dirty too, but Has_changed may have been
  // cleared on any of them, so the whole subtree is visited.
  world_dirty_ = true;
  inverse_dirty_ = true;
  has_changed_ = true;
  for (Transform* child : children_) child->MarkDirty();
}

void Transform::UpdateWorld() const {
  // A clean transform can stop here without looking at its ancestors, because MarkDirty flags
  // every descendant of a changed one.
  if (!world_dirty_) return;
  if (parent_) {
    parent_->UpdateWorld();
    // The local matrix applies first. With a parent at x = 10 and scale 2, a child at local x = 3
    // lands at world x = 16.
    local_to_world_ =
        parent_->local_to_world_ * Trs(local_position_, local_rotation_, local_scale_);
    // Rotation is chained separately because the matrix mixes it with scale. Normalizing keeps
    // rounding errors from building up down the hierarchy.
    world_rotation_ = glm::normalize(parent_->world_rotation_ * local_rotation_);
  } else {
    local_to_world_ = Trs(local_position_, local_rotation_, local_scale_);
    world_rotation_ = local_rotation_;
  }
  world_dirty_ = false;
  // The inverse is only flagged here and computed when World_to_local is called.
  inverse_dirty_ = true;
}

void Transform::Local_position(Vec3 position) {
  local_position_ = position;
  MarkDirty();
}

void Transform::Local_rotation(Quat rotation) {
  local_rotation_ = glm::normalize(rotation);
  MarkDirty();
}

void Transform::Local_scale(Vec3 scale) {
  local_scale_ = scale;
  MarkDirty();
}

void Transform::SetLocalTrs(Vec3 position, Quat rotation, Vec3 scale) {
  local_position_ = position;
  local_rotation_ = glm::normalize(rotation);
  local_scale_ = scale;
  MarkDirty();
}

const Mat4& Transform::Local_to_world() const {
  UpdateWorld();
  return local_to_world_;
}

const Mat4& Transform::World_to_local() const {
  UpdateWorld();
  if (inverse_dirty_) {
    world_to_local_ = glm::inverse(local_to_world_);
    inverse_dirty_ = false;
  }
  return world_to_local_;
}

Vec3 Transform::Position() const { return Vec3(Local_to_world()[3]); }

void Transform::Position(Vec3 position) {
  // Under a parent at x = 10 with scale 2, world x = 16 is stored as local x = 3.
  Local_position(parent_ ? parent_->InverseTransformPoint(position) : position);
}

Quat Transform::Rotation() const {
  UpdateWorld();
  return world_rotation_;
}

void Transform::Rotation(Quat rotation) {
  // World rotation is parent times local, so the parent's inverse goes on the left. About one
  // shared axis, a parent at 90 degrees and a target of 120 leave 30 local.
  Local_rotation(parent_ ? glm::inverse(parent_->Rotation()) * rotation : rotation);
}

Vec3 Transform::Lossy_scale() const {
  // M3 = R·S' for the world rotation R: the diagonal of Rᵀ·M3 is the scale along
  // this transform's own axes, sign included.
  const Mat3 m(Local_to_world());
  const Mat3 rt = glm::transpose(glm::mat3_cast(Rotation()));
  const Mat3 s = rt * m;
  // Shear inherited from ancestors shows up off the diagonal and is dropped.
  return {s[0][0], s[1][1], s[2][2]};
}

void Transform::Translate(Vec3 offset, Space space) {
  if (space == Space::Self) offset = Rotation() * offset;
  // The sum is formed in world space, so the parent's scale does not change the distance moved.
  Position(Position() + offset);
}

void Transform::Rotate(Vec3 euler_degrees, Space space) {
  const Quat q = Euler(euler_degrees);
  if (space == Space::Self) {
    // Multiplying on the right turns about the transform's own axes; the world branch multiplies
    // on the left to turn about the world's.
    Local_rotation(local_rotation_ * q);
  } else {
    Rotation(q * Rotation());
  }
}

void Transform::Rotate(Vec3 axis, float degrees, Space space) {
  const Quat q = AngleAxis(degrees, axis);
  if (space == Space::Self) {
    Local_rotation(local_rotation_ * q);
  } else {
    Rotation(q * Rotation());
  }
}

void Transform::RotateAround(Vec3 point, Vec3 axis, float degrees) {
  const Quat q = AngleAxis(degrees, axis);
  // Only the offset from the point is turned: 180 degrees about Y through the origin takes (1, 0,
  // 0) to (-1, 0, 0).
  const Vec3 position = point + q * (Position() - point);
  const Quat rotation = q * Rotation();
  Position(position);
  Rotation(rotation);
}

void Transform::LookAt(Vec3 target, Vec3 up) {
  const Vec3 forward = target - Position();
  if (glm::length(forward) < 1e-8f) return;
  Rotation(LookRotation(forward, up));
}

Vec3 Transform::TransformPoint(Vec3 point) const {
  return Vec3(Local_to_world() * Vec4(point, 1.0f));
}

Vec3 Transform::InverseTransformPoint(Vec3 point) const {
  return Vec3(World_to_local() * Vec4(point, 1.0f));
}

Vec3 Transform::TransformDirection(Vec3 direction) const { return Rotation() * direction; }

Vec3 Transform::InverseTransformDirection(Vec3 direction) const {
  return glm::inverse(Rotation()) * direction;
}

// The 3x3 part leaves out the translation column, so moving the object does not affect the result.
Vec3 Transform::TransformVector(Vec3 vector) const { return Mat3(Local_to_world()) * vector; }

Vec3 Transform::InverseTransformVector(Vec3 vector) const {
  return Mat3(World_to_local()) * vector;
}

void Transform::DetachFromParent() {
  if (!parent_) return;
  auto& siblings = parent_->children_;
  // Assumes this transform is in the list, as SetParent ensures; the order of the others is kept.
  siblings.erase(std::find(siblings.begin(), siblings.end(), this));
  parent_ = nullptr;
}

void Transform::SetParent(Transform* parent, bool keep_world) {
  if (parent == parent_) return;
  // IsChildOf is also true for the transform itself, so this refuses self-parenting too.
  VELMORA_CHECK_OR_RETURN(parent == nullptr || !parent->IsChildOf(*this));  // no cycles
  VELMORA_CHECK_OR_RETURN(parent == nullptr || &parent->Object().World() == &Object().World());
  // The world pose has to be read before detaching, while the old parent chain still defines it.
  const Vec3 world_position = Position();
  const Quat world_rotation = Rotation();
  const Vec3 world_scale = Lossy_scale();
  DetachFromParent();
  if (parent) {
    parent_ = parent;
    parent->children_.push_back(this);
  }
  if (keep_world) {
    Vec3 scale = world_scale;
    if (parent_) {
      const Vec3 parent_scale = parent_->Lossy_scale();
      for (int i = 0; i < 3; ++i) {
        // World scale 6 under a parent scale of 2 becomes 3 locally. An axis the parent flattens
        // to nearly zero gets 0 instead of a huge or infinite quotient.
        scale[i] = std::abs(parent_scale[i]) > 1e-12f ? world_scale[i] / parent_scale[i] : 0.0f;
      }
    }
    local_scale_ = scale;
    local_rotation_ = parent_ ? glm::normalize(glm::inverse(parent_->Rotation()) * world_rotation)
                              : world_rotation;
    local_position_ = parent_ ? parent_->InverseTransformPoint(world_position) : world_position;
  }
  // Needed even without keep_world: the local values are then unchanged, but the new parent gives
  // them another world pose.
  MarkDirty();
  object_->OnHierarchyChanged();
}

int Transform::Sibling_index() const {
  if (!parent_) return 0;
  const auto& siblings = parent_->children_;
  return static_cast<int>(std::find(siblings.begin(), siblings.end(), this) - siblings.begin());
}

void Transform::SetSiblingIndex(int index) {
  if (!parent_) return;
  auto& siblings = parent_->children_;
  siblings.erase(std::find(siblings.begin(), siblings.end(), this));
  // The size is taken after the erase, so among three children the range is 0 to 2, and the large
  // index from SetAsLastSibling ends up at 2.
  const int clamped = std::clamp(index, 0, static_cast<int>(siblings.size()));
  siblings.insert(siblings.begin() + clamped, this);
  // Order does not affect matrices, so the caches stay valid and only this transform is flagged.
  has_changed_ = true;
}

Transform& Transform::Root() {
  Transform* t = this;
  while (t->parent_) t = t->parent_;
  return *t;
}

bool Transform::IsChildOf(const Transform& ancestor) const {
  for (const Transform* t = this; t; t = t->parent_) {
    if (t == &ancestor) return true;
  }
  return false;
}

Transform* Transform::Find(std::string_view path) const {
  const std::size_t slash = path.find('/');
  const std::string_view head = path.substr(0, slash);
  for (Transform* child : children_) {
    if (child->Object().Name() != head) continue;
    if (slash == std::string_view::npos) return child;
    // A failed branch does not end the search; the next child with the same name is tried. For
    // "a/b" the recursive call gets the plain name "b", which may match at any depth below "a".
    if (Transform* found = child->Find(path.substr(slash + 1))) return found;
  }
  // A plain name goes deeper only after every direct child has failed, so a direct child wins over
  // an equally named grandchild. Below that the search is depth-first in child order.
  if (slash == std::string_view::npos) {
    for (Transform* child : children_) {
      if (Transform* found = child->Find(path)) return found;
    }
  }
  return nullptr;
}

}  // namespace velmora::engine
