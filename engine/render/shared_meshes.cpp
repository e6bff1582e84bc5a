/*
 * Hands out shared meshes by key through weak pointers, building one only when no user still holds
 * it.
 */
#include "engine/render/shared_meshes.h"

namespace velmora::engine::render {

std::shared_ptr<const MeshHandle> SharedMeshes::Get(std::string_view key,
                                                    const std::function<MeshData()>& make) {
  auto it = meshes_.find(key);
  if (it != meshes_.end()) {
    // An expired entry falls through with its iterator still valid, so the new mesh replaces it
    // under the same key.
    if (std::shared_ptr<const MeshHandle> mesh = it->second.lock()) return mesh;
  } else {
    it = meshes_.emplace(std::string(key), std::weak_ptr<const MeshHandle>()).first;
  }
  auto mesh = std::make_shared<const MeshHandle>(*renderer_, renderer_->CreateMesh(make()));
  it->second = mesh;
  return mesh;
}

std::size_t SharedMeshes::Live_count() const {
  std::size_t live = 0;
  for (const auto& [key, mesh] : meshes_) live += mesh.expired() ? 0 : 1;
  return live;
}

}  // namespace velmora::engine::render
