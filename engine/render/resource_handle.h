#pragma once

// ResourceHandle: the one owner of a mesh, texture or render target of a
// Renderer. It gives its resource back to that renderer when it dies or is
// reset; moving it moves the ownership, and it cannot be copied (share one
// through a std::shared_ptr<const MeshHandle> where several users draw the same
// mesh).
//
// Lifetime: the renderer must outlive every handle of its resources. The
// renderer counts its live handles and its destruction with any left is a
// broken contract (VELMORA_CHECK): a handle left then would give its resource
// back to a dead renderer.

#include <utility>

#include "engine/render/renderer.h"

namespace velmora::engine::render {

template <class Id>
class ResourceHandle {
 public:
  ResourceHandle() = default;
  // Owns `id` of `renderer`; a null id makes an empty handle.
  ResourceHandle(Renderer& renderer, Id id)
      : renderer_(id == Id::Null ? nullptr : &renderer), id_(id) {
    if (renderer_) ++renderer_->live_handles_;
  }
  ~ResourceHandle() { Reset(); }
  ResourceHandle(const ResourceHandle&) = delete;
  ResourceHandle& operator=(const ResourceHandle&) = delete;
  ResourceHandle(ResourceHandle&& other) noexcept
      : renderer_(std::exchange(other.renderer_, nullptr)),
        id_(std::exchange(other.id_, Id::Null)) {}
  ResourceHandle& operator=(ResourceHandle&& other) noexcept {
    if (this != &other) {
      Reset();
      renderer_ = std::exchange(other.renderer_, nullptr);
      id_ = std::exchange(other.id_, Id::Null);
    }
    return *this;
  }

  Id Get() const { return id_; }
  explicit operator bool() const { return id_ != Id::Null; }
  // The renderer the resource goes back to; null for an empty handle.
  render::Renderer* Owner() const { return renderer_; }

  // Gives the resource back now; the handle is empty afterwards.
  void Reset() {
    if (!renderer_) return;
    Destroy(*renderer_, id_);
    --renderer_->live_handles_;
    renderer_ = nullptr;
    id_ = Id::Null;
  }

 private:
  static void Destroy(render::Renderer& renderer, MeshId id) { renderer.DestroyMesh(id); }
  static void Destroy(render::Renderer& renderer, TextureId id) { renderer.DestroyTexture(id); }
  static void Destroy(render::Renderer& renderer, RenderTargetId id) {
    renderer.DestroyRenderTarget(id);
  }

  render::Renderer* renderer_ = nullptr;
  Id id_ = Id::Null;
};

using MeshHandle = ResourceHandle<MeshId>;
using TextureHandle = ResourceHandle<TextureId>;
// The target's colour texture goes with it.
using RenderTargetHandle = ResourceHandle<RenderTargetId>;

}  // namespace velmora::engine::render
