#pragma once

// UiSystem: the UI of one World. It owns the fonts and the glyph atlas, keeps
// the list of canvases, and once a frame lays out every active root canvas,
// builds one draw list for all of them in ascending sorting order, uploads the
// atlas pages that changed and draws the list after the cameras:
//  - with a render::RenderSystem in the World, as one of its overlay passes
//    (inside its frame, on its renderer);
//  - without one, at this system's own Render stage hook, on the renderer given
//    to SetRenderer, inside whatever frame the caller opened.
// Hit testing walks the same trees: canvases in descending sorting order, and
// within a canvas the last-drawn graphic first.
//
// Put one on an object of the World (it registers as the World's instance).
// Without a renderer it still builds the draw list (logic tests, headless tools).

#include <memory>
#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/weak_ref.h"
#include "engine/core/world.h"
#include "engine/render/resource_handle.h"
#include "engine/render/ui_draw_list.h"
#include "engine/ui/font_library.h"
#include "engine/ui/glyph_atlas.h"

namespace velmora::engine::render {
class Renderer;
class RenderSystem;
}  // namespace velmora::engine::render

namespace velmora::engine::ui {

struct UiWalkScene;
class Canvas;
class CanvasGroup;
class Graphic;
class RectMask;

struct UiRaycastHit {
  Graphic* graphic = nullptr;
  Canvas* canvas = nullptr;  // the root canvas
  explicit operator bool() const { return graphic != nullptr; }
};

class UiSystem : public Component {
 public:
  using InstanceType = UiSystem;

  UiSystem();
  ~UiSystem() override;

  // The renderer to draw through; it must outlive this system or be replaced
  // with nullptr first. Atlas textures are created on it as needed.
  void SetRenderer(render::Renderer* renderer);
  render::Renderer* Renderer() const { return renderer_; }

  // Fonts, loaded on first use from DefaultFontSearchPaths().
  FontLibrary& Fonts();
  // Empty, or the fixed diagnostic of a failed stock-font load.
  const std::string& Font_error();
  GlyphAtlas& Atlas() { return atlas_; }
  // The texture of atlas page `page` (0 without a renderer).
  render::TextureId AtlasTexture(int page);
  // Size in pixels of `text` at `pixel_size` on unbounded lines.
  Vec2 MeasureText(std::string_view text, Font font, int pixel_size);

  void RegisterCanvas(Canvas& canvas);
  void UnregisterCanvas(Canvas& canvas);
  // Enabled canvas groups and rect masks (they register themselves).
  void RegisterGroup(CanvasGroup& group);
  void UnregisterGroup(CanvasGroup& group);
  void RegisterMask(RectMask& mask);
  void UnregisterMask(RectMask& mask);
  std::vector<CanvasGroup*> Groups();

  // Lays out and builds the draw list of every active root canvas for a window of
  // the World's Input().window_size; returns it.
  const render::UiDrawList& BuildDrawList();
  const render::UiDrawList& Draw_list() const { return draw_list_; }
  // BuildDrawList, upload, DrawUi; the Render stage hook.
  void RenderFrame();

  // The top raycast-target graphic under `screen_point` (canvas pixels, y-up).
  UiRaycastHit Raycast(Vec2 screen_point);

  void OnCreated() override;
  void OnDestroyed() override;

 private:
  std::vector<Canvas*> SortedRootCanvases();
  void UpdateScreens();
  UiWalkScene MakeWalkScene();
  void UploadAtlas();
  void ConnectRenderSystem();
  void DrawWith(render::Renderer& renderer);
  void ReleaseTextures();

  std::unique_ptr<FontLibrary> fonts_;
  std::string font_error_;
  GlyphAtlas atlas_;
  std::vector<render::TextureHandle> page_textures_;
  render::Renderer* renderer_ = nullptr;
  std::vector<WeakRef<Canvas>> canvases_;
  std::vector<WeakRef<CanvasGroup>> groups_;
  std::vector<WeakRef<RectMask>> masks_;
  render::UiDrawList draw_list_;
  StageHookId hook_ = 0;
  StageHookId screen_hook_ = 0;
  WeakRef<render::RenderSystem> render_system_;
  std::uint64_t overlay_pass_ = 0;
};

}  // namespace velmora::engine::ui
