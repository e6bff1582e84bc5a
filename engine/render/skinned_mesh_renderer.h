#pragma once

// Draws a skinned mesh deformed by bones: scene objects whose world matrices,
// times the inverse bind matrices, make the palette the vertex shader blends.
// The RenderSystem refreshes the palette every frame before drawing.
//
// The palette is expressed in this renderer's own space (bone world matrix ×
// inverse bind, brought back through this object's world-to-local), so a mirror
// on the model's root shows as a mirror of the draw and flips its winding.

#include <memory>
#include <span>
#include <vector>

#include "engine/core/scene_object.h"
#include "engine/core/weak_ref.h"
#include "engine/render/mesh_renderer.h"

namespace velmora::engine::render {

class SkinnedMeshRenderer : public MeshRenderer {
 public:
  using MeshRenderer::MeshRenderer;

  // Bone i deforms the vertices whose bone index is i.
  const std::vector<WeakRef<SceneObject>>& Bones() const { return bones_; }
  void Bones(std::vector<WeakRef<SceneObject>> bones) { bones_ = std::move(bones); }
  // One a bone: mesh space -> the bone's space in the bind pose.
  const std::vector<Mat4>& Inverse_bind_matrices() const { return inverse_bind_; }
  void Inverse_bind_matrices(std::vector<Mat4> matrices) { inverse_bind_ = std::move(matrices); }

  // Recomputes the palette from the bones' current world matrices. A destroyed
  // bone leaves its vertices in the bind pose.
  void UpdatePalette();
  std::span<const Mat4> Palette() const { return palette_; }

 private:
  std::vector<WeakRef<SceneObject>> bones_;
  std::vector<Mat4> inverse_bind_;
  std::vector<Mat4> palette_;
};

}  // namespace velmora::engine::render
