#pragma once

// Component: behaviour attached to a SceneObject. Components are created with
// SceneObject::AddComponent and destroyed with World::Destroy (deferred to the end
// of the frame) or with their object.
//
// Hook order for one component:
//   OnCreated   once, when added to an object active in the hierarchy, or else when
//               the object first becomes active in the hierarchy;
//   OnEnabled   after OnCreated, and whenever the component becomes active and enabled;
//   OnStart     once, at the pending-start point of the next frame it is active and
//               enabled, always before its first OnUpdate;
//   OnUpdate / OnAnimate / OnLateUpdate every frame while active and enabled;
//   OnDisabled  whenever it stops being active and enabled (also on destruction);
//   OnDestroyed once, when destroyed, if OnCreated ran.
// The constructor runs before the component is attached: use OnCreated for set-up
// that needs Object(), Transform() or World().
// Inside a component class the names World and Transform are the accessors; name
// the types as engine::World and engine::Transform there.

#include <cstdint>

#include "engine/core/task.h"
#include "engine/core/weak_ref.h"

namespace velmora::engine {

class SceneObject;
class Transform;
class World;

class Component {
 public:
  Component() = default;
  virtual ~Component() = default;
  Component(const Component&) = delete;
  Component& operator=(const Component&) = delete;

  SceneObject& Object() const;
  engine::Transform& Transform() const;
  engine::World& World() const;

  bool Enabled() const { return enabled_; }
  void SetEnabled(bool enabled);
  // Enabled and its object active in the hierarchy.
  bool Is_active_and_enabled() const;

  // A weak handle to this component as T (null when this is not a T).
  template <class T = Component>
  WeakRef<T> Weak() {
    return WeakRef<T>(dynamic_cast<T*>(this));
  }
  const detail::LifeToken& Life_token() const { return life_; }
  // Increases with every component added to the World: sorting by it gives
  // creation order, as FindObjectsOfType lists.
  uint64_t Creation_order() const { return creation_order_; }

  // Starts a task owned by this component; see task.h.
  TaskHandle StartTask(Task task);
  void StopAllTasks();
  // Active, enabled and not being destroyed.
  bool Can_run_tasks() const;

  virtual void OnCreated() {}
  virtual void OnEnabled() {}
  virtual void OnDisabled() {}
  virtual void OnStart() {}
  virtual void OnUpdate() {}
  // Animation evaluation point, between task resumption and OnLateUpdate.
  virtual void OnAnimate() {}
  virtual void OnLateUpdate() {}
  virtual void OnTriggerEnter(Component& /*other_collider*/) {}
  virtual void OnTriggerExit(Component& /*other_collider*/) {}
  virtual void OnFocus(bool /*focused*/) {}
  virtual void OnLowMemory() {}
  virtual void OnQuit() {}
  virtual void OnDestroyed() {}

 private:
  friend class SceneObject;
  friend class World;

  // Brings the hooks in line with Is_active_and_enabled(): OnCreated/OnEnabled
  // or OnDisabled (ending tasks) as needed.
  void SyncHooks();

  SceneObject* object_ = nullptr;
  detail::LifeToken life_ = detail::MakeLifeToken();
  std::size_t world_index_ = 0;  // slot in the World's component list
  uint64_t creation_order_ = 0;
  bool enabled_ = true;
  bool created_ = false;        // OnCreated ran
  bool hooks_enabled_ = false;  // OnEnabled ran without a matching OnDisabled
  bool started_ = false;        // OnStart ran
  bool destroy_pending_ = false;
  bool destroying_ = false;
};

}  // namespace velmora::engine
