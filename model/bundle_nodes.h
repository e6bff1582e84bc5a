#pragma once

// FindNamedNode: the object of an instance that a bundle's configuration names.
// Node names are unique within a bundle and are taken literally (a "/" is part of
// the name, not a path).

#include <string_view>

#include "engine/core/scene_object.h"
#include "engine/core/transform.h"

namespace orvant::velmora {

namespace engine = ::velmora::engine;

// `root` itself or its first descendant (depth first, in child order) called
// `name`; null when there is none.
inline engine::SceneObject* FindNamedNode(engine::SceneObject& root, std::string_view name) {
  if (root.Name() == name) return &root;
  for (engine::Transform* child : root.Transform().Children()) {
    if (engine::SceneObject* found = FindNamedNode(child->Object(), name)) return found;
  }
  return nullptr;
}

}  // namespace orvant::velmora
