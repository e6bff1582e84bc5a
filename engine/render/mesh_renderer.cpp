/*
 * Ties a mesh renderer's enabled state to its place in the render system's list and replaces its
 * first material.
 */
#include "engine/render/mesh_renderer.h"

#include "engine/render/render_system.h"

namespace velmora::engine::render {

void MeshRenderer::Material(std::shared_ptr<render::Material> material) {
  // Materials after the first keep their places.
  if (materials_.empty()) {
    materials_.push_back(std::move(material));
  } else {
    materials_.front() = std::move(material);
  }
}

void MeshRenderer::OnEnabled() { RenderSystem::Enlist(*this); }

void MeshRenderer::OnDisabled() { RenderSystem::Delist(*this); }

}  // namespace velmora::engine::render
