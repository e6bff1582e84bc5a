#pragma once

// A renderer without a GPU for logic tests: it issues and tracks resource ids
// and records what each view was asked to draw after layer culling.

#include <cstdint>
#include <map>
#include <vector>

#include "engine/render/renderer.h"

namespace velmora::engine::render {

class NullRenderer final : public Renderer {
 public:
  // What one RenderView call drew, in submission order, after culling.
  struct RecordedView {
    ViewDesc view;
    std::vector<DrawItem> meshes;  // the `bones` spans are not kept
    std::vector<const Material*> line_materials;
    std::vector<const Material*> sprite_materials;
    size_t lines = 0;
    size_t sprites = 0;
  };

  // What one DrawStrokes call drew.
  struct RecordedStrokes {
    RenderTargetId target = RenderTargetId::Window;
    std::vector<StrokeDrawCommand> commands;
    size_t vertices = 0;
    size_t indices = 0;
    uint64_t revision = 0;
  };

  MeshId CreateMesh(const MeshData& data) override;
  void UpdateMesh(MeshId mesh, const MeshData& data) override;
  void DestroyMesh(MeshId mesh) override;
  Bounds MeshBounds(MeshId mesh) const override;

  using Renderer::CreateTexture;
  TextureId CreateTexture(int width, int height, TextureFormat format, const void* pixels,
                          const SamplerOptions& sampler) override;
  void UpdateTexture(TextureId texture, int x, int y, int width, int height,
                     const void* pixels) override;
  void DestroyTexture(TextureId texture) override;
  IVec2 TextureSize(TextureId texture) const override;

  RenderTargetId CreateRenderTarget(int width, int height) override;
  void DestroyRenderTarget(RenderTargetId target) override;
  TextureId RenderTargetTexture(RenderTargetId target) const override;
  IVec2 RenderTargetSize(RenderTargetId target) const override;

  void BeginFrame(IVec2 framebuffer_size) override;
  void RenderView(const ViewDesc& view, const DrawList& draws) override;
  void DrawUi(const UiDrawList& list, RenderTargetId target = RenderTargetId::Window) override;
  void DrawStrokes(const StrokeDrawList& list,
                   RenderTargetId target = RenderTargetId::Window) override;
  void EndFrame() override;
  FrameStats Last_frame_stats() const override { return last_stats_; }

  // A picture of the target's size, filled with the clear colour of the last view
  // that cleared it (transparent black before any).
  Image ReadPixels(RenderTargetId target = RenderTargetId::Window) override;

  // Views rendered since the last BeginFrame, in order.
  const std::vector<RecordedView>& Views() const { return views_; }
  const RecordedView* Last_view() const { return views_.empty() ? nullptr : &views_.back(); }
  size_t Ui_lists_drawn() const { return ui_lists_; }
  // Stroke lists drawn since the last BeginFrame, in order.
  const std::vector<RecordedStrokes>& Strokes() const { return strokes_; }
  // Stroke geometry a caching backend would have uploaded so far: lists whose
  // revision differs from the one drawn before (or is 0).
  size_t Stroke_uploads() const { return stroke_uploads_; }
  uint64_t Frames() const { return frames_; }
  size_t Live_meshes() const { return meshes_.size(); }
  size_t Live_textures() const { return textures_.size(); }
  size_t Live_render_targets() const { return targets_.size(); }
  size_t Texture_updates() const { return texture_updates_; }
  // DestroyMesh, DestroyTexture and DestroyRenderTarget calls so far.
  size_t Destroy_calls() const { return destroy_calls_; }
  bool In_frame() const { return in_frame_; }

 private:
  struct Target {
    IVec2 size;
    TextureId texture;
    Vec4 clear_color{0.0f};
  };
  uint32_t next_id_ = 1;
  std::map<MeshId, Bounds> meshes_;
  std::map<TextureId, IVec2> textures_;
  std::map<RenderTargetId, Target> targets_;
  IVec2 framebuffer_size_{0};
  Vec4 window_clear_{0.0f};
  std::vector<RecordedView> views_;
  size_t ui_lists_ = 0;
  std::vector<RecordedStrokes> strokes_;
  uint64_t stroke_revision_ = 0;
  size_t stroke_uploads_ = 0;
  size_t texture_updates_ = 0;
  size_t destroy_calls_ = 0;
  uint64_t frames_ = 0;
  bool in_frame_ = false;
  FrameStats stats_;
  FrameStats last_stats_;
};

}  // namespace velmora::engine::render
