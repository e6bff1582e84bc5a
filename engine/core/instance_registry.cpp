/*
 * Holds one component per type in a map of raw pointers it does not own; Register lets an earlier
 * entry win, while Replace overwrites it.
 */
#include "engine/core/instance_registry.h"

namespace velmora::engine {

bool InstanceRegistry::Register(std::type_index type, Component* component) {
  auto [it, inserted] = instances_.try_emplace(type, component);
  return inserted || it->second == component;
}

void InstanceRegistry::Replace(std::type_index type, Component* component) {
  instances_[type] = component;
}

// Scans by value because one component can be registered under several types.
void InstanceRegistry::Unregister(const Component* component) {
  std::erase_if(instances_, [component](const auto& entry) { return entry.second == component; });
}

Component* InstanceRegistry::Lookup(std::type_index type) const {
  auto it = instances_.find(type);
  return it == instances_.end() ? nullptr : it->second;
}

}  // namespace velmora::engine
