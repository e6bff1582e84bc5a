#pragma once

// The Instance registry of one World: at most one registered component per
// type, for managers that the rest of the program reaches by type.
//
// A component whose class declares `using InstanceType = X;` (InstanceComponent
// does) registers itself as X when added, unless an X is registered already.
// Asked for a type with none registered, the registry looks once through the
// World's objects (inactive ones included) and registers what it finds. A
// destroyed component leaves the registry.

#include <functional>
#include <typeindex>
#include <unordered_map>

namespace velmora::engine {

class Component;

class InstanceRegistry {
 public:
  // `find` returns the first live component for which `match` holds.
  using Finder = std::function<Component*(bool (*match)(const Component*))>;
  explicit InstanceRegistry(Finder find) : find_(std::move(find)) {}

  template <class T>
  T* Get() {
    if (Component* c = Lookup(typeid(T))) return static_cast<T*>(c);
    Component* found =
        find_([](const Component* c) { return dynamic_cast<const T*>(c) != nullptr; });
    if (!found) return nullptr;
    Register(typeid(T), found);
    return static_cast<T*>(found);
  }

  // Registers `component` as `type` unless one is registered. True when it now is the instance.
  bool Register(std::type_index type, Component* component);
  // Replaces whatever is registered as `type`.
  void Replace(std::type_index type, Component* component);
  // Removes every registration of `component`.
  void Unregister(const Component* component);
  Component* Lookup(std::type_index type) const;
  std::size_t Size() const { return instances_.size(); }

 private:
  Finder find_;
  std::unordered_map<std::type_index, Component*> instances_;
};

}  // namespace velmora::engine
