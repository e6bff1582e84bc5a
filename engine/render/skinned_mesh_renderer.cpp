/*
 * Builds the skinning palette from the current bone transforms, one matrix for each bone slot.
 */
#include "engine/render/skinned_mesh_renderer.h"

#include "engine/core/transform.h"

namespace velmora::engine::render {

void SkinnedMeshRenderer::UpdatePalette() {
  palette_.resize(bones_.size());
  const Mat4& world_to_local = Transform().World_to_local();
  for (size_t i = 0; i < bones_.size(); ++i) {
    SceneObject* bone = bones_[i].Get();
    if (bone == nullptr) {
      palette_[i] = Mat4(1.0f);
      continue;
    }
    // Read right to left: mesh to bone, bone to world, world to this object. Missing bind matrices
    // count as identity.
    const Mat4 inverse_bind = i < inverse_bind_.size() ? inverse_bind_[i] : Mat4(1.0f);
    palette_[i] = world_to_local * bone->Transform().Local_to_world() * inverse_bind;
  }
}

}  // namespace velmora::engine::render
