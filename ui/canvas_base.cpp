/*
 * Lays out a menu canvas for the current screen orientation, widens registered items beside a
 * display cut-out, and tracks whether the pointer is over the menu. OnCreated fills in absent
 * references and measures the notch items; the layout run by OnEnabled builds on those
 * measurements. Screen ratios are worked out on first request and kept until ResetScreenRatios
 * sets them back to 0, the mark for a value not yet known. The remaining helpers reset buttons,
 * copy rects and attach pointer triggers.
 */
#include "ui/canvas_base.h"

#include "engine/core/instance_component.h"
#include "engine/core/scene_object.h"
#include "engine/core/transform.h"
#include "engine/core/world.h"
#include "engine/render/camera.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/canvas_scaler.h"
#include "engine/ui/event_system.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"
#include "ui/display_screen.h"
#include "ui/pointer_event_trigger.h"

namespace orvant::velmora::modules::generic {

using engine::Vec2;

// Brings the layout up to date first, so the size read is current. AdaptNotchItems adds the inset
// to this size, so a scan made after an adaptation would take the widened width as the new base.
void NotchAdaptiveItem::ScanOriginalSize() {
  if (engine::ui::RectTransform* rect = Item_rect_transform.Get()) {
    rect->EnsureLayout();
    item_original_size = rect->Rect().Size();
  }
}

void NotchAdaptiveItem::RestoreOriginalSize() {
  if (engine::ui::RectTransform* rect = Item_rect_transform.Get()) {
    rect->SetSizeWithCurrentAnchors(engine::ui::RectAxis::Horizontal, item_original_size.x);
    rect->SetSizeWithCurrentAnchors(engine::ui::RectAxis::Vertical, item_original_size.y);
  }
}

engine::Transform* CanvasBase::Canvas_transform() const {
  engine::ui::RectTransform* rect = canvas_rect_transform.Get();
  return rect != nullptr ? &rect->Object().Transform() : nullptr;
}

void CanvasBase::OnCreated() {
  if (!canvas_main) canvas_main = Object().GetComponent<engine::ui::Canvas>();
  if (!canvas_scaler) canvas_scaler = Object().GetComponent<engine::ui::CanvasScaler>();
  if (!canvas_rect_transform)
    canvas_rect_transform = Object().GetComponent<engine::ui::RectTransform>();
  for (NotchAdaptiveItem& item : notch_adaptive_items) item.ScanOriginalSize();
  // Needs canvas_main filled in above; without a Canvas the order is 0.
  basic_sorting_order = SortingOrderOf(*this, 0);
}

// The layout runs before on_enable, so its listeners find the canvas laid out. is_active turns
// true after them, so a listener reading it sees the earlier value.
void CanvasBase::OnEnabled() {
  const ScreenOrientation orientation = CurrentScreenOrientation(World());
  if (IsLandscape(orientation)) {
    ApplyHorizontalLayout(true, true);
  } else {
    ApplyVerticalLayout(true, true);
  }
  pointer_is_over_menu = false;
  on_enable.Invoke();
  is_active = true;
}

void CanvasBase::OnDisabled() {
  pointer_is_over_menu = false;
  on_disable.Invoke();
  is_active = false;
}

void CanvasBase::RebuildCanvasLayout() {
  if (engine::ui::RectTransform* rect = canvas_rect_transform.Get()) {
    rect->MarkLayoutDirty();
    rect->EnsureLayout();
  }
}

void CanvasBase::ApplyVerticalLayout() { RebuildCanvasLayout(); }

void CanvasBase::ApplyHorizontalLayout() {
  RebuildCanvasLayout();
  if (!notch_adaptive_items.empty()) AdaptNotchItems();
}

void CanvasBase::ApplyVerticalLayout(bool force_rebuild_canvas, bool /*force_rebuild_content*/) {
  if (force_rebuild_canvas) RebuildCanvasLayout();
}

void CanvasBase::ApplyHorizontalLayout(bool force_rebuild_canvas, bool force_rebuild_content) {
  if (force_rebuild_canvas) RebuildCanvasLayout();
  if (force_rebuild_content && !notch_adaptive_items.empty()) AdaptNotchItems();
}

void CanvasBase::AdaptNotchItems() {
  const ScreenOrientation orientation = CurrentScreenOrientation(World());
  const bool right = orientation == ScreenOrientation::Landscape_right;
  const bool left = orientation == ScreenOrientation::Landscape_left;
  // Outside the two landscape orientations the widths stay as they are and
  // notch_adaptation_post_process does not run.
  if (!right && !left) return;
  const SafeArea safe = CurrentSafeArea(World());
  // Example: in a window 2400 wide, landscape-right with safe.x 0 and safe.width 2300 gives an
  // inset of 2400 - 2300 = 100; landscape-left with safe.x 100 gives 100 too.
  const float window_width = static_cast<float>(World().Input().window_size.x);
  // The cut-out lies on the side the screen turned to: in landscape-right the
  // inset is what the safe area leaves free on the right, in landscape-left on the left.
  const float inset = right ? window_width - (safe.x + safe.width) : safe.x;
  notch_adapted_screen_orientation = right ? NotchAdaptedScreenOrientation::Horizontal_right
                                           : NotchAdaptedScreenOrientation::Horizontal_left;

  engine::Transform* root = Canvas_transform();
  if (engine::ui::RectTransform* root_rect = canvas_rect_transform.Get()) root_rect->EnsureLayout();
  const float root_x = root != nullptr ? root->Position().x : 0.0f;
  for (NotchAdaptiveItem& item : notch_adaptive_items) {
    engine::ui::RectTransform* rect = item.Item_rect_transform.Get();
    // An inactive item is skipped and keeps its width until an adaptation finds it active.
    if (rect == nullptr || !rect->Object().Active_in_hierarchy()) continue;
    rect->EnsureLayout();
    const float x = rect->Object().Transform().Position().x;
    // The canvas's own x divides the sides; an item exactly on it belongs to neither and gets no
    // inset.
    const bool on_notch_side = right ? x > root_x : x < root_x;
    // Starts from the original width, not the current one, so repeated calls do not add the inset
    // twice and an item away from the cut-out returns to its original width. With an original 300
    // and an inset of 100, the near side becomes 400 and the far side 300.
    const float width = item.item_original_size.x + (on_notch_side ? inset : 0.0f);
    rect->SetSizeWithCurrentAnchors(engine::ui::RectAxis::Horizontal, width);
  }
  notch_adaptation_post_process.Invoke();
}

// The viewport's z and w act as fractions of the window: 1920 by 1080 with z 0.5 and w 1 gives 960
// by 1080. Without a camera the whole window counts.
Vec2 CanvasBase::Screen_pixel_size() const {
  const engine::IVec2 window = World().Input().window_size;
  Vec2 size(static_cast<float>(window.x), static_cast<float>(window.y));
  if (engine::render::Camera* camera = main_camera.Get()) {
    const engine::Vec4 viewport = camera->Viewport_rect();
    size *= Vec2(viewport.z, viewport.w);
  }
  return size;
}

// Canvas units per pixel on each axis: a 960 by 540 canvas on 1920 by 1080 pixels gives 0.5 and
// 0.5. It recomputes on every call, but with no rect or no pixels it keeps the stored ratio, which
// also avoids dividing by zero.
Vec2 CanvasBase::CheckForCanvasToScreenRatio() {
  const Vec2 pixels = Screen_pixel_size();
  engine::ui::RectTransform* rect = canvas_rect_transform.Get();
  if (rect == nullptr || pixels.x <= 0.0f || pixels.y <= 0.0f) return canvas_to_screen_ratio;
  rect->EnsureLayout();
  canvas_to_screen_ratio = rect->Rect().Size() / pixels;
  return canvas_to_screen_ratio;
}

Vec2 CanvasBase::CheckForReferenceResolutionToScreenRatio() {
  const Vec2 pixels = Screen_pixel_size();
  engine::ui::CanvasScaler* scaler = canvas_scaler.Get();
  if (scaler == nullptr || pixels.x <= 0.0f || pixels.y <= 0.0f)
    return reference_resolution_to_screen_ratio;
  reference_resolution_to_screen_ratio = scaler->reference_resolution / pixels;
  return reference_resolution_to_screen_ratio;
}

// A failed computation leaves 0, so the next call tries again. Once known, the value does not
// follow a window resize until it is reset or CheckForCanvasToScreenRatio is called directly.
Vec2 CanvasBase::Canvas_to_screen_ratio() {
  if (canvas_to_screen_ratio == Vec2(0.0f)) CheckForCanvasToScreenRatio();
  return canvas_to_screen_ratio;
}

Vec2 CanvasBase::Reference_resolution_to_screen_ratio() {
  if (reference_resolution_to_screen_ratio == Vec2(0.0f))
    CheckForReferenceResolutionToScreenRatio();
  return reference_resolution_to_screen_ratio;
}

float CanvasBase::Screen_width_to_height_ratio() {
  if (screen_width_to_height_ratio == 0.0f) {
    const Vec2 pixels = Screen_pixel_size();
    if (pixels.y > 0.0f) screen_width_to_height_ratio = pixels.x / pixels.y;
  }
  return screen_width_to_height_ratio;
}

void CanvasBase::ResetScreenRatios() {
  canvas_to_screen_ratio = Vec2(0.0f);
  reference_resolution_to_screen_ratio = Vec2(0.0f);
  screen_width_to_height_ratio = 0.0f;
}

// Clears the pointer flag a frame later rather than at once, so the rest of this frame can still
// see it set.
void CanvasBase::FreePointerAfterOneFrame() { StartTask(FreePointerTask()); }

engine::Task CanvasBase::FreePointerTask() {
  co_await engine::NextFrame();
  pointer_is_over_menu = false;
}

void CanvasBase::ResetButton() {
  if (auto* button = Object().GetComponent<engine::ui::Button>()) ResetButton(*button);
}

// Leaves the button interactable whatever it was before, so a caller that wants it blocked has to
// block it again afterwards. A disabled component is not cycled, as that would enable it.
void CanvasBase::ResetButton(engine::ui::Button& button) {
  button.Interactable(false);
  // The engine's controls keep their hover and press until the pointer leaves;
  // a disable/enable cycle drops them with the look they give.
  if (button.Enabled()) {
    button.SetEnabled(false);
    button.SetEnabled(true);
  }
  // The selection is dropped only when it is this button; another object's selection stays.
  if (auto* events = engine::Instance<engine::ui::EventSystem>::Get(button.World());
      events != nullptr && events->Selected() == &button.Object()) {
    events->SetSelected(nullptr);
  }
  button.Interactable(true);
}

// Replaces every listener on the click, including ones bound elsewhere. The reset comes before the
// action, so an action that makes the button non-interactable is not undone by it. An empty action
// leaves just the reset.
void CanvasBase::BindResettingClick(engine::ui::Button& button, std::function<void()> action) {
  button.On_click().RemoveAllListeners();
  engine::WeakRef<engine::ui::Button> weak = &button;
  button.On_click().AddListener([weak, action = std::move(action)] {
    if (engine::ui::Button* b = weak.Get()) ResetButton(*b);
    if (action) action();
  });
}

float CanvasBase::GetWidthOfText(engine::ui::Text& text) { return text.PreferredWidth(); }

// Copies values relative to the parent and leaves the parent itself alone, so the two rects
// coincide only under matching parents.
void CanvasBase::UpdateRectTransform(engine::ui::RectTransform& from,
                                     engine::ui::RectTransform& to) {
  to.Anchored_position_3d(from.Anchored_position_3d());
  to.Size_delta(from.Size_delta());
  to.Anchor_min(from.Anchor_min());
  to.Anchor_max(from.Anchor_max());
  to.Pivot(from.Pivot());
  to.Object().Transform().Local_rotation(from.Object().Transform().Local_rotation());
  to.Object().Transform().Local_scale(from.Object().Transform().Local_scale());
}

// Reuses a trigger already on the object, but each call adds its entries again. They capture this
// canvas by pointer, so it has to be alive whenever they run.
PointerEventTrigger& CanvasBase::CreateBaseEventTrigger(engine::SceneObject& current_object) {
  auto* trigger = current_object.GetComponent<PointerEventTrigger>();
  if (trigger == nullptr) trigger = current_object.AddComponent<PointerEventTrigger>();
  trigger->AddEntry(PointerTriggerType::Pointer_enter, [this] { pointer_is_over_menu = true; });
  trigger->AddEntry(PointerTriggerType::Pointer_exit, [this] { pointer_is_over_menu = false; });
  trigger->AddEntry(PointerTriggerType::Pointer_down, [this] { pointer_is_over_menu = true; });
  trigger->AddEntry(PointerTriggerType::Pointer_up, [this] { pointer_is_over_menu = false; });
  return *trigger;
}

// While a drag goes on, each Drag event sets the flag again, even after an exit has cleared it;
// End_drag then clears it.
DraggingEventTrigger& CanvasBase::CreateDraggingEventTrigger(engine::SceneObject& current_object) {
  auto* trigger = current_object.GetComponent<DraggingEventTrigger>();
  if (trigger == nullptr) trigger = current_object.AddComponent<DraggingEventTrigger>();
  trigger->AddEntry(PointerTriggerType::Pointer_enter, [this] { pointer_is_over_menu = true; });
  trigger->AddEntry(PointerTriggerType::Pointer_exit, [this] { pointer_is_over_menu = false; });
  trigger->AddEntry(PointerTriggerType::Pointer_down, [this] { pointer_is_over_menu = true; });
  trigger->AddEntry(PointerTriggerType::Pointer_up, [this] { pointer_is_over_menu = false; });
  trigger->AddEntry(PointerTriggerType::Begin_drag, [this] { pointer_is_over_menu = true; });
  trigger->AddEntry(PointerTriggerType::Drag, [this] { pointer_is_over_menu = true; });
  trigger->AddEntry(PointerTriggerType::End_drag, [this] { pointer_is_over_menu = false; });
  return *trigger;
}

int SortingOrderOf(const CanvasBase& canvas, int fallback) {
  engine::ui::Canvas* c = canvas.Canvas_main();
  return c != nullptr ? c->Sorting_order() : fallback;
}

void SetSortingOrder(CanvasBase& canvas, int order) {
  if (engine::ui::Canvas* c = canvas.Canvas_main()) c->Sorting_order(order);
}

// Compares the object's own flag, not its state in the hierarchy, so an object under an inactive
// parent is still switched correctly. Null is ignored.
void SetActiveIfChanged(engine::SceneObject* object, bool active) {
  if (object != nullptr && object->Active_self() != active) object->SetActive(active);
}

}  // namespace orvant::velmora::modules::generic
