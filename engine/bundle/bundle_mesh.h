#pragma once

// The GPU mesh made from a template is one render::MeshHandle shared by the
// template and every instance drawing it: it goes back to its renderer when the
// last owner lets go. BundleMeshOwner is the component by which an instance's
// object holds its share.

#include <memory>

#include "engine/core/component.h"
#include "engine/render/resource_handle.h"

namespace velmora::engine::bundle {

using SharedMesh = std::shared_ptr<const render::MeshHandle>;

class BundleMeshOwner : public Component {
 public:
  explicit BundleMeshOwner(SharedMesh mesh) : mesh_(std::move(mesh)) {}
  const SharedMesh& Mesh() const { return mesh_; }

 private:
  SharedMesh mesh_;
};

}  // namespace velmora::engine::bundle
