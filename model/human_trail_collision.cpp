/*
 * Keeps a contact flag and an optional contact record, both changed only by events that pass
 * Is_surface; the collision pair updates both, the trigger pair the flag alone.
 */
#include "model/human_trail_collision.h"

namespace orvant::velmora {

// Held as a weak reference to the object, so this gives null once that object is gone.
engine::Transform* HumanTrailCollision::Collider_transform() const {
  engine::SceneObject* object = collider_object.Get();
  return object ? &object->Transform() : nullptr;
}

void HumanTrailCollision::Collider_transform(engine::Transform* transform) {
  collider_object = transform ? &transform->Object() : nullptr;
}

// Without the null check, a contact whose collider is gone would match a surface that is unset.
bool HumanTrailCollision::Is_surface(const engine::Component* collider) const {
  const engine::physics::Collider* surface = surface_collider.Get();
  return surface != nullptr && collider == surface;
}

void HumanTrailCollision::OnCreated() { current_collision.reset(); }

void HumanTrailCollision::OnCollisionEnter(const TrailSurfaceContact& contact) {
  if (!Is_surface(contact.collider.Get())) return;
  stays_on_surface = true;
  current_collision = contact;
}

void HumanTrailCollision::OnCollisionExit(const TrailSurfaceContact& contact) {
  if (!Is_surface(contact.collider.Get())) return;
  stays_on_surface = false;
  current_collision.reset();
}

void HumanTrailCollision::OnTriggerEnter(engine::Component& other_collider) {
  if (Is_surface(&other_collider)) stays_on_surface = true;
}

void HumanTrailCollision::OnTriggerExit(engine::Component& other_collider) {
  if (Is_surface(&other_collider)) stays_on_surface = false;
}

}  // namespace orvant::velmora
