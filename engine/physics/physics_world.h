#pragma once

// PhysicsWorld: the colliders of one World, ray casts and overlap queries
// against them, and trigger contacts. It lives as a component on an object of
// its own ("Physics World", kept across levels), created on demand by Of().
//
// Trigger contacts run at the FrameStage::Physics_contacts point of each frame:
// every pair of registered colliders in which at least one is a trigger and
// whose shapes overlap is a contact. When a contact begins, every active and
// enabled component of each object gets OnTriggerEnter(the other collider);
// when it ends, OnTriggerExit(the other collider). A contact also ends at once,
// with OnTriggerExit on both sides, when either collider stops being active and
// enabled (disabled, its object deactivated, or destroyed: the exit runs before
// the destruction completes). Layers do not filter contacts. Within a frame all
// exits run before all enters; of a contact's two objects, the one whose collider
// registered first hears first.
//
// Queries see the transforms as they are when called; contacts see them after
// animation and OnLateUpdate.

#include <cstdint>
#include <limits>
#include <map>
#include <optional>
#include <utility>
#include <vector>

#include "engine/core/instance_component.h"
#include "engine/core/world.h"
#include "engine/physics/collider.h"

namespace velmora::engine::physics {

inline constexpr std::uint32_t kAllLayers = 0xFFFFFFFFu;

struct RaycastHit {
  Collider* collider = nullptr;
  Vec3 point{0.0f};
  Vec3 normal{0.0f};  // outward surface normal at the hit
  float distance = 0.0f;
};

class PhysicsWorld : public InstanceComponent<PhysicsWorld> {
 public:
  // The PhysicsWorld of `world`, created on first use.
  static PhysicsWorld& Of(engine::World& world);

  // Nearest collider surface the ray enters within `max_distance` (world units),
  // among active, enabled colliders whose object's layer bit is set in
  // `layer_mask`; triggers only with `include_triggers`. A zero direction hits
  // nothing. Shapes the origin lies inside are not hit (see shapes.h).
  std::optional<RaycastHit> Raycast(Vec3 origin, Vec3 direction,
                                    float max_distance = std::numeric_limits<float>::infinity(),
                                    std::uint32_t layer_mask = kAllLayers,
                                    bool include_triggers = false) const;

  // Colliders whose shape overlaps the sphere, in registration order.
  std::vector<Collider*> OverlapSphere(Vec3 center, float radius,
                                       std::uint32_t layer_mask = kAllLayers,
                                       bool include_triggers = true) const;

  std::size_t Collider_count() const { return colliders_.size(); }
  // Contacts between triggers and colliders now in progress.
  std::size_t Contact_count() const { return contacts_.size(); }

  // Finds new and ended contacts and calls the hooks; run by the frame loop.
  void UpdateContacts();

  void OnCreated() override;
  void OnDestroyed() override;

 private:
  friend class Collider;

  struct Contact {
    WeakRef<Collider> a;
    WeakRef<Collider> b;
  };
  // Registration numbers of the two colliders, lower first.
  using PairKey = std::pair<std::uint64_t, std::uint64_t>;
  static PairKey MakeKey(std::uint64_t a, std::uint64_t b) {
    return a < b ? PairKey{a, b} : PairKey{b, a};
  }

  void Register(Collider& collider);
  void Unregister(Collider& collider);
  static void Notify(Collider& self, Collider& other, bool enter);

  std::vector<Collider*> colliders_;  // registration order
  std::uint64_t next_id_ = 1;
  std::map<PairKey, Contact> contacts_;  // ordered: hooks run in a repeatable order
  StageHookId hook_ = 0;
};

}  // namespace velmora::engine::physics
