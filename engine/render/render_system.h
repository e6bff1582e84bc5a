#pragma once

// Draws the World at its Render stage: every enabled Camera in increasing depth
// (equal depths in creation order) over the renderers and lights active in the
// hierarchy and enabled, then the stroke layer (stroke_layer.h) into the window,
// then the overlay passes (the UI's canvases) in order.
//
// Mesh, line, sprite, trail and stroke renderers, lights and cameras enlist with the World's
// render system (its Instance) when they become active and enabled and leave
// when they stop or are destroyed; the system keeps each kind in creation order
// and never scans the World a frame (only once, when it is created, for what
// was enabled before it). A render system that is not the World's Instance
// draws nothing. Draw lists, lights and the sorted cameras are the system's own
// buffers, cleared and refilled each frame.
//
// One a World, as its Instance: add it to an object kept across levels.
//   auto* object = world.CreateObject("Render System");
//   object->AddComponent<RenderSystem>(renderer);
//   world.KeepAcrossLevels(object);

#include <cstdint>
#include <functional>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/world.h"
#include "engine/render/renderer.h"
#include "engine/render/shared_meshes.h"
#include "engine/render/stroke_layer.h"

namespace velmora::engine::render {

class Camera;
class Light;
class LineRenderer;
class MeshRenderer;
class SpriteRenderer;
class TrailRenderer;

// Scene-wide lighting and sky, the same for every camera.
struct RenderSettings {
  Vec3 ambient_color{0.25f};
  Vec4 sky_top_color{0.30f, 0.45f, 0.75f, 1.0f};
  Vec4 sky_horizon_color{0.80f, 0.87f, 0.95f, 1.0f};
  ShadowSettings shadows;
};

using OverlayPassId = uint64_t;

class RenderSystem : public Component {
 public:
  // Registers as the World's Instance of RenderSystem.
  using InstanceType = RenderSystem;

  // `renderer` must outlive this component.
  explicit RenderSystem(Renderer& renderer) : renderer_(&renderer), shared_meshes_(renderer) {}

  render::Renderer& Backend() const { return *renderer_; }
  // Meshes made in code that many objects of this world draw with the backend.
  SharedMeshes& Shared_meshes() { return shared_meshes_; }
  RenderSettings& Settings() { return settings_; }

  // Size of the window in pixels; when never set, the World's Input().window_size.
  IVec2 Framebuffer_size() const;
  void Framebuffer_size(IVec2 size) { framebuffer_size_ = size; }

  // Runs after every camera each frame: lower `order` first, equal orders in the
  // order added. The UI system draws its canvases here.
  OverlayPassId AddOverlayPass(int order, std::function<void(render::Renderer&)> pass);
  void RemoveOverlayPass(OverlayPassId id);

  // One frame: BeginFrame, cameras, overlays, EndFrame. Called by the Render
  // stage hook; callable directly for a frame outside the World's loop.
  void RenderFrame();
  // Draws one camera now, enabled or not. Outside RenderFrame it makes a frame
  // of its own around the view.
  void RenderCamera(Camera& camera);

  // The draw list and lights of the last collection (tests, statistics).
  const DrawList& Last_draw_list() const { return draws_; }
  // The enlisted stroke renderers and their batch (tests, statistics).
  StrokeLayer& Stroke_layer() { return stroke_layer_; }

  void OnCreated() override;
  void OnDestroyed() override;

  // Called by the components' OnEnabled / OnDisabled: join or leave the World's
  // render system, if it has one. Joining twice or leaving unknown is harmless.
  static void Enlist(MeshRenderer& renderer);
  static void Enlist(LineRenderer& line);
  static void Enlist(SpriteRenderer& sprite);
  static void Enlist(Light& light);
  static void Enlist(Camera& camera);
  static void Enlist(TrailRenderer& trail);
  static void Enlist(StrokeRenderer& stroke);
  static void Delist(MeshRenderer& renderer);
  static void Delist(LineRenderer& line);
  static void Delist(SpriteRenderer& sprite);
  static void Delist(Light& light);
  static void Delist(Camera& camera);
  static void Delist(TrailRenderer& trail);
  static void Delist(StrokeRenderer& stroke);
  // Enlisted now, in creation order (tests).
  std::size_t Enlisted_count() const;

 private:
  struct Overlay {
    OverlayPassId id;
    int order;
    std::function<void(render::Renderer&)> pass;
  };
  // Gathers renderers and lights into draws_ / lights_ (palettes refreshed).
  void Collect();
  // Fills view_ for `camera`.
  void MakeView(const Camera& camera);
  static RenderSystem* Of(engine::World& world);
  // Each list sorted by Component::Creation_order.
  template <class T>
  static void Insert(std::vector<T*>& list, T& item);
  template <class T>
  static void Erase(std::vector<T*>& list, T& item);

  render::Renderer* renderer_;
  SharedMeshes shared_meshes_;
  RenderSettings settings_;
  IVec2 framebuffer_size_{0};
  std::vector<Overlay> overlays_;
  OverlayPassId next_overlay_ = 1;
  StageHookId hook_ = 0;
  bool in_frame_ = false;
  DrawList draws_;
  std::vector<LightDesc> lights_;
  ViewDesc view_;
  std::vector<MeshRenderer*> mesh_renderers_;
  std::vector<LineRenderer*> line_renderers_;
  std::vector<SpriteRenderer*> sprite_renderers_;
  std::vector<TrailRenderer*> trail_renderers_;
  std::vector<Light*> light_components_;
  std::vector<Camera*> cameras_;
  std::vector<Camera*> sorted_cameras_;
  std::vector<Overlay> running_overlays_;
  StrokeLayer stroke_layer_;
};

}  // namespace velmora::engine::render
