#pragma once

// SceneObject: a named node of a World's scene, with one Transform, a list of
// components, a tag, a layer and an active flag. Created by World::CreateObject,
// destroyed by World::Destroy (at the end of the frame) or with its parent.

#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/transform.h"
#include "engine/core/weak_ref.h"

namespace velmora::engine {

class World;

class SceneObject {
  struct Passkey {
    explicit Passkey() = default;
  };

 public:
  // Only World creates objects.
  SceneObject(Passkey, engine::World& world, std::string name);
  ~SceneObject();
  SceneObject(const SceneObject&) = delete;
  SceneObject& operator=(const SceneObject&) = delete;

  engine::World& World() const { return *world_; }
  engine::Transform& Transform() { return transform_; }
  const engine::Transform& Transform() const { return transform_; }

  const std::string& Name() const { return name_; }
  void Name(std::string name) { name_ = std::move(name); }
  const std::string& Tag() const { return tag_; }
  void Tag(std::string tag) { tag_ = std::move(tag); }
  int Layer() const { return layer_; }
  // 0..31; other values are a programmer error.
  void Layer(int layer);

  bool Active_self() const { return active_self_; }
  bool Active_in_hierarchy() const { return active_in_hierarchy_; }
  // Deactivating disables the hooks of every component here and below (their
  // tasks end); reactivating enables them again in parent-first order.
  void SetActive(bool active);

  // Destroy has been requested; the object goes away at the end of the frame.
  bool Is_destroy_pending() const { return destroy_pending_; }
  bool Kept_across_levels() const { return kept_; }

  WeakRef<SceneObject> Weak() { return WeakRef<SceneObject>(this); }
  const detail::LifeToken& Life_token() const { return life_; }

  // Adds a component constructed from `args`. On an object active in the
  // hierarchy its OnCreated and OnEnabled run before this returns; OnStart
  // follows at the next pending-start point.
  template <class T, class... Args>
  T* AddComponent(Args&&... args) {
    static_assert(std::is_base_of_v<Component, T>, "AddComponent takes a Component type");
    auto owned = std::make_unique<T>(std::forward<Args>(args)...);
    T* component = owned.get();
    Attach(std::move(owned));
    if constexpr (requires { typename T::InstanceType; }) {
      OfferInstance(typeid(typename T::InstanceType), component);
    }
    Activate(*component);
    return component;
  }

  template <class T>
  T* GetComponent() const {
    for (const auto& c : components_) {
      if (auto* t = dynamic_cast<T*>(c.get())) return t;
    }
    return nullptr;
  }
  template <class T>
  std::vector<T*> GetComponents() const {
    std::vector<T*> out;
    for (const auto& c : components_) {
      if (auto* t = dynamic_cast<T*>(c.get())) out.push_back(t);
    }
    return out;
  }
  // This object and its descendants, depth first in child order. Without
  // include_inactive, objects inactive in the hierarchy are skipped (disabled
  // components on active objects are returned).
  template <class T>
  T* GetComponentInChildren(bool include_inactive = false) {
    if (!include_inactive && !active_in_hierarchy_) return nullptr;
    if (T* t = GetComponent<T>()) return t;
    for (engine::Transform* child : transform_.Children()) {
      if (T* t = child->Object().GetComponentInChildren<T>(include_inactive)) return t;
    }
    return nullptr;
  }
  template <class T>
  std::vector<T*> GetComponentsInChildren(bool include_inactive = false) {
    std::vector<T*> out;
    CollectInChildren<T>(include_inactive, out);
    return out;
  }
  // The nearest T on this object or an ancestor.
  template <class T>
  T* GetComponentInParent() {
    for (engine::Transform* t = &transform_; t; t = t->Parent()) {
      if (T* found = t->Object().GetComponent<T>()) return found;
    }
    return nullptr;
  }

  std::size_t Component_count() const { return components_.size(); }
  Component& ComponentAt(std::size_t index) const { return *components_[index]; }

 private:
  friend class World;
  friend class Transform;
  friend class Component;

  template <class T>
  void CollectInChildren(bool include_inactive, std::vector<T*>& out) {
    if (!include_inactive && !active_in_hierarchy_) return;
    for (const auto& c : components_) {
      if (auto* t = dynamic_cast<T*>(c.get())) out.push_back(t);
    }
    for (engine::Transform* child : transform_.Children()) {
      child->Object().CollectInChildren<T>(include_inactive, out);
    }
  }

  void Attach(std::unique_ptr<Component> component);
  void Activate(Component& component);
  void OfferInstance(const std::type_info& type, Component* component);
  // Recomputes active-in-hierarchy here and below after SetActive or reparenting.
  void OnHierarchyChanged();
  void RefreshActivity(bool parent_active);

  engine::World* world_;
  std::string name_;
  std::string tag_ = "Untagged";
  int layer_ = 0;
  bool active_self_ = true;
  bool active_in_hierarchy_ = true;
  bool destroy_pending_ = false;
  bool destroying_ = false;
  bool kept_ = false;
  std::size_t world_index_ = 0;  // slot in the World's object list
  detail::LifeToken life_ = detail::MakeLifeToken();
  engine::Transform transform_;
  std::vector<std::unique_ptr<Component>> components_;
};

}  // namespace velmora::engine
