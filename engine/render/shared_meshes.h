#pragma once

// SharedMeshes: meshes made in code that many renderers draw (a primitive sphere
// under every anatomy joint), one of each key a renderer. A mesh is made when
// the first user asks for it and goes back to the renderer with the last user's
// share; the cache itself only watches. The render system owns the one of its
// renderer (RenderSystem::Shared_meshes).

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>

#include "engine/render/mesh_data.h"
#include "engine/render/resource_handle.h"

namespace velmora::engine::render {

class SharedMeshes {
 public:
  // `renderer` must outlive every mesh handed out.
  explicit SharedMeshes(Renderer& renderer) : renderer_(&renderer) {}
  SharedMeshes(const SharedMeshes&) = delete;
  SharedMeshes& operator=(const SharedMeshes&) = delete;

  // The live mesh of `key`, or a new one made from `make()` when none is.
  std::shared_ptr<const MeshHandle> Get(std::string_view key,
                                        const std::function<MeshData()>& make);
  // Keys whose mesh is alive now.
  std::size_t Live_count() const;

 private:
  Renderer* renderer_;
  std::map<std::string, std::weak_ptr<const MeshHandle>, std::less<>> meshes_;
};

}  // namespace velmora::engine::render
