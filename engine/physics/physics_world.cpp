/*
 * Keeps a flat list of registered colliders and answers ray casts and sphere overlaps by walking
 * it and asking each candidate for its current world shape. A stage hook compares the colliders
 * pair by pair, and the difference between the overlapping set and contacts_ becomes enter and
 * exit calls. Colliders come and go through Register and Unregister, which may run in the middle
 * of those calls. For that reason contacts_ is brought up to date before the trigger hooks run,
 * and the hooks are reached through weak handles.
 */
#include "engine/physics/physics_world.h"

#include <algorithm>
#include <set>
#include <unordered_map>

#include "engine/core/scene_object.h"

namespace velmora::engine::physics {

namespace {

bool ShapesOverlap(const WorldShape& a, const WorldShape& b) {
  if (a.kind == ShapeKind::Box && b.kind == ShapeKind::Box) return Overlaps(a.box, b.box);
  if (a.kind == ShapeKind::Sphere && b.kind == ShapeKind::Sphere) {
    return Overlaps(a.sphere, b.sphere);
  }
  return a.kind == ShapeKind::Sphere ? Overlaps(a.sphere, b.box) : Overlaps(b.sphere, a.box);
}

bool InMask(const Collider& collider, std::uint32_t layer_mask) {
  const int layer = collider.Object().Layer();
  // The range test comes before the shift because shifting a 32-bit value by a negative count or
  // by 32 or more is undefined. A layer outside 0 to 31 therefore matches no mask, not even
  // kAllLayers. Layer 3 is tested against the bit with value 8.
  return layer >= 0 && layer < 32 && (layer_mask & (1u << layer)) != 0;
}

}  // namespace

PhysicsWorld& PhysicsWorld::Of(engine::World& world) {
  if (PhysicsWorld* existing = Instance(world)) return *existing;
  SceneObject* holder = world.CreateObject("Physics World");
  world.KeepAcrossLevels(holder);
  return *holder->AddComponent<PhysicsWorld>();
}

void PhysicsWorld::OnCreated() {
  // The callback captures this, so the hook must not outlive the component; OnDestroyed removes
  // it.
  hook_ = World().AddStageHook(engine::FrameStage::Physics_contacts,
                               [this](engine::World&) { UpdateContacts(); });
}

void PhysicsWorld::OnDestroyed() {
  if (hook_ != 0) World().RemoveStageHook(hook_);
  hook_ = 0;
}

void PhysicsWorld::Register(Collider& collider) {
  if (collider.physics_id_ != 0) return;
  collider.physics_ = Weak<PhysicsWorld>();
  // Numbers are not reused. A collider that leaves and returns gets a new one, so its old contact
  // keys cannot match it, and the lower number of a pair is the earlier registration.
  collider.physics_id_ = next_id_++;
  colliders_.push_back(&collider);
}

void PhysicsWorld::Unregister(Collider& collider) {
  const std::uint64_t id = collider.physics_id_;
  colliders_.erase(std::remove(colliders_.begin(), colliders_.end(), &collider), colliders_.end());
  // Contacts leave contacts_ before any hook runs, since a hook can re-enter Unregister and erase
  // from the map while an iterator is held here. It also keeps one contact from ending twice.
  std::vector<Contact> ended;
  for (auto it = contacts_.begin(); it != contacts_.end();) {
    if (it->first.first == id || it->first.second == id) {
      ended.push_back(it->second);
      it = contacts_.erase(it);
    } else {
      ++it;
    }
  }
  collider.physics_id_ = 0;
  for (const Contact& contact : ended) {
    Collider* a = contact.a.Get();
    Collider* b = contact.b.Get();
    if (a && b) {
      Notify(*a, *b, false);
      // The first side's hooks may have destroyed the second; weak handles tell.
      if (Collider* still_a = contact.a.Get(); still_a && contact.b.Get()) {
        Notify(*contact.b.Get(), *still_a, false);
      }
    }
  }
}

void PhysicsWorld::Notify(Collider& self, Collider& other, bool enter) {
  // Hooks may add or destroy components: work from weak handles taken first.
  SceneObject& object = self.Object();
  std::vector<WeakRef<Component>> targets;
  targets.reserve(object.Component_count());
  for (std::size_t i = 0; i < object.Component_count(); ++i) {
    targets.push_back(object.ComponentAt(i).Weak());
  }
  const WeakRef<Collider> other_ref = other.Weak<Collider>();
  for (const WeakRef<Component>& target : targets) {
    Component* component = target.Get();
    Collider* partner = other_ref.Get();
    // A component destroyed by an earlier hook is skipped, and once the other collider is gone the
    // remaining components hear nothing. Components added by a hook are not in targets and miss
    // this event.
    if (!component || !partner) continue;
    if (enter) {
      component->OnTriggerEnter(*partner);
    } else {
      component->OnTriggerExit(*partner);
    }
  }
}

void PhysicsWorld::UpdateContacts() {
  struct Entry {
    Collider* collider;
    WorldShape shape;
  };
  std::vector<Entry> entries;
  entries.reserve(colliders_.size());
  // Shapes are computed once per collider, not once per pair: 4 colliders need 4 shapes for 6
  // pairs.
  for (Collider* collider : colliders_) entries.push_back({collider, collider->World_shape()});

  std::set<PairKey> touching;
  for (std::size_t i = 0; i < entries.size(); ++i) {
    for (std::size_t j = i + 1; j < entries.size(); ++j) {
      const Entry& a = entries[i];
      const Entry& b = entries[j];
      // A skipped pair stays out of touching, so a contact whose last trigger flag was cleared
      // ends on this pass.
      if (!a.collider->Is_trigger() && !b.collider->Is_trigger()) continue;
      if (ShapesOverlap(a.shape, b.shape)) {
        touching.insert(MakeKey(a.collider->physics_id_, b.collider->physics_id_));
      }
    }
  }
  std::unordered_map<std::uint64_t, Collider*> by_id;
  for (const Entry& entry : entries) by_id.emplace(entry.collider->physics_id_, entry.collider);
  std::vector<std::pair<PairKey, Contact>> started;
  for (const PairKey& key : touching) {
    if (contacts_.count(key)) continue;
    started.push_back(
        {key, Contact{by_id[key.first]->Weak<Collider>(), by_id[key.second]->Weak<Collider>()}});
  }
  std::vector<Contact> ended;
  for (auto it = contacts_.begin(); it != contacts_.end();) {
    if (!touching.count(it->first)) {
      ended.push_back(it->second);
      it = contacts_.erase(it);
    } else {
      ++it;
    }
  }
  // Added before the hooks so that Unregister finds and ends the new contacts of a collider that a
  // hook disables.
  for (const auto& [key, contact] : started) contacts_.emplace(key, contact);

  // Exits first, then enters, each side in turn. Any hook may disable or destroy
  // colliders, which ends their contacts (with exits) before this loop meets them.
  for (const Contact& contact : ended) {
    if (contact.a.Get() && contact.b.Get()) Notify(*contact.a.Get(), *contact.b.Get(), false);
    if (contact.a.Get() && contact.b.Get()) Notify(*contact.b.Get(), *contact.a.Get(), false);
  }
  for (const auto& [key, contact] : started) {
    if (!contacts_.count(key)) continue;  // ended by an earlier hook
    if (contact.a.Get() && contact.b.Get()) Notify(*contact.a.Get(), *contact.b.Get(), true);
    // The first side's hook may have ended this contact and sent its exit; an enter must not
    // follow it.
    if (!contacts_.count(key)) continue;
    if (contact.a.Get() && contact.b.Get()) Notify(*contact.b.Get(), *contact.a.Get(), true);
  }
}

std::optional<RaycastHit> PhysicsWorld::Raycast(Vec3 origin, Vec3 direction, float max_distance,
                                                std::uint32_t layer_mask,
                                                bool include_triggers) const {
  const float length = glm::length(direction);
  // Negated comparisons reject NaN along with a zero direction and a negative distance.
  if (!(length > 0.0f) || !(max_distance >= 0.0f)) return std::nullopt;
  const Vec3 unit = direction / length;
  std::optional<RaycastHit> nearest;
  for (Collider* collider : colliders_) {
    if (collider->Is_trigger() && !include_triggers) continue;
    if (!InMask(*collider, layer_mask)) continue;
    const WorldShape shape = collider->World_shape();
    // The reach shrinks to the best hit so far, so farther surfaces drop out inside the shape
    // test. After a hit at 3, later colliders are tested only up to 3.
    const float reach = nearest ? nearest->distance : max_distance;
    const std::optional<RayIntersection> hit =
        shape.kind == ShapeKind::Box ? IntersectRay(origin, unit, reach, shape.box)
                                     : IntersectRay(origin, unit, reach, shape.sphere);
    // Equal distances keep the earlier-registered collider.
    if (hit && (!nearest || hit->distance < nearest->distance)) {
      nearest = RaycastHit{collider, origin + unit * hit->distance, hit->normal, hit->distance};
    }
  }
  return nearest;
}

std::vector<Collider*> PhysicsWorld::OverlapSphere(Vec3 center, float radius,
                                                   std::uint32_t layer_mask,
                                                   bool include_triggers) const {
  WorldShape probe;
  probe.kind = ShapeKind::Sphere;
  // The absolute value keeps a negative radius from shrinking the combined reach in the
  // sphere-sphere test.
  probe.sphere = {center, std::abs(radius)};
  std::vector<Collider*> found;
  for (Collider* collider : colliders_) {
    if (collider->Is_trigger() && !include_triggers) continue;
    if (!InMask(*collider, layer_mask)) continue;
    if (ShapesOverlap(probe, collider->World_shape())) found.push_back(collider);
  }
  return found;
}

}  // namespace velmora::engine::physics
