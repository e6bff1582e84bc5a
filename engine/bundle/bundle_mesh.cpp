/*
 * Gives the mesh back to its renderer on destruction; handle 0 is skipped.
 */
#include "engine/bundle/bundle_mesh.h"

#include "engine/render/renderer.h"

namespace velmora::engine::bundle {

BundleMesh::~BundleMesh() {
  if (mesh_ != 0) renderer_->DestroyMesh(mesh_);
}

}  // namespace velmora::engine::bundle
