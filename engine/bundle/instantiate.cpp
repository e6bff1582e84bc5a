/*
 * Turns a template into live scene objects in passes over its node list. The first pass creates
 * the objects, so the second can attach renderers, colliders and extras that refer to other nodes
 * by index. The root then gets the instance record and, if there is a skeleton with clips, an
 * animator; the extras handler runs last. GPU meshes are cached on the template and shared between
 * instances, while materials are made anew for each instance.
 */
#include "engine/bundle/instantiate.h"

#include <string>

#include "engine/animation/animator.h"
#include "engine/bundle/bundle_instance.h"
#include "engine/bundle/bundle_mesh.h"
#include "engine/bundle/bundle_node_extras.h"
#include "engine/core/diagnostics.h"
#include "engine/core/world.h"
#include "engine/physics/collider.h"
#include "engine/render/material.h"
#include "engine/render/renderer.h"
#include "engine/render/skinned_mesh_renderer.h"

namespace velmora::engine::bundle {

struct TemplateGpuCache {
  render::Renderer* renderer = nullptr;
  std::vector<SharedMesh> meshes;  // one a template mesh; null when empty
};

namespace {

// Reuses the cache when the renderer is the same object, otherwise uploads every mesh again and
// replaces it. The template is const, yet its gpu member changes here. The returned reference
// points into that cache and lasts until a call with another renderer replaces it.
const TemplateGpuCache& GpuFor(const Template& source, render::Renderer& renderer) {
  // A template keeps the meshes of the renderer it was last instantiated with;
  // instances made with another keep their own share.
  if (source.gpu && source.gpu->renderer == &renderer) return *source.gpu;
  auto cache = std::make_shared<TemplateGpuCache>();
  cache->renderer = &renderer;
  for (const TemplateMesh& mesh : source.meshes) {
    if (mesh.data.indices.empty()) {
      // The null entry keeps cache indexes equal to template mesh indexes.
      cache->meshes.push_back(nullptr);
      continue;
    }
    cache->meshes.push_back(
        std::make_shared<const render::MeshHandle>(renderer, renderer.CreateMesh(mesh.data)));
  }
  source.gpu = std::move(cache);
  return *source.gpu;
}

std::shared_ptr<render::Material> MakeMaterial(const TemplateMaterial& m) {
  render::MaterialResult made = render::Material::Create(m.shader);
  if (!made.Ok()) {
    Log(Severity::Error, "bundle material with an unknown shader");
    return made.material;
  }
  made.material->Color(m.base_color);
  for (const auto& [name, color] : m.colors) made.material->SetColor(name, color);
  for (const auto& [name, value] : m.floats) made.material->SetFloat(name, value);
  made.material->Double_sided(m.double_sided);
  return made.material;
}

}  // namespace

SceneObject* Instantiate(const Template& source, World& world, SceneObject* parent,
                         render::Renderer& renderer, const NodeExtrasHandler& on_node_extras) {
  const TemplateGpuCache& gpu = GpuFor(source, renderer);

  std::vector<SceneObject*> objects;
  objects.reserve(source.nodes.size());
  for (const TemplateNode& node : source.nodes) {
    // Reads an object made earlier in this loop, so a parent must come before its children in the
    // node list: node 2 may name parent 0 or 1, not 3. A negative parent hangs the object under
    // the caller's parent.
    SceneObject* object_parent =
        node.parent >= 0 ? objects[static_cast<std::size_t>(node.parent)] : parent;
    SceneObject* object = world.CreateObject(node.name, object_parent);
    object->Transform().SetLocalTrs(node.position, node.rotation, node.scale);
    objects.push_back(object);
  }

  // Materials are made on first use and shared within this instance only.
  std::vector<std::shared_ptr<render::Material>> materials(source.materials.size());
  std::shared_ptr<render::Material> default_material;
  // A negative index means the submesh names no material; all such submeshes share one default
  // built from an empty TemplateMaterial.
  auto material = [&](int index) {
    if (index < 0) {
      if (!default_material) default_material = MakeMaterial(TemplateMaterial{});
      return default_material;
    }
    auto& slot = materials[static_cast<std::size_t>(index)];
    if (!slot) slot = MakeMaterial(source.materials[static_cast<std::size_t>(index)]);
    return slot;
  };

  for (std::size_t i = 0; i < source.nodes.size(); ++i) {
    const TemplateNode& node = source.nodes[i];
    SceneObject* object = objects[i];
    if (node.mesh >= 0 && gpu.meshes[static_cast<std::size_t>(node.mesh)]) {
      const TemplateMesh& mesh = source.meshes[static_cast<std::size_t>(node.mesh)];
      const auto& handle = gpu.meshes[static_cast<std::size_t>(node.mesh)];
      std::vector<std::shared_ptr<render::Material>> mesh_materials;
      for (int m : mesh.submesh_materials) mesh_materials.push_back(material(m));
      // A skinned node whose mesh has no bone data falls through to the plain renderer.
      if (node.skin >= 0 && mesh.data.Has_bones()) {
        const TemplateSkin& skin = source.skins[static_cast<std::size_t>(node.skin)];
        auto* r = object->AddComponent<render::SkinnedMeshRenderer>();
        r->Mesh(handle->Get());
        r->Materials(std::move(mesh_materials));
        std::vector<WeakRef<SceneObject>> bones;
        bones.reserve(skin.joints.size());
        // A joint may come later in the node list than the mesh using it, which is why all objects
        // exist before this pass. Bones keep the order of skin.joints.
        for (int joint : skin.joints)
          bones.push_back(objects[static_cast<std::size_t>(joint)]->Weak());
        r->Bones(std::move(bones));
        r->Inverse_bind_matrices(skin.inverse_bind_matrices);
      } else {
        auto* r = object->AddComponent<render::MeshRenderer>();
        r->Mesh(handle->Get());
        r->Materials(std::move(mesh_materials));
      }
      // This share keeps the mesh alive for the object even after the template's cache is
      // replaced; the renderer component gets only the handle's value.
      object->AddComponent<BundleMeshOwner>(handle);
    }
    if (node.collider) {
      const TemplateCollider& c = *node.collider;
      physics::Collider* collider = nullptr;
      if (c.shape == ColliderShape::Box) {
        auto* box = object->AddComponent<physics::BoxCollider>();
        box->Size(c.size);
        collider = box;
      } else {
        auto* sphere = object->AddComponent<physics::SphereCollider>();
        sphere->Radius(c.radius);
        collider = sphere;
      }
      collider->Center(c.center);
      collider->Is_trigger(c.trigger);
    }
    if (node.extras) object->AddComponent<BundleNodeExtras>(node.extras);
  }

  // Node 0 serves as the root, so the template must have at least one node.
  SceneObject* root = objects.front();
  root->AddComponent<BundleInstance>(source.name, source.extras);
  if (source.skeleton && !source.clips.empty()) {
    auto* animator = root->AddComponent<animation::Animator>();
    animator->SetSkeleton(source.skeleton);
    for (const auto& clip : source.clips) {
      animation::AnimatorState state;
      state.name = clip->name;
      state.clip = clip;
      animator->AddState(std::move(state));
    }
  }
  // Runs after all components are attached, so a handler called for the first node can already use
  // those of the last.
  if (on_node_extras) {
    for (std::size_t i = 0; i < source.nodes.size(); ++i) {
      if (source.nodes[i].extras) on_node_extras(*objects[i], *source.nodes[i].extras);
    }
  }
  return root;
}

}  // namespace velmora::engine::bundle
