#pragma once

// BundleMesh: a GPU mesh made from a template, shared by the template and every
// instance drawing it; it goes back to its renderer when the last owner lets go.
// BundleMeshOwner is the component by which an instance's object holds its share.

#include <memory>

#include "engine/core/component.h"
#include "engine/render/render_types.h"

namespace velmora::engine::render {
class Renderer;
}

namespace velmora::engine::bundle {

class BundleMesh {
 public:
  // `renderer` must outlive this mesh.
  BundleMesh(render::Renderer& renderer, render::MeshId mesh) : renderer_(&renderer), mesh_(mesh) {}
  ~BundleMesh();
  BundleMesh(const BundleMesh&) = delete;
  BundleMesh& operator=(const BundleMesh&) = delete;

  render::MeshId Id() const { return mesh_; }
  render::Renderer& Renderer() const { return *renderer_; }

 private:
  render::Renderer* renderer_;
  render::MeshId mesh_;
};

class BundleMeshOwner : public Component {
 public:
  explicit BundleMeshOwner(std::shared_ptr<const BundleMesh> mesh) : mesh_(std::move(mesh)) {}
  const std::shared_ptr<const BundleMesh>& Mesh() const { return mesh_; }

 private:
  std::shared_ptr<const BundleMesh> mesh_;
};

}  // namespace velmora::engine::bundle
