#pragma once

// HumanTrailCollision: one contact probe of a skate (front, middle or back of
// the blade). It tells its ankle's trail emitter whether the blade touches the
// ice there: Stays_on_surface is true from the moment the probe's contact with
// the ice collider begins until it ends. Contacts with any other collider are
// ignored. The probe's own collider is usually a trigger sphere, so the engine's
// trigger contacts drive it; a physical contact (a collision record with the
// ice) is reported through OnCollisionEnter / OnCollisionExit and also keeps the
// record as Current_collision.
//
// The emitter fills in the ice collider and, where unset, the probe's own
// collider and placement (HumanTrailEmitter::InitializeColliders). Contacts are
// followed whether or not this component is enabled, so switching the probe
// component off and on again never loses a touch that is still going on.

#include <optional>

#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/core/scene_object.h"
#include "engine/core/weak_ref.h"
#include "engine/physics/collider.h"

namespace orvant::velmora {

namespace engine = ::velmora::engine;

// A physical contact of a probe with another collider.
struct TrailSurfaceContact {
  engine::WeakRef<engine::physics::Collider> collider;  // the other collider
  engine::Vec3 point{0.0f};                             // world position of the contact
  engine::Vec3 normal{0.0f, 1.0f, 0.0f};                // the other surface's normal there
};

class HumanTrailCollision : public engine::Component {
 public:
  // The probe's collider; the one on the probe's object once initialised.
  engine::physics::Collider* Own_collider() const { return own_collider.Get(); }
  void Own_collider(engine::physics::Collider* collider) { own_collider = collider; }
  // The ice's collider; null until the emitter initialises the probe.
  engine::physics::Collider* Surface_collider() const { return surface_collider.Get(); }
  void Surface_collider(engine::physics::Collider* collider) { surface_collider = collider; }
  // The probe's placement; null until set or initialised.
  engine::Transform* Collider_transform() const;
  void Collider_transform(engine::Transform* transform);

  // The probe touches the ice (which still exists).
  bool Stays_on_surface() const { return stays_on_surface && surface_collider.Get() != nullptr; }
  // The last physical contact with the ice; empty when it ended or none began.
  const std::optional<TrailSurfaceContact>& Current_collision() const { return current_collision; }

  void OnCollisionEnter(const TrailSurfaceContact& contact);
  void OnCollisionExit(const TrailSurfaceContact& contact);

  void OnCreated() override;
  void OnTriggerEnter(engine::Component& other_collider) override;
  void OnTriggerExit(engine::Component& other_collider) override;

 private:
  bool Is_surface(const engine::Component* collider) const;

  engine::WeakRef<engine::physics::Collider> own_collider;
  engine::WeakRef<engine::physics::Collider> surface_collider;
  engine::WeakRef<engine::SceneObject> collider_object;
  bool stays_on_surface = false;
  std::optional<TrailSurfaceContact> current_collision;
};

}  // namespace orvant::velmora
