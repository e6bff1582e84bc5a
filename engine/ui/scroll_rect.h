#pragma once

// ScrollRect: a scroll view. The content rect (a child of the viewport) moves
// inside the viewport when dragged, flung (inertia) or scrolled with the wheel,
// and springs back (elastic), stops at the edges (clamped) or roams freely.
// Physics run in the late update on unscaled time. The viewport gets a RectMask
// so the content is clipped to it; give it a raycast-target Image so that
// empty parts of the view can be dragged too.

#include "engine/core/component.h"
#include "engine/core/weak_ref.h"
#include "engine/ui/event_handlers.h"
#include "engine/ui/scroll_physics.h"
#include "engine/ui/ui_action.h"

namespace velmora::engine::ui {

class RectTransform;

class ScrollRect : public Component,
                   public BeginDragHandler,
                   public DragHandler,
                   public EndDragHandler,
                   public ScrollHandler {
 public:
  WeakRef<RectTransform> content;
  WeakRef<RectTransform> viewport;  // null: this object's rect
  bool horizontal = true;
  bool vertical = true;
  float scroll_sensitivity = 20.0f;  // UI units a wheel step

  MovementType Movement_type() const { return x_.settings.movement_type; }
  void Movement_type(MovementType type);
  float Elasticity() const { return x_.settings.elasticity; }
  void Elasticity(float seconds);
  bool Inertia() const { return x_.settings.inertia; }
  void Inertia(bool inertia);
  float Deceleration_rate() const { return x_.settings.deceleration_rate; }
  void Deceleration_rate(float rate);

  // UI units a second; +x moves the view right, +y moves the view down the content.
  Vec2 Velocity() const { return {x_.Velocity(), y_.Velocity()}; }
  void Velocity(Vec2 velocity);
  // x: 0 left .. 1 right; y: 0 bottom .. 1 top.
  Vec2 Normalized_position();
  void Normalized_position(Vec2 position);
  UiAction<Vec2>& On_value_changed() { return on_value_changed_; }

  void OnBeginDrag(PointerEventData& event) override;
  void OnDrag(PointerEventData& event) override;
  void OnEndDrag(PointerEventData& event) override;
  void OnScroll(PointerEventData& event) override;
  void OnStart() override;
  void OnLateUpdate() override;

  // Syncs extents with the content and viewport rects (late update does it).
  void UpdateBounds();

 private:
  RectTransform& Viewport_rect();
  // Scroll positions of the content as it stands now.
  Vec2 MeasuredPosition();
  void ApplyPosition();
  bool LocalPoint(Vec2 screen, Vec2& local);

  ScrollAxis x_;
  ScrollAxis y_;
  Vec2 drag_start_local_{0.0f};
  bool dragging_ = false;
  bool synced_ = false;
  Vec2 last_position_{0.0f};
  UiAction<Vec2> on_value_changed_;
};

}  // namespace velmora::engine::ui
