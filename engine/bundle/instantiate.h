#pragma once

// Instantiate: builds a template's hierarchy in a World and returns its root.
//
// Every call gives an independent hierarchy: its own objects, its own materials
// (recolouring one instance leaves the others alone) and its own Animator. What
// instances share is read-only: the GPU meshes (uploaded once a template and
// renderer, kept alive by each instance's BundleMeshOwner), the skeleton, the
// clips and the extras.
//
// Per node: a MeshRenderer, or a SkinnedMeshRenderer whose bones are the
// instance's own joint objects; a BoxCollider or SphereCollider from the node's
// collider; a BundleNodeExtras when the node had extras. On the root: a
// BundleInstance, and, when the template has clips, an Animator with one Loop
// state a clip named like the clip (not playing until the application plays it).
//
// A mirror (negative scale) put on the root, or on `parent`, mirrors the picture:
// the renderer flips winding for negative-determinant draws. The root is left to
// the application (placing, mirroring) unless a clip animates the root node
// itself; then the Animator writes its pose, and such an instance is placed
// through `parent`.

#include <functional>

#include "engine/bundle/extras_value.h"
#include "engine/bundle/template.h"

namespace velmora::engine {
class SceneObject;
class World;
}  // namespace velmora::engine

namespace velmora::engine::render {
class Renderer;
}

namespace velmora::engine::bundle {

// Called once a node that had extras, after the whole instance is built (every
// object, renderer, collider and the Animator exist), parents first: the place
// where application code adds the components the extras configure.
using NodeExtrasHandler = std::function<void(SceneObject& object, const ExtrasValue& extras)>;

// `renderer` must outlive the instance and the template's BundleFile.
SceneObject* Instantiate(const Template& source, World& world, SceneObject* parent,
                         render::Renderer& renderer, const NodeExtrasHandler& on_node_extras = {});

}  // namespace velmora::engine::bundle
