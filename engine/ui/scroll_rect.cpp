/*
 * Turns drags, wheel steps and coasting into movement of the content rect. Input goes to one
 * ScrollAxis per direction, which holds the wanted position; MeasuredPosition reads where the
 * content really is, in viewport space, and ApplyPosition shifts its anchored position by the
 * difference. The axes clamp against extents that measuring refreshes, so UpdateBounds comes first
 * when a drag begins, on a wheel step and in the late update. The late update then steps the
 * enabled axes and reports a change once the content has moved.
 */
#include "engine/ui/scroll_rect.h"

#include "engine/core/scene_object.h"
#include "engine/core/transform.h"
#include "engine/core/world.h"
#include "engine/ui/rect_mask.h"
#include "engine/ui/rect_transform.h"

namespace velmora::engine::ui {

void ScrollRect::Movement_type(MovementType type) {
  x_.settings.movement_type = y_.settings.movement_type = type;
}
void ScrollRect::Elasticity(float seconds) {
  x_.settings.elasticity = y_.settings.elasticity = seconds;
}
void ScrollRect::Inertia(bool inertia) { x_.settings.inertia = y_.settings.inertia = inertia; }
void ScrollRect::Deceleration_rate(float rate) {
  x_.settings.deceleration_rate = y_.settings.deceleration_rate = rate;
}

void ScrollRect::Velocity(Vec2 velocity) {
  x_.Velocity(velocity.x);
  y_.Velocity(velocity.y);
}

RectTransform& ScrollRect::Viewport_rect() {
  if (RectTransform* rect = viewport.Get()) return *rect;
  return RequireRectTransform(Object());
}

bool ScrollRect::LocalPoint(Vec2 screen, Vec2& local) {
  return Viewport_rect().ScreenToLocal(screen, local);
}

Vec2 ScrollRect::MeasuredPosition() {
  RectTransform* content_rect = content.Get();
  if (content_rect == nullptr) return Vec2(0.0f);
  RectTransform& view_rect = Viewport_rect();
  const Rect view = view_rect.Rect();
  Vec2 lo(INFINITY);
  Vec2 hi(-INFINITY);
  // Going through world corners makes the content's own scale and rotation count towards its
  // extent.
  for (const Vec3& corner : content_rect->GetWorldCorners()) {
    const Vec2 p(view_rect.Transform().InverseTransformPoint(corner));
    lo = glm::min(lo, p);
    hi = glm::max(hi, p);
  }
  // With the view from -50 to 50 and the content from -80 to 120 in x, the extent is 200 and the
  // position is -50 + 80 = 30.
  x_.SetExtent(hi.x - lo.x, view.width);
  y_.SetExtent(hi.y - lo.y, view.height);
  // How far the view has moved right of the content's left edge, and down from its top.
  return {view.x - lo.x, hi.y - (view.y + view.height)};
}

void ScrollRect::UpdateBounds() {
  const Vec2 measured = MeasuredPosition();
  // Only the first call takes the position from the content; after that the axes lead and
  // ApplyPosition brings the content to them.
  if (!synced_) {
    x_.Position(measured.x);
    y_.Position(measured.y);
    last_position_ = Vec2(x_.Position(), y_.Position());
    synced_ = true;
  }
}

void ScrollRect::ApplyPosition() {
  RectTransform* content_rect = content.Get();
  if (content_rect == nullptr) return;
  const Vec2 measured = MeasuredPosition();
  Vec2 anchored = content_rect->Anchored_position();
  // Wanted 50 against a measured 30 moves the content 20 to the left; y has the opposite sign
  // because scrolling down raises the content. Applying a difference leaves the content free to
  // use its own anchors and pivot.
  if (horizontal) anchored.x -= x_.Position() - measured.x;
  if (vertical) anchored.y += y_.Position() - measured.y;
  content_rect->Anchored_position(anchored);
}

Vec2 ScrollRect::Normalized_position() {
  UpdateBounds();
  // The axis counts from the top and the public value from the bottom, so content that fits
  // vertically reads 1.
  return {x_.Normalized(), 1.0f - y_.Normalized()};
}

void ScrollRect::Normalized_position(Vec2 position) {
  UpdateBounds();
  x_.Normalized(position.x);
  y_.Normalized(1.0f - position.y);
  ApplyPosition();
}

void ScrollRect::OnStart() {
  RectTransform& view = Viewport_rect();
  if (view.Object().GetComponent<RectMask>() == nullptr) view.Object().AddComponent<RectMask>();
}

void ScrollRect::OnBeginDrag(PointerEventData& event) {
  if (event.button != PointerButton::Left || !LocalPoint(event.position, drag_start_local_)) return;
  UpdateBounds();
  dragging_ = true;
  if (horizontal) x_.BeginDrag();
  if (vertical) y_.BeginDrag();
}

void ScrollRect::OnDrag(PointerEventData& event) {
  Vec2 local;
  if (!dragging_ || !LocalPoint(event.position, local)) return;
  // Measured in the viewport's space, not the content's, because the content itself moves during
  // the drag.
  const Vec2 travel = local - drag_start_local_;
  if (horizontal) x_.Drag(-travel.x);  // content follows the pointer: right shows the left
  if (vertical) y_.Drag(travel.y);     // up shows what is further down
  ApplyPosition();
}

void ScrollRect::OnEndDrag(PointerEventData& event) {
  if (event.button != PointerButton::Left) return;
  dragging_ = false;
  x_.EndDrag();
  y_.EndDrag();
}

void ScrollRect::OnScroll(PointerEventData& event) {
  UpdateBounds();
  Vec2 wheel = event.scroll_delta;
  // A vertical wheel scrolls a view that only scrolls sideways.
  if (horizontal && !vertical && wheel.x == 0.0f) wheel.x = -wheel.y;
  if (horizontal) x_.Scroll(wheel.x * scroll_sensitivity);
  if (vertical) y_.Scroll(-wheel.y * scroll_sensitivity);  // away from the user: up the content
  ApplyPosition();
}

void ScrollRect::OnLateUpdate() {
  if (content.Get() == nullptr) return;
  UpdateBounds();
  const float dt = World().Time().Unscaled_delta_time();
  if (horizontal) x_.Step(dt);
  if (vertical) y_.Step(dt);
  ApplyPosition();
  const Vec2 now(x_.Position(), y_.Position());
  // Drags and wheel steps since the last late update are reported here together, in one callback.
  if (now != last_position_) {
    last_position_ = now;
    on_value_changed_.Invoke(Vec2(x_.Normalized(), 1.0f - y_.Normalized()));
  }
}

}  // namespace velmora::engine::ui
