#pragma once

// The scene-agnostic renderer. It knows meshes, textures, render targets and
// materials, and draws views of plain draw lists; it knows nothing of scene
// objects. Backends: GlesRenderer (engine/render/gles) and NullRenderer.
//
// Conventions at this boundary:
//  - matrices are the scene's (left-handed, Y-up); projections come from math.h
//    (PerspectiveProjection / OrthographicProjection into GL clip space);
//  - a world matrix with a negative determinant is a mirror: its triangles' winding
//    is flipped so culling and lighting stay right and the picture is the mirror image;
//  - viewports are normalised 0..1 rectangles (x, y, width, height) with y measured
//    from the BOTTOM of the target, as phone engines do;
//  - read-back images and UI coordinates have their origin at the TOP-left.

#include <cstdint>
#include <span>
#include <vector>

#include "engine/core/check.h"
#include "engine/core/math.h"
#include "engine/render/material.h"
#include "engine/render/mesh_data.h"
#include "engine/render/render_types.h"
#include "engine/render/stroke_tessellator.h"
#include "engine/render/ui_draw_list.h"

namespace velmora::engine::render {

enum class ClearMode {
  Sky,          // vertical gradient from sky_horizon_color to sky_top_color by view direction
  Solid_color,  // clear_color
  Depth_only,   // keep colour, clear depth
  Nothing,      // keep both
};

enum class LightType { Spot, Directional };

struct LightDesc {
  LightType type = LightType::Spot;
  Vec3 position{0.0f};               // world; unused for directional lights
  Vec3 direction{0.0f, 0.0f, 1.0f};  // world, the way the light shines
  Vec3 color{1.0f};
  float intensity = 1.0f;
  float range = 10.0f;       // world units; light fades to 0 there (spot only)
  float spot_angle = 30.0f;  // full cone angle in degrees (spot only)
  bool shadows = false;
};

struct ShadowSettings {
  bool enabled = true;    // off: no light casts shadows in this view
  int map_size = 1024;    // texels a side of the shadow map
  float bias = 0.0015f;   // depth bias in shadow-map depth units
  float strength = 1.0f;  // 0 = no darkening, 1 = only ambient in shadow
  // Directional lights: half size in world units of the shadowed box around
  // the view's camera.
  float directional_extent = 15.0f;
};

// At most this many lights light a view; the first one with shadows (or, when
// none has, no light) casts shadows.
inline constexpr int kMaxLights = 4;

struct ViewDesc {
  Mat4 view{1.0f};                        // world -> view (math.h ViewMatrix)
  Mat4 projection{1.0f};                  // view -> GL clip
  Vec4 viewport{0.0f, 0.0f, 1.0f, 1.0f};  // normalised x, y (from bottom), width, height
  ClearMode clear_mode = ClearMode::Solid_color;
  Vec4 clear_color{0.0f, 0.0f, 0.0f, 1.0f};
  Vec4 sky_top_color{0.30f, 0.45f, 0.75f, 1.0f};
  Vec4 sky_horizon_color{0.80f, 0.87f, 0.95f, 1.0f};
  RenderTargetId target = RenderTargetId::Window;
  uint32_t culling_mask = 0xffffffffu;  // bit n set: layer n is drawn
  std::vector<LightDesc> lights;
  Vec3 ambient_color{0.2f};
  ShadowSettings shadows;
};

// One mesh range with one material.
struct DrawItem {
  MeshId mesh = MeshId::Null;
  uint32_t submesh = 0;
  const Material* material = nullptr;  // null draws with the error material
  Mat4 world{1.0f};
  int layer = 0;  // 0..31, tested against ViewDesc::culling_mask
  bool cast_shadows = true;
  bool receive_shadows = true;
  // Drawn from both sides whatever the material says (ribbons baked into a mesh).
  bool double_sided = false;
  // Skinning palette, mesh space -> the space `world` maps from (so mirroring in
  // `world` still flips winding). Empty for rigid meshes; a mesh with bones
  // drawn without a palette draws in its bind pose.
  std::span<const Mat4> bones;
};

enum class LineAlignment {
  View,  // the ribbon turns to face the camera about its own path
  Flat,  // the ribbon lies in the plane whose normal is `plane_normal`
};

// A polyline drawn as a ribbon. Spans must stay valid for the RenderView call.
struct LineItem {
  std::span<const Vec3> points;
  Mat4 local_to_world{1.0f};     // identity for world-space points
  std::span<const Vec4> colors;  // empty: gradient start_color -> end_color along the length
  Vec4 start_color{1.0f};
  Vec4 end_color{1.0f};
  std::span<const float> widths;  // empty: start_width -> end_width along the length
  float start_width = 0.1f;
  float end_width = 0.1f;
  bool loop = false;  // joins the last point back to the first
  LineAlignment alignment = LineAlignment::View;
  Vec3 plane_normal{0.0f, 0.0f, 1.0f};  // world, for LineAlignment::Flat
  const Material* material = nullptr;
  int layer = 0;
  bool cast_shadows = false;
  bool receive_shadows = false;
};

// A textured quad in the local XY plane of `world`, facing -Z (towards a camera
// that looks along +Z), centred at `pivot` (0..1 of the size).
struct SpriteItem {
  Mat4 world{1.0f};
  Vec2 size{1.0f};
  Vec2 pivot{0.5f};
  TextureId texture = TextureId::Null;   // null: the material's main texture
  Vec4 uv_rect{0.0f, 0.0f, 1.0f, 1.0f};  // u, v, width, height
  Vec4 color{1.0f};
  const Material* material = nullptr;
  int layer = 0;
};

struct DrawList {
  std::vector<DrawItem> meshes;
  std::vector<LineItem> lines;
  std::vector<SpriteItem> sprites;
  void Clear() {
    meshes.clear();
    lines.clear();
    sprites.clear();
  }
};

inline bool LayerInMask(int layer, uint32_t mask) {
  return layer >= 0 && layer < 32 && (mask & (1u << layer)) != 0;
}

// Screen-space strokes (stroke_tessellator.h): triangles in pixels of the target
// with the origin at its BOTTOM left, alpha blended over what the target holds,
// without depth. Each command is a range of triangles shaded with their vertices'
// colours times the material's colour (_Color, times _TintColor for transparent
// shaders; null: white), no texture, no lighting, smoothed by the coverage of
// StrokeVertex::edge.
struct StrokeDrawCommand {
  const Material* material = nullptr;
  uint32_t first_index = 0;
  uint32_t index_count = 0;
};

struct StrokeDrawList {
  StrokeGeometry geometry;
  std::vector<StrokeDrawCommand> commands;
  // Non-zero: every list with this revision holds the same geometry, so a backend
  // may draw again what it uploaded for it. 0: uploaded every time.
  uint64_t revision = 0;
};

struct FrameStats {
  uint32_t views = 0;
  uint32_t draw_calls = 0;
  uint32_t triangles = 0;
  uint32_t shadow_draw_calls = 0;
};

template <class Id>
class ResourceHandle;

class Renderer {
 public:
  // Every ResourceHandle of this renderer must be gone (see resource_handle.h).
  virtual ~Renderer() { VELMORA_CHECK(live_handles_ == 0); }
  Renderer() = default;
  Renderer(const Renderer&) = delete;
  Renderer& operator=(const Renderer&) = delete;

  // Meshes. The mesh is copied; `MeshData::Validate()` must be empty (broken
  // geometry from outside input is the caller's to refuse).
  virtual MeshId CreateMesh(const MeshData& data) = 0;
  // Replaces the geometry of a live mesh under the same id (a trail's strips).
  // The GLES backend writes its buffers in place when the new arrays fit and
  // grows them otherwise.
  virtual void UpdateMesh(MeshId mesh, const MeshData& data) = 0;
  virtual void DestroyMesh(MeshId mesh) = 0;
  virtual Bounds MeshBounds(MeshId mesh) const = 0;

  // Textures. `pixels` may be null (contents undefined until updated); rows are
  // tightly packed, row 0 at the top of the picture.
  virtual TextureId CreateTexture(int width, int height, TextureFormat format, const void* pixels,
                                  const SamplerOptions& sampler) = 0;
  TextureId CreateTexture(int width, int height, TextureFormat format, const void* pixels) {
    return CreateTexture(width, height, format, pixels, SamplerOptions{});
  }
  virtual void UpdateTexture(TextureId texture, int x, int y, int width, int height,
                             const void* pixels) = 0;
  virtual void DestroyTexture(TextureId texture) = 0;
  virtual IVec2 TextureSize(TextureId texture) const = 0;

  // Render targets: an RGBA8 colour texture plus depth. The colour texture is a
  // TextureId like any other (for a raw image in the UI, a sprite, a material) and
  // goes away with the target.
  virtual RenderTargetId CreateRenderTarget(int width, int height) = 0;
  virtual void DestroyRenderTarget(RenderTargetId target) = 0;
  virtual TextureId RenderTargetTexture(RenderTargetId target) const = 0;
  virtual IVec2 RenderTargetSize(RenderTargetId target) const = 0;

  // Frame. Views, strokes and UI between BeginFrame and EndFrame; `framebuffer_size` is the
  // size in pixels of target 0.
  virtual void BeginFrame(IVec2 framebuffer_size) = 0;
  virtual void RenderView(const ViewDesc& view, const DrawList& draws) = 0;
  virtual void DrawUi(const UiDrawList& list, RenderTargetId target = RenderTargetId::Window) = 0;
  virtual void DrawStrokes(const StrokeDrawList& list,
                           RenderTargetId target = RenderTargetId::Window) = 0;
  virtual void EndFrame() = 0;
  virtual FrameStats Last_frame_stats() const = 0;

  // Pixels of a target (0 = the window) as they are now, top-left origin.
  virtual Image ReadPixels(RenderTargetId target = RenderTargetId::Window) = 0;

  // Handles of this renderer's resources alive now.
  int Live_handles() const { return live_handles_; }

 private:
  template <class Id>
  friend class ResourceHandle;
  int live_handles_ = 0;
};

}  // namespace velmora::engine::render
