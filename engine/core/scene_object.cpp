/*
 * Attaches components to a scene object and spreads activity changes down its hierarchy. A new
 * component is attached and registered with the World first, then queued for its start and has its
 * hooks synced. An activity change reaches this object's components before its children.
 */
#include "engine/core/scene_object.h"

#include "engine/core/check.h"
#include "engine/core/world.h"

namespace velmora::engine {

SceneObject::SceneObject(Passkey, engine::World& world, std::string name)
    : world_(&world), name_(std::move(name)), transform_(*this) {}

SceneObject::~SceneObject() = default;

void SceneObject::Layer(int layer) {
  VELMORA_CHECK_OR_RETURN(layer >= 0 && layer <= 31);  // layers are bits of a 32-bit mask
  layer_ = layer;
}

void SceneObject::SetActive(bool active) {
  if (active_self_ == active) return;
  active_self_ = active;
  OnHierarchyChanged();
}

void SceneObject::OnHierarchyChanged() {
  const engine::Transform* parent = transform_.Parent();
  RefreshActivity(parent == nullptr || parent->Object().Active_in_hierarchy());
}

// An unchanged result ends the walk, since nothing below can differ: under an inactive parent,
// SetActive(true) only records the flag.
void SceneObject::RefreshActivity(bool parent_active) {
  const bool active = parent_active && active_self_;
  if (active == active_in_hierarchy_ || destroying_) return;
  active_in_hierarchy_ = active;
  // Parent first, components in order; hooks may add components or move children.
  for (std::size_t i = 0; i < components_.size(); ++i) components_[i]->SyncHooks();
  const std::vector<engine::Transform*> children = transform_.Children();
  for (engine::Transform* child : children) {
    // A hook may have moved a child away, so its parent is checked again; the member is read
    // afresh in case a hook toggled this object.
    if (child->Parent() == &transform_) child->Object().RefreshActivity(active_in_hierarchy_);
  }
}

void SceneObject::Attach(std::unique_ptr<Component> component) {
  // Attached elsewhere already: left there rather than destroyed under its owner.
  VELMORA_CHECK_OR_RETURN(component->object_ == nullptr, (void)component.release());
  component->object_ = this;
  world_->RegisterComponent(*component);
  components_.push_back(std::move(component));
}

void SceneObject::Activate(Component& component) {
  // Queued even when inactive; World::RunPendingStarts keeps it waiting until its hooks are
  // enabled.
  world_->pending_start_.push_back(&component);
  component.SyncHooks();
}

void SceneObject::OfferInstance(const std::type_info& type, Component* component) {
  world_->Instances().Register(type, component);
}

}  // namespace velmora::engine
