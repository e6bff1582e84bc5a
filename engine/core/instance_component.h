#pragma once

// Instance access to a World's managers by type.
//
//   class SettingsManager : public InstanceComponent<SettingsManager> { ... };
//   SettingsManager* settings = SettingsManager::Instance(world);
//
// The first SettingsManager added to a World registers itself; later ones do
// not replace it. See instance_registry.h for the lookup rules.

#include "engine/core/check.h"
#include "engine/core/component.h"
#include "engine/core/world.h"

namespace velmora::engine {

template <class T>
struct Instance {
  static T* Get(World& world) { return world.Instances().Get<T>(); }
  // Through World::Current(): only while a world runs a frame, a level builder or a Scope.
  static T* Get() {
    World* world = World::Current();
    return world ? world->Instances().Get<T>() : nullptr;
  }
};

template <class T>
class InstanceComponent : public Component {
 public:
  using InstanceType = T;
  static T* Instance(engine::World& world) { return world.Instances().Get<T>(); }
  static T* Instance() { return engine::Instance<T>::Get(); }
  // True when this component is the registered instance of T.
  bool Is_instance() { return World().Instances().Lookup(typeid(T)) == this; }
};

}  // namespace velmora::engine
