#pragma once

// CanvasAnimationScrollRect: the scroll view of the frames strip. The strip
// runs along one axis (up the bar in landscape, to the right in portrait); its
// scroll position is the distance in UI units from picture 0 standing under
// the marker, so picture i stands there at i × Step(). The content follows the
// pointer while dragged, coasts after release (inertia) and springs back past
// the ends (elastic), as the engine's scroll physics do it; then the snapping
// task (AimSlider) brings the picture under the marker exactly there.
//
// States: idle; dragged (Is_moving, not aiming); snapping (Is_moving and
// aiming). Stop returns it to idle at once.

#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/core/task.h"
#include "engine/core/weak_ref.h"
#include "engine/ui/event_handlers.h"
#include "engine/ui/scroll_physics.h"

namespace velmora::engine::ui {
class RectTransform;
}

namespace orvant::velmora {

namespace engine = ::velmora::engine;

class CanvasAnimations;

class CanvasAnimationScrollRect : public engine::Component,
                                  public engine::ui::BeginDragHandler,
                                  public engine::ui::DragHandler,
                                  public engine::ui::EndDragHandler,
                                  public engine::ui::ScrollHandler {
 public:
  engine::WeakRef<engine::ui::RectTransform> content;
  engine::WeakRef<engine::ui::RectTransform> viewport;  // null: this object's rect

  bool Is_moving() const { return is_moving; }
  bool Is_touchig() const { return is_touchig; }
  bool Is_aiming() const { return is_aiming; }
  engine::Vec2 Target_position() const { return target_position; }
  engine::Vec2 Current_position() const { return current_position; }

  // Along y (landscape) or x (portrait).
  bool Vertical() const { return vertical; }
  // Pictures `count`, `step` UI units apart; the position is kept in range.
  void Configure(bool vertical_strip, float step, int count);
  float Step() const { return step; }
  float Scroll_position() const { return axis.Position(); }
  // Places the content at once (stops any motion).
  void Scroll_position(float position);
  // The content's anchored position for a scroll position.
  engine::Vec2 ContentPosition(float position) const;
  float PositionOfContent(engine::Vec2 content_position) const;

  // UI units a second of the content, on the strip's axis.
  engine::Vec2 Velocity() const;
  void Velocity(engine::Vec2 velocity);
  engine::ui::ScrollSettings& Settings() { return axis.settings; }

  void Stop();
  // Starts the snapping task.
  void AimSlider();

  void OnBeginDrag(engine::ui::PointerEventData& event) override;
  void OnDrag(engine::ui::PointerEventData& event) override;
  void OnEndDrag(engine::ui::PointerEventData& event) override;
  // A wheel step moves the strip one picture (the player seeks and snaps).
  void OnScroll(engine::ui::PointerEventData& event) override;
  void OnLateUpdate() override;

 private:
  engine::Task Aim();
  CanvasAnimations* Player() const;
  engine::ui::RectTransform* Viewport_rect() const;
  float Viewport_length() const;
  bool LocalPoint(engine::Vec2 screen, engine::Vec2& local) const;
  void ApplyPosition();
  void Detect();

  engine::ui::ScrollAxis axis;
  bool vertical = true;
  float step = 0.0f;
  int count = 0;
  bool is_moving = false;
  bool is_touchig = false;
  bool is_aiming = false;
  bool dragging = false;
  engine::Vec2 drag_start_local{0.0f};
  engine::Vec2 target_position{0.0f};
  engine::Vec2 current_position{0.0f};
  engine::TaskHandle aim_task;
};

}  // namespace orvant::velmora
