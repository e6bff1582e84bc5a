#include "engine/render/render_system.h"

#include <algorithm>

#include "engine/core/scene_object.h"
#include "engine/core/transform.h"
#include "engine/render/camera.h"
#include "engine/render/light.h"
#include "engine/render/line_renderer.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/skinned_mesh_renderer.h"
#include "engine/render/sprite_renderer.h"

namespace velmora::engine::render {

void RenderSystem::OnCreated() {
  hook_ = World().AddStageHook(FrameStage::Render, [this](engine::World&) { RenderFrame(); });
}

void RenderSystem::OnDestroyed() {
  if (hook_ != 0) World().RemoveStageHook(hook_);
  hook_ = 0;
}

IVec2 RenderSystem::Framebuffer_size() const {
  if (framebuffer_size_.x > 0 && framebuffer_size_.y > 0) return framebuffer_size_;
  return World().Input().window_size;
}

OverlayPassId RenderSystem::AddOverlayPass(int order, std::function<void(render::Renderer&)> pass) {
  const OverlayPassId id = next_overlay_++;
  overlays_.push_back({id, order, std::move(pass)});
  std::stable_sort(overlays_.begin(), overlays_.end(),
                   [](const Overlay& a, const Overlay& b) { return a.order < b.order; });
  return id;
}

void RenderSystem::RemoveOverlayPass(OverlayPassId id) {
  std::erase_if(overlays_, [id](const Overlay& o) { return o.id == id; });
}

void RenderSystem::Collect() {
  draws_.Clear();
  lights_.clear();
  engine::World& world = World();
  for (MeshRenderer* renderer : world.FindObjectsOfType<MeshRenderer>()) {
    if (!renderer->Enabled() || renderer->Mesh() == MeshId::Null) continue;
    std::span<const Mat4> bones;
    if (auto* skinned = dynamic_cast<SkinnedMeshRenderer*>(renderer)) {
      skinned->UpdatePalette();
      bones = skinned->Palette();
    }
    const auto& materials = renderer->Materials();
    const size_t submeshes = std::max<size_t>(1, materials.size());
    for (size_t i = 0; i < submeshes; ++i) {
      DrawItem item;
      item.mesh = renderer->Mesh();
      item.submesh = static_cast<uint32_t>(i);
      item.material = i < materials.size() ? materials[i].get() : nullptr;
      item.world = renderer->Transform().Local_to_world();
      item.layer = renderer->Object().Layer();
      item.cast_shadows = renderer->Cast_shadows();
      item.receive_shadows = renderer->Receive_shadows();
      item.bones = bones;
      draws_.meshes.push_back(item);
    }
  }
  for (LineRenderer* line : world.FindObjectsOfType<LineRenderer>()) {
    if (line->Enabled() && line->Position_count() >= 2) draws_.lines.push_back(line->MakeItem());
  }
  for (SpriteRenderer* sprite : world.FindObjectsOfType<SpriteRenderer>()) {
    if (sprite->Enabled()) draws_.sprites.push_back(sprite->MakeItem());
  }
  for (Light* light : world.FindObjectsOfType<Light>()) {
    if (light->Enabled()) lights_.push_back(light->MakeDesc());
  }
  // The shadow-casting light goes first so that it is within the lit shaders' limit.
  std::stable_partition(lights_.begin(), lights_.end(), [](const LightDesc& l) { return l.shadows; });
}

ViewDesc RenderSystem::MakeView(const Camera& camera) const {
  ViewDesc view;
  const IVec2 size = camera.Target_texture() != RenderTargetId::Window
                         ? renderer_->RenderTargetSize(camera.Target_texture())
                         : Framebuffer_size();
  view.view = camera.View_matrix();
  view.projection = camera.Projection_matrix(camera.Aspect(size));
  view.viewport = camera.Viewport_rect();
  view.clear_mode = camera.Clear_mode();
  view.clear_color = camera.Background_color();
  view.sky_top_color = settings_.sky_top_color;
  view.sky_horizon_color = settings_.sky_horizon_color;
  view.target = camera.Target_texture();
  view.culling_mask = camera.Culling_mask();
  view.lights = lights_;
  view.ambient_color = settings_.ambient_color;
  view.shadows = settings_.shadows;
  return view;
}

void RenderSystem::RenderFrame() {
  in_frame_ = true;
  renderer_->BeginFrame(Framebuffer_size());
  Collect();
  std::vector<Camera*> cameras;
  for (Camera* camera : World().FindObjectsOfType<Camera>()) {
    if (camera->Enabled()) cameras.push_back(camera);
  }
  std::stable_sort(cameras.begin(), cameras.end(),
                   [](const Camera* a, const Camera* b) { return a->Depth() < b->Depth(); });
  for (Camera* camera : cameras) renderer_->RenderView(MakeView(*camera), draws_);
  // Copied: a pass may add or remove passes.
  const std::vector<Overlay> overlays = overlays_;
  for (const Overlay& overlay : overlays) overlay.pass(*renderer_);
  renderer_->EndFrame();
  in_frame_ = false;
}

void RenderSystem::RenderCamera(Camera& camera) {
  if (in_frame_) {
    Collect();
    renderer_->RenderView(MakeView(camera), draws_);
    return;
  }
  renderer_->BeginFrame(Framebuffer_size());
  Collect();
  renderer_->RenderView(MakeView(camera), draws_);
  renderer_->EndFrame();
}

}  // namespace velmora::engine::render
