#include "engine/render/mesh_renderer.h"

namespace velmora::engine::render {

void MeshRenderer::Material(std::shared_ptr<render::Material> material) {
  if (materials_.empty()) {
    materials_.push_back(std::move(material));
  } else {
    materials_.front() = std::move(material);
  }
}

}  // namespace velmora::engine::render
