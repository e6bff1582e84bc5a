/*
 * Keeps lists of the enabled components that can be drawn, light the scene or view it, and turns
 * them into backend calls once a frame. Components join and leave through the static Enlist and
 * Delist calls, which look up the World's registered system. A frame collects draw items and
 * lights once, then fills a view for each camera over that same list, and ends with strokes and
 * overlays. The lists hold bare pointers, so a component has to leave before it goes away.
 */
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
#include "engine/render/stroke_layer.h"
#include "engine/render/trail_renderer.h"

namespace velmora::engine::render {

void RenderSystem::OnCreated() {
  hook_ = World().AddStageHook(FrameStage::Render, [this](engine::World&) { RenderFrame(); });
  // A system that is not the World's Instance keeps its hook but gets no components, so its frames
  // have no cameras to draw.
  if (Of(World()) != this) return;
  // What became active and enabled before this system existed enlists now,
  // once; from here on components enlist themselves.
  engine::World& world = World();
  for (MeshRenderer* renderer : world.FindObjectsOfType<MeshRenderer>()) {
    if (renderer->Enabled()) Insert(mesh_renderers_, *renderer);
  }
  for (LineRenderer* line : world.FindObjectsOfType<LineRenderer>()) {
    if (line->Enabled()) Insert(line_renderers_, *line);
  }
  for (SpriteRenderer* sprite : world.FindObjectsOfType<SpriteRenderer>()) {
    if (sprite->Enabled()) Insert(sprite_renderers_, *sprite);
  }
  for (TrailRenderer* trail : world.FindObjectsOfType<TrailRenderer>()) {
    if (trail->Enabled()) Insert(trail_renderers_, *trail);
  }
  for (StrokeRenderer* stroke : world.FindObjectsOfType<StrokeRenderer>()) {
    if (stroke->Enabled()) stroke_layer_.Enlist(*stroke);
  }
  for (Light* light : world.FindObjectsOfType<Light>()) {
    if (light->Enabled()) Insert(light_components_, *light);
  }
  for (Camera* camera : world.FindObjectsOfType<Camera>()) {
    if (camera->Enabled()) Insert(cameras_, *camera);
  }
}

void RenderSystem::OnDestroyed() {
  // The hook's function captures this, so it must not stay registered after the component is gone.
  // An id of 0 means no hook is held.
  if (hook_ != 0) World().RemoveStageHook(hook_);
  hook_ = 0;
  mesh_renderers_.clear();
  line_renderers_.clear();
  sprite_renderers_.clear();
  trail_renderers_.clear();
  stroke_layer_.Clear();
  light_components_.clear();
  cameras_.clear();
}

RenderSystem* RenderSystem::Of(engine::World& world) {
  // The lookup is keyed by the type itself, which is what the cast relies on. Callers test for
  // null, as a World may have no render system.
  return static_cast<RenderSystem*>(world.Instances().Lookup(typeid(RenderSystem)));
}

template <class T>
void RenderSystem::Insert(std::vector<T*>& list, T& item) {
  const uint64_t order = item.Creation_order();
  // A binary search keeps the list in creation order whatever the order of enabling: with 3, 7 and
  // 9 enlisted, 8 goes in before 9. An item already present is found at its own position and is
  // not added twice.
  auto at = std::lower_bound(list.begin(), list.end(), order,
                             [](const T* c, uint64_t o) { return c->Creation_order() < o; });
  if (at != list.end() && *at == &item) return;
  list.insert(at, &item);
}

template <class T>
void RenderSystem::Erase(std::vector<T*>& list, T& item) {
  const uint64_t order = item.Creation_order();
  auto at = std::lower_bound(list.begin(), list.end(), order,
                             [](const T* c, uint64_t o) { return c->Creation_order() < o; });
  // The search may stop at a neighbour when the item is not listed, so the pointer is compared
  // before anything is erased.
  if (at != list.end() && *at == &item) list.erase(at);
}

void RenderSystem::Enlist(MeshRenderer& renderer) {
  if (RenderSystem* system = Of(renderer.World())) Insert(system->mesh_renderers_, renderer);
}
void RenderSystem::Enlist(LineRenderer& line) {
  if (RenderSystem* system = Of(line.World())) Insert(system->line_renderers_, line);
}
void RenderSystem::Enlist(SpriteRenderer& sprite) {
  if (RenderSystem* system = Of(sprite.World())) Insert(system->sprite_renderers_, sprite);
}
void RenderSystem::Enlist(Light& light) {
  if (RenderSystem* system = Of(light.World())) Insert(system->light_components_, light);
}
void RenderSystem::Enlist(Camera& camera) {
  if (RenderSystem* system = Of(camera.World())) Insert(system->cameras_, camera);
}
void RenderSystem::Enlist(TrailRenderer& trail) {
  if (RenderSystem* system = Of(trail.World())) Insert(system->trail_renderers_, trail);
}
void RenderSystem::Enlist(StrokeRenderer& stroke) {
  if (RenderSystem* system = Of(stroke.World())) system->stroke_layer_.Enlist(stroke);
}
void RenderSystem::Delist(StrokeRenderer& stroke) {
  if (RenderSystem* system = Of(stroke.World())) system->stroke_layer_.Delist(stroke);
}
void RenderSystem::Delist(TrailRenderer& trail) {
  if (RenderSystem* system = Of(trail.World())) Erase(system->trail_renderers_, trail);
}
void RenderSystem::Delist(MeshRenderer& renderer) {
  if (RenderSystem* system = Of(renderer.World())) Erase(system->mesh_renderers_, renderer);
}
void RenderSystem::Delist(LineRenderer& line) {
  if (RenderSystem* system = Of(line.World())) Erase(system->line_renderers_, line);
}
void RenderSystem::Delist(SpriteRenderer& sprite) {
  if (RenderSystem* system = Of(sprite.World())) Erase(system->sprite_renderers_, sprite);
}
void RenderSystem::Delist(Light& light) {
  if (RenderSystem* system = Of(light.World())) Erase(system->light_components_, light);
}
void RenderSystem::Delist(Camera& camera) {
  if (RenderSystem* system = Of(camera.World())) Erase(system->cameras_, camera);
}

std::size_t RenderSystem::Enlisted_count() const {
  return mesh_renderers_.size() + line_renderers_.size() + sprite_renderers_.size() +
         trail_renderers_.size() + stroke_layer_.Enlisted_count() + light_components_.size() +
         cameras_.size();
}

IVec2 RenderSystem::Framebuffer_size() const {
  // Both sides have to be positive; a size of 0 by 720 falls back to the window's size too.
  if (framebuffer_size_.x > 0 && framebuffer_size_.y > 0) return framebuffer_size_;
  return World().Input().window_size;
}

OverlayPassId RenderSystem::AddOverlayPass(int order, std::function<void(render::Renderer&)> pass) {
  // Ids count up and are not reused after a removal, so an old id cannot remove a newer pass.
  const OverlayPassId id = next_overlay_++;
  overlays_.push_back({id, order, std::move(pass)});
  // The new pass is appended and then sorted stably, which leaves it behind earlier passes of the
  // same order: adding orders 10, 0, 10 runs the 0 first, then the two tens as added.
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
  // Enlisted components whose destruction was asked for this frame are not drawn,
  // as they are no longer found.
  for (MeshRenderer* renderer : mesh_renderers_) {
    if (renderer->Mesh() == MeshId::Null || engine::World::Pending_destruction(*renderer)) continue;
    std::span<const Mat4> bones;
    if (auto* skinned = dynamic_cast<SkinnedMeshRenderer*>(renderer)) {
      // The palette is refreshed before its span is taken. The span owns nothing, so the palette
      // has to stay in place until the views using these items are drawn.
      skinned->UpdatePalette();
      bones = skinned->Palette();
    }
    const auto& materials = renderer->Materials();
    // The number of materials decides the number of items, not the mesh: three materials give
    // submeshes 0 to 2, and an empty list still gives submesh 0 with a null material.
    const size_t submeshes = std::max<size_t>(1, materials.size());
    const Mat4& world = renderer->Transform().Local_to_world();
    for (size_t i = 0; i < submeshes; ++i) {
      DrawItem& item = draws_.meshes.emplace_back();
      item.mesh = renderer->Mesh();
      item.submesh = static_cast<uint32_t>(i);
      item.material = i < materials.size() ? materials[i].get() : nullptr;
      item.world = world;
      item.layer = renderer->Object().Layer();
      item.cast_shadows = renderer->Cast_shadows();
      item.receive_shadows = renderer->Receive_shadows();
      item.bones = bones;
    }
  }
  for (LineRenderer* line : line_renderers_) {
    // A line needs two points to have any extent; shorter ones are left out here.
    if (line->Position_count() >= 2 && !engine::World::Pending_destruction(*line)) {
      draws_.lines.push_back(line->MakeItem());
    }
  }
  for (TrailRenderer* trail : trail_renderers_) {
    // A trail appends to the draw list itself and is handed the backend for it, while lines and
    // sprites each return one item.
    if (!engine::World::Pending_destruction(*trail)) trail->AppendDraws(*renderer_, draws_);
  }
  for (SpriteRenderer* sprite : sprite_renderers_) {
    if (!engine::World::Pending_destruction(*sprite)) draws_.sprites.push_back(sprite->MakeItem());
  }
  for (Light* light : light_components_) {
    if (!engine::World::Pending_destruction(*light)) lights_.push_back(light->MakeDesc());
  }
  // The shadow-casting light goes first so that it is within the lit shaders' limit.
  std::stable_partition(lights_.begin(), lights_.end(),
                        [](const LightDesc& l) { return l.shadows; });
}

void RenderSystem::MakeView(const Camera& camera) {
  // The same object is refilled for each camera, so a field not assigned below would keep its
  // value from the camera before. The lights come from lights_, so Collect has to run first.
  ViewDesc& view = view_;
  const IVec2 size = camera.Target_texture() != RenderTargetId::Window
                         ? renderer_->RenderTargetSize(camera.Target_texture())
                         : Framebuffer_size();
  view.view = camera.View_matrix();
  // The aspect follows the size of the camera's own target, so a square render target is not
  // stretched to the window's shape.
  view.projection = camera.Projection_matrix(camera.Aspect(size));
  view.viewport = camera.Viewport_rect();
  view.clear_mode = camera.Clear_mode();
  view.clear_color = camera.Background_color();
  view.sky_top_color = settings_.sky_top_color;
  view.sky_horizon_color = settings_.sky_horizon_color;
  view.target = camera.Target_texture();
  view.culling_mask = camera.Culling_mask();
  view.lights.assign(lights_.begin(), lights_.end());
  view.ambient_color = settings_.ambient_color;
  view.shadows = settings_.shadows;
}

void RenderSystem::RenderFrame() {
  // Tells RenderCamera that a frame is open, so that an overlay pass calling it adds a view
  // instead of beginning a second frame.
  in_frame_ = true;
  renderer_->BeginFrame(Framebuffer_size());
  Collect();
  sorted_cameras_.clear();
  for (Camera* camera : cameras_) {
    if (!engine::World::Pending_destruction(*camera)) sorted_cameras_.push_back(camera);
  }
  // Sorted in a separate list because cameras_ must stay in creation order for Insert and Erase.
  // Depths 1, 0, 0 draw the two zeros in creation order, then the 1 over them.
  std::stable_sort(sorted_cameras_.begin(), sorted_cameras_.end(),
                   [](const Camera* a, const Camera* b) { return a->Depth() < b->Depth(); });
  for (Camera* camera : sorted_cameras_) {
    MakeView(*camera);
    renderer_->RenderView(view_, draws_);
  }
  // Over the 3D picture, under the UI.
  stroke_layer_.Draw(*renderer_);
  // Copied: a pass may add or remove passes.
  running_overlays_ = overlays_;
  // A pass added during this loop first runs in the next frame, and one removed during it still
  // runs in this one.
  for (const Overlay& overlay : running_overlays_) overlay.pass(*renderer_);
  renderer_->EndFrame();
  in_frame_ = false;
}

void RenderSystem::RenderCamera(Camera& camera) {
  if (in_frame_) {
    // Collects afresh, so changes made since the frame's own collection are seen. This refills the
    // shared draw list and lights, which Last_draw_list then shows.
    Collect();
    MakeView(camera);
    renderer_->RenderView(view_, draws_);
    return;
  }
  // A frame of its own holds just this view, without the stroke layer or the overlay passes.
  renderer_->BeginFrame(Framebuffer_size());
  Collect();
  MakeView(camera);
  renderer_->RenderView(view_, draws_);
  renderer_->EndFrame();
}

}  // namespace velmora::engine::render
