#pragma once

// The OpenGL ES 3.0 backend of Renderer. Needs a current GLES 3 context (a
// window's, or CreateHeadlessGlContext) for its whole life and on the thread
// that calls it. This header includes no GL header.
//
// Render targets are stored with their top row first, like every texture, so a
// target's colour texture samples upright wherever it is used.

#include <memory>
#include <string>

#include "engine/render/renderer.h"

namespace velmora::engine::render {

struct GlesRendererOptions {
  // Target 0 is an offscreen framebuffer of BeginFrame's size instead of the
  // context's default framebuffer: for contexts without a window surface.
  bool offscreen_window = false;
};

class GlesRenderer final : public Renderer {
 public:
  // Null with a fixed reason in `error` when the context lacks GLES 3.0 or a
  // built-in shader does not compile (the driver's log is appended).
  static std::unique_ptr<GlesRenderer> Create(const GlesRendererOptions& options,
                                              std::string* error);
  ~GlesRenderer() override;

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
  // Uploads the list's geometry only when its revision differs from the last one
  // uploaded (or is 0).
  void DrawStrokes(const StrokeDrawList& list,
                   RenderTargetId target = RenderTargetId::Window) override;
  void EndFrame() override;
  FrameStats Last_frame_stats() const override;

  Image ReadPixels(RenderTargetId target = RenderTargetId::Window) override;

  // Waits until the GPU has finished every command issued so far (benchmarks).
  void Finish();

  struct State;

 private:
  explicit GlesRenderer(std::unique_ptr<State> state);
  std::unique_ptr<State> state_;
};

}  // namespace velmora::engine::render
