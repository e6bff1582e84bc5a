/*
 * Collects the canvases, groups and masks of a World and turns them into one draw list or answers
 * which graphic lies under a point. Drawing and hit testing share SortedRootCanvases,
 * MakeWalkScene and Walk, and differ in the visitor they pass, so both see the same order and
 * clips. Drawing runs in a fixed order: build the list, upload the atlas, then draw. It starts
 * either from the render system's overlay pass or from RenderFrame, and RenderFrame stands back
 * once a render system is connected.
 */
#include "engine/ui/ui_system.h"

#include <algorithm>
#include <typeinfo>

#include "engine/core/diagnostics.h"
#include "engine/core/scene_object.h"
#include "engine/core/transform.h"
#include "engine/render/render_system.h"
#include "engine/render/renderer.h"
#include "engine/ui/canvas.h"
#include "engine/ui/canvas_group.h"
#include "engine/ui/graphic.h"
#include "engine/ui/rect_mask.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text_layout.h"
#include "engine/ui/ui_geometry.h"

namespace velmora::engine::ui {

// The enabled groups and masks of a walk, by object (usually none or a few).
struct UiWalkScene {
  std::vector<std::pair<const SceneObject*, CanvasGroup*>> groups;
  std::vector<const SceneObject*> masks;
};

namespace {

struct WalkState {
  bool has_clip = false;
  Vec4 clip{0.0f};  // target pixels, top-left origin
  float alpha = 1.0f;
  bool blocks_raycasts = true;
};

// Rects are x, y, width, height. For example (0, 0, 100, 50) and (80, 40, 50, 50) give (80, 40,
// 20, 10). Rects that don't overlap give a zero width or height, not a negative one.
Vec4 IntersectClip(Vec4 a, Vec4 b) {
  const float x0 = std::max(a.x, b.x);
  const float y0 = std::max(a.y, b.y);
  const float x1 = std::min(a.x + a.z, b.x + b.z);
  const float y1 = std::min(a.y + a.w, b.y + b.w);
  return {x0, y0, std::max(0.0f, x1 - x0), std::max(0.0f, y1 - y0)};
}

using WalkScene = UiWalkScene;

// Visits the graphics of `object` and below in draw order with the clip, alpha
// and raycast blocking in force for each.
template <class Visitor>
void Walk(SceneObject& object, WalkState state, float target_height, const WalkScene& scene,
          Visitor& visit) {
  // An inactive object ends the walk for its whole subtree. State is passed by value, so what a
  // group or mask changes below reaches the object's descendants but not its siblings.
  if (!object.Active_in_hierarchy()) return;
  for (const auto& [owner, group] : scene.groups) {
    if (owner != &object) continue;
    // Alphas multiply down the tree: a group at 0.5 inside another at 0.5 leaves 0.25. A group
    // affects the graphics on its own object too, since it is applied before they are visited.
    state.alpha *= group->Alpha();
    if (!group->Blocks_raycasts()) state.blocks_raycasts = false;
  }
  const std::size_t count = object.Component_count();
  for (std::size_t i = 0; i < count; ++i) {
    Component& c = object.ComponentAt(i);
    if (!c.Enabled()) continue;
    if (auto* graphic = dynamic_cast<Graphic*>(&c)) visit(*graphic, state);
  }
  // The mask is applied after the object's own graphics were visited, so it clips the children and
  // not the object itself.
  const bool masks =
      std::find(scene.masks.begin(), scene.masks.end(), &object) != scene.masks.end();
  if (masks) {
    if (auto* rect = object.GetComponent<RectTransform>()) {
      const auto corners = rect->GetWorldCorners();
      Vec2 lo(corners[0]);
      Vec2 hi(corners[0]);
      for (const Vec3& c : corners) {
        lo = glm::min(lo, Vec2(c));
        hi = glm::max(hi, Vec2(c));
      }
      // The clip is the upright bounding box of the corners, even for a rotated mask, flipped to a
      // top-left origin. With a target height of 600, corners from y 300 to 500 give a clip at y
      // 100 with height 200.
      const Vec4 clip(lo.x, target_height - hi.y, hi.x - lo.x, hi.y - lo.y);
      state.clip = state.has_clip ? IntersectClip(state.clip, clip) : clip;
      state.has_clip = true;
    }
  }
  for (engine::Transform* child : object.Transform().Children()) {
    Walk(child->Object(), state, target_height, scene, visit);
  }
}

template <class T>
void AddUnique(std::vector<WeakRef<T>>& list, T& item) {
  for (const auto& ref : list) {
    if (ref.Get() == &item) return;
  }
  list.emplace_back(&item);
}

template <class T>
void RemoveItem(std::vector<WeakRef<T>>& list, T& item) {
  // Expired references are dropped along with the item, so the lists don't grow with dead entries.
  std::erase_if(list, [&](const WeakRef<T>& r) { return r.Get() == nullptr || r.Get() == &item; });
}

}  // namespace

UiSystem::UiSystem() = default;

UiSystem::~UiSystem() { ReleaseTextures(); }

void UiSystem::OnCreated() {
  hook_ = World().AddStageHook(FrameStage::Render, [this](engine::World&) { RenderFrame(); });
  // Canvases follow the window before anything reads a layout in the frame.
  screen_hook_ = World().AddStageHook(FrameStage::Host_events, [this](engine::World&) {
    ConnectRenderSystem();
    UpdateScreens();
  });
  // Components enabled before this system existed are picked up here; AddUnique keeps a second
  // registration from adding a duplicate.
  for (Canvas* canvas : World().FindObjectsOfType<Canvas>()) {
    if (canvas->Is_active_and_enabled()) RegisterCanvas(*canvas);
  }
  for (CanvasGroup* group : World().FindObjectsOfType<CanvasGroup>()) {
    if (group->Is_active_and_enabled()) RegisterGroup(*group);
  }
  for (RectMask* mask : World().FindObjectsOfType<RectMask>()) {
    if (mask->Is_active_and_enabled()) RegisterMask(*mask);
  }
}

void UiSystem::OnDestroyed() {
  // The hooks and the overlay pass capture this, so they have to be removed before the system goes
  // away. The render system may already be gone, hence the check on the weak reference.
  if (hook_ != 0) World().RemoveStageHook(hook_);
  if (screen_hook_ != 0) World().RemoveStageHook(screen_hook_);
  hook_ = screen_hook_ = 0;
  if (render::RenderSystem* system = render_system_.Get(); system && overlay_pass_ != 0) {
    system->RemoveOverlayPass(overlay_pass_);
  }
  overlay_pass_ = 0;
  ReleaseTextures();
}

void UiSystem::SetRenderer(render::Renderer* renderer) {
  if (renderer == renderer_) return;
  // The handles belong to the old renderer and are released before it is replaced. DrawWith passes
  // the renderer on each draw, so the early return above is what keeps the textures from one frame
  // to the next.
  ReleaseTextures();
  renderer_ = renderer;
}

void UiSystem::ReleaseTextures() {
  page_textures_.clear();
  // Pages must be uploaded whole to the next renderer.
  for (int i = 0; i < atlas_.Page_count(); ++i) atlas_.MarkUploaded(i);
}

FontLibrary& UiSystem::Fonts() {
  if (!fonts_) {
    // The library is stored before it is filled, so a failed load is logged once and not tried
    // again; callers then get the library as the failure left it.
    fonts_ = std::make_unique<FontLibrary>();
    if (!DefineStockFamilies(*fonts_, DefaultFontSearchPaths(), &font_error_)) {
      Log(Severity::Error, font_error_);
    }
  }
  return *fonts_;
}

const std::string& UiSystem::Font_error() {
  // Forces the load, without which the error would be empty simply because nothing had been tried.
  Fonts();
  return font_error_;
}

Vec2 UiSystem::MeasureText(std::string_view text, Font font, int pixel_size) {
  return ui::MeasureText(Fonts(), text, font, pixel_size);
}

render::TextureId UiSystem::AtlasTexture(int page) {
  if (renderer_ == nullptr) return render::TextureId::Null;
  if (page >= static_cast<int>(page_textures_.size())) page_textures_.resize(page + 1);
  render::TextureHandle& texture = page_textures_[page];
  // A texture is created once, with the page's pixels at that moment. Later changes to the page
  // reach it through UploadAtlas.
  if (!texture) {
    texture = render::TextureHandle(
        *renderer_,
        renderer_->CreateTexture(atlas_.Page_size(), atlas_.Page_size(), render::TextureFormat::R8,
                                 atlas_.GetPage(page).pixels.data()));
  }
  return texture.Get();
}

void UiSystem::UploadAtlas() {
  if (renderer_ == nullptr) return;
  const int size = atlas_.Page_size();
  for (int i = 0; i < atlas_.Page_count(); ++i) {
    const GlyphAtlas::Page& page = atlas_.GetPage(i);
    if (i >= static_cast<int>(page_textures_.size()) || !page_textures_[i]) {
      AtlasTexture(i);  // created with the page's pixels as they are now
    } else if (page.Dirty()) {
      // Whole rows, so the uploaded block is contiguous in the page.
      renderer_->UpdateTexture(
          page_textures_[i].Get(), 0, page.dirty_begin, size, page.dirty_end - page.dirty_begin,
          page.pixels.data() + static_cast<std::size_t>(page.dirty_begin) * size);
    }
    atlas_.MarkUploaded(i);
  }
}

void UiSystem::RegisterCanvas(Canvas& canvas) { AddUnique(canvases_, canvas); }
void UiSystem::UnregisterCanvas(Canvas& canvas) { RemoveItem(canvases_, canvas); }
void UiSystem::RegisterGroup(CanvasGroup& group) { AddUnique(groups_, group); }
void UiSystem::UnregisterGroup(CanvasGroup& group) { RemoveItem(groups_, group); }
void UiSystem::RegisterMask(RectMask& mask) { AddUnique(masks_, mask); }
void UiSystem::UnregisterMask(RectMask& mask) { RemoveItem(masks_, mask); }

std::vector<CanvasGroup*> UiSystem::Groups() {
  std::vector<CanvasGroup*> out;
  for (const auto& ref : groups_) {
    if (CanvasGroup* group = ref.Get()) out.push_back(group);
  }
  return out;
}

// The returned list isn't needed; the call is made for the UpdateScreen it runs on each active
// root canvas.
void UiSystem::UpdateScreens() { SortedRootCanvases(); }

// The result holds raw pointers, so it is built anew for each walk and must not be kept between
// frames.
WalkScene UiSystem::MakeWalkScene() {
  WalkScene scene;
  for (const auto& ref : groups_) {
    if (CanvasGroup* group = ref.Get(); group && group->Is_active_and_enabled()) {
      scene.groups.emplace_back(&group->Object(), group);
    }
  }
  for (const auto& ref : masks_) {
    if (RectMask* mask = ref.Get(); mask && mask->Is_active_and_enabled())
      scene.masks.push_back(&mask->Object());
  }
  return scene;
}

std::vector<Canvas*> UiSystem::SortedRootCanvases() {
  // Removing expired references first is what lets the loop below use each canvas without a null
  // check.
  std::erase_if(canvases_, [](const WeakRef<Canvas>& c) { return c.Get() == nullptr; });
  std::vector<Canvas*> roots;
  const engine::Input& input = World().Input();
  for (const auto& ref : canvases_) {
    Canvas* canvas = ref.Get();
    if (!canvas->Is_active_and_enabled() || !canvas->Is_root_canvas()) continue;
    canvas->UpdateScreen(input.window_size, input.pixel_density);
    roots.push_back(canvas);
  }
  // Stable, so canvases of equal order stay in the order they registered, and drawing and hit
  // testing agree on which is on top.
  std::stable_sort(roots.begin(), roots.end(), [](const Canvas* a, const Canvas* b) {
    return a->Sorting_order() < b->Sorting_order();
  });
  return roots;
}

const render::UiDrawList& UiSystem::BuildDrawList() {
  const IVec2 target = World().Input().window_size;
  UiGeometry geometry(draw_list_);
  geometry.Reset(target);
  const float height = static_cast<float>(target.y);
  const WalkScene scene = MakeWalkScene();
  for (Canvas* canvas : SortedRootCanvases()) {
    const bool snap = canvas->Pixel_perfect();
    auto visit = [&](Graphic& graphic, const WalkState& state) {
      // Layout comes before the matrix is read, and transform, clip and alpha must all be set
      // before Populate adds quads that use them.
      graphic.Rect_transform().EnsureLayout();
      geometry.SetTransform(graphic.Transform().Local_to_world(), snap);
      geometry.SetClip(state.has_clip, state.clip);
      geometry.SetAlpha(state.alpha);
      graphic.Populate(geometry, *this);
    };
    Walk(canvas->Object(), WalkState{}, height, scene, visit);
  }
  return draw_list_;
}

void UiSystem::ConnectRenderSystem() {
  // The reference is weak: if the render system goes away, the next call looks for another and
  // adds a new pass to it.
  if (render_system_.Get() != nullptr) return;
  // The render system registers itself as the instance when added, so a plain
  // lookup finds it; no scan of the World every frame.
  auto* system =
      static_cast<render::RenderSystem*>(World().Instances().Lookup(typeid(render::RenderSystem)));
  if (system == nullptr) return;
  render_system_ = system;
  overlay_pass_ =
      system->AddOverlayPass(0, [this](render::Renderer& renderer) { DrawWith(renderer); });
}

void UiSystem::DrawWith(render::Renderer& renderer) {
  SetRenderer(&renderer);
  // Populating graphics can change the atlas, so the upload waits until the list is built and
  // still comes before the draw that samples it.
  BuildDrawList();
  UploadAtlas();
  renderer.DrawUi(draw_list_);
}

void UiSystem::RenderFrame() {
  ConnectRenderSystem();
  if (render_system_.Get() != nullptr) return;  // drawn in the render system's overlay pass
  BuildDrawList();
  if (renderer_ == nullptr) return;
  UploadAtlas();
  renderer_->DrawUi(draw_list_);
}

UiRaycastHit UiSystem::Raycast(Vec2 screen_point) {
  std::vector<Canvas*> canvases = SortedRootCanvases();
  const float height = static_cast<float>(World().Input().window_size.y);
  // Clips have a top-left origin while the point is y-up: at height 600, a point at y 100 is
  // tested at 500.
  const Vec2 target_point(screen_point.x, height - screen_point.y);
  const WalkScene scene = MakeWalkScene();
  for (auto it = canvases.rbegin(); it != canvases.rend(); ++it) {
    Graphic* top = nullptr;
    auto visit = [&](Graphic& graphic, const WalkState& state) {
      if (!graphic.Raycast_target() || !state.blocks_raycasts) return;
      // The left and top edges are inside and the right and bottom edges outside, so a point on
      // the border of two adjoining masks falls in one of them, and an empty clip is never hit.
      if (state.has_clip && !(target_point.x >= state.clip.x && target_point.y >= state.clip.y &&
                              target_point.x < state.clip.x + state.clip.z &&
                              target_point.y < state.clip.y + state.clip.w)) {
        return;
      }
      Vec2 local;
      if (graphic.Rect_transform().ScreenToLocal(screen_point, local) &&
          graphic.HitsLocalPoint(local)) {
        top = &graphic;  // later in draw order is on top
      }
    };
    Walk((*it)->Object(), WalkState{}, height, scene, visit);
    // Canvases are tried from the topmost down, and the first with a hit ends the search.
    if (top != nullptr) return UiRaycastHit{top, *it};
  }
  return {};
}

}  // namespace velmora::engine::ui
