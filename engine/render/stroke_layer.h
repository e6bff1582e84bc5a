#pragma once

// The 2D stroke layer: constant-width ribbons in screen space for annotations
// over a picture. A StrokeRenderer component holds the strokes of one drawn
// element; the layer tessellates each stroke once when it changes (miter joins
// limited to a bevel, butt caps, closed loops, zero-length segments skipped),
// batches every renderer's triangles by material into one draw each, in order-key
// order, with flat colours, and draws them after the 3D scene in the pixel space
// of the target (origin bottom left, y up).
//
// This header is the contract the drawing elements use; the implementation adds
// its fields.
//
// Where it draws: the render system draws the layer into the window (points in
// pixels of RenderSystem::Framebuffer_size) after every camera and before its
// overlay passes, so strokes cover the 3D picture and the UI's canvases cover
// the strokes. Edges are smoothed by coverage computed in the stroke shader (see
// stroke_tessellator.h), so they are smooth on any GLES 3.0 target, with or
// without multisampling. Consecutive paths of one style that continue one
// another are tessellated as one ribbon, so a curve handed over as many
// two-point sections joins without seams.
//
// Batching: renderers are ordered by order key, equal keys in creation order; a
// run of consecutive renderers with the same material is one draw. Materials
// that interleave in that order split the draws, so a stroke never lands under
// one that was meant to be beneath it. A renderer without a material (the
// default) shares the one batch of plain strokes.

#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/render/material.h"
#include "engine/render/renderer.h"
#include "engine/render/stroke_tessellator.h"

namespace velmora::engine::render {

class StrokeRenderer : public Component {
 public:
  // Strokes drawn later cover earlier ones; within one renderer, in list order.
  void Order_key(int32_t key);
  int32_t Order_key() const;
  void Paths(std::vector<StrokePath> paths);
  std::span<const StrokePath> Paths() const;
  void Clear();

  // Tints every stroke of this renderer by the material's colour (_Color, times
  // _TintColor for transparent shaders); its texture and lighting are not used.
  // Null (the default): the path colours as they are. Renderers sharing a
  // material batch together.
  const std::shared_ptr<render::Material>& Material() const { return material_; }
  void Material(std::shared_ptr<render::Material> material);

  // The triangles of every path (StrokeTessellator::AppendAll: sections that
  // continue one another are one ribbon), tessellated again only when the paths
  // changed since the last call.
  const StrokeGeometry& Geometry();
  // Tessellations so far (tests, statistics).
  int Tessellations() const { return tessellations_; }

  void OnEnabled() override;
  void OnDisabled() override;
  void OnDestroyed() override;

 private:
  friend class StrokeLayer;
  void Changed(bool geometry);

  std::vector<StrokePath> paths_;
  int32_t order_key_ = 0;
  std::shared_ptr<render::Material> material_;
  StrokeGeometry geometry_;
  bool tessellated_ = false;  // geometry_ is that of paths_
  bool batched_ = false;      // the layer's batch holds this renderer as it is now
  int tessellations_ = 0;
};

// The enlisted StrokeRenderers of one render system and the batch made of them.
// The batch is rebuilt only in a frame after a renderer changed, joined or left;
// otherwise the same list (same revision) is drawn again, and a backend keeps
// what it uploaded.
class StrokeLayer {
 public:
  StrokeLayer() = default;
  StrokeLayer(const StrokeLayer&) = delete;
  StrokeLayer& operator=(const StrokeLayer&) = delete;

  // Kept in creation order; joining twice or leaving unknown is harmless.
  void Enlist(StrokeRenderer& renderer);
  void Delist(StrokeRenderer& renderer);
  void Clear();
  std::size_t Enlisted_count() const { return renderers_.size(); }

  // The batch of the enlisted renderers not pending destruction, rebuilt first
  // when anything changed.
  const StrokeDrawList& Batch();
  // Draws Batch() into the window when it holds triangles. Inside a frame.
  void Draw(Renderer& renderer);
  // Batch rebuilds so far (tests, statistics).
  int Batch_builds() const { return batch_builds_; }

 private:
  void Rebuild();

  std::vector<StrokeRenderer*> renderers_;  // creation order
  std::vector<StrokeRenderer*> current_;    // this frame's drawable ones, creation order
  std::vector<StrokeRenderer*> batched_;    // what batch_ was made of, creation order
  std::vector<StrokeRenderer*> sorted_;
  bool changed_ = true;
  StrokeDrawList batch_;
  int batch_builds_ = 0;
};

}  // namespace velmora::engine::render
