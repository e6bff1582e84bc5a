#pragma once

// Draws a mesh with one material a submesh at its object's transform, on its
// object's layer. The mesh comes from the Renderer and stays owned by whoever
// created it; materials are shared: changing one changes every renderer using it.

#include <memory>
#include <vector>

#include "engine/core/component.h"
#include "engine/render/material.h"
#include "engine/render/render_types.h"

namespace velmora::engine::render {

class MeshRenderer : public Component {
 public:
  MeshRenderer() = default;
  MeshRenderer(MeshId mesh, std::shared_ptr<render::Material> material)
      : mesh_(mesh), materials_{std::move(material)} {}

  MeshId Mesh() const { return mesh_; }
  void Mesh(MeshId mesh) { mesh_ = mesh; }
  // Material i draws submesh i; a mesh with more submeshes than materials reuses the last.
  const std::vector<std::shared_ptr<render::Material>>& Materials() const { return materials_; }
  void Materials(std::vector<std::shared_ptr<render::Material>> materials) {
    materials_ = std::move(materials);
  }
  // The first material (null when none).
  std::shared_ptr<render::Material> Material() const {
    return materials_.empty() ? nullptr : materials_.front();
  }
  void Material(std::shared_ptr<render::Material> material);
  bool Cast_shadows() const { return cast_shadows_; }
  void Cast_shadows(bool value) { cast_shadows_ = value; }
  bool Receive_shadows() const { return receive_shadows_; }
  void Receive_shadows(bool value) { receive_shadows_ = value; }

  // Enlist with and leave the World's render system.
  void OnEnabled() override;
  void OnDisabled() override;

 private:
  MeshId mesh_ = MeshId::Null;
  std::vector<std::shared_ptr<render::Material>> materials_;
  bool cast_shadows_ = true;
  bool receive_shadows_ = true;
};

}  // namespace velmora::engine::render
