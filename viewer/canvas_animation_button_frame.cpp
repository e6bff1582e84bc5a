/*
 * Tests a point against the item's box and passes pointer events on to the animation player and
 * its strip. Enter, down and the start of a drag raise the player's menu flag; exit, up and the
 * end of a drag lower it. The item holds no drag state, and player and strip are looked up anew
 * for each event, which is dropped when they are absent.
 */
#include "viewer/canvas_animation_button_frame.h"

#include <cmath>

#include "engine/ui/button.h"
#include "engine/ui/rect_transform.h"
#include "ui/canvas_base.h"
#include "viewer/canvas_animation_scroll_rect.h"
#include "viewer/canvas_animations.h"

namespace orvant::velmora {

namespace eui = ::velmora::engine::ui;

namespace {

// Null without a player or when its strip is gone, so each caller checks before forwarding.
CanvasAnimationScrollRect* Strip(engine::World& world) {
  CanvasAnimations* player = CanvasAnimations::Instance(world);
  return player ? player->frames_scroll_rect.Get() : nullptr;
}

}  // namespace

bool CanvasAnimationButtonFrame::BoxContains(engine::Vec2 canvas_point) {
  eui::RectTransform* rect = Frame_rect_transform.Get();
  if (rect == nullptr) rect = Object().GetComponent<eui::RectTransform>();
  engine::Vec2 local;
  // An item with no rect, or a point that cannot be mapped into it, counts as outside.
  if (rect == nullptr || !rect->ScreenToLocal(canvas_point, local)) return false;
  const engine::Vec2 offset = local - Box_collider_center;
  // Edges count as inside. With centre (0, 10) and size (100, 60), local point (40, -15) is off by
  // (40, -25), within 50 and 30, so it is a hit.
  return std::abs(offset.x) <= Box_collider_size.x * 0.5f &&
         std::abs(offset.y) <= Box_collider_size.y * 0.5f;
}

void CanvasAnimationButtonFrame::OnClickFrame(eui::Button* buttom) {
  if (buttom != nullptr) modules::generic::CanvasBase::ResetButton(*buttom);
}

void CanvasAnimationButtonFrame::PointerOverMenu(bool over) {
  if (CanvasAnimations* player = CanvasAnimations::Instance(World()))
    player->Pointer_is_over_menu(over);
}

void CanvasAnimationButtonFrame::OnPointerEnter(eui::PointerEventData&) { PointerOverMenu(true); }
void CanvasAnimationButtonFrame::OnPointerExit(eui::PointerEventData&) { PointerOverMenu(false); }
void CanvasAnimationButtonFrame::OnPointerDown(eui::PointerEventData&) { PointerOverMenu(true); }
void CanvasAnimationButtonFrame::OnPointerUp(eui::PointerEventData&) { PointerOverMenu(false); }

void CanvasAnimationButtonFrame::OnBeginDrag(eui::PointerEventData& event) {
  // Raised before the strip is looked up, so the player learns of the drag even without a strip.
  PointerOverMenu(true);
  if (CanvasAnimationScrollRect* strip = Strip(World())) strip->OnBeginDrag(event);
}

void CanvasAnimationButtonFrame::OnDrag(eui::PointerEventData& event) {
  if (CanvasAnimationScrollRect* strip = Strip(World())) strip->OnDrag(event);
}

void CanvasAnimationButtonFrame::OnEndDrag(eui::PointerEventData& event) {
  PointerOverMenu(false);
  if (CanvasAnimationScrollRect* strip = Strip(World())) strip->OnEndDrag(event);
}

void CanvasAnimationButtonFrame::OnScroll(eui::PointerEventData& event) {
  if (CanvasAnimationScrollRect* strip = Strip(World())) strip->OnScroll(event);
}

}  // namespace orvant::velmora
