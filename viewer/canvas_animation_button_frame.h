#pragma once

// CanvasAnimationButtonFrame: one item of the frames strip, a picture of the
// element or an empty item before and after the pictures. A picture shows its
// cell of the strip texture and its number; its box is what the strip's marker
// detects. Drags and wheel steps on an item are the strip's: the item hands
// them to the player's strip scroll view. While the pointer is on an item the
// player knows the pointer is over its menu (the 3D view leaves it alone).

#include <cstdint>

#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/core/weak_ref.h"
#include "engine/ui/event_handlers.h"

namespace velmora::engine::ui {
class Button;
class RawImage;
class RectTransform;
class Text;
}  // namespace velmora::engine::ui

namespace orvant::velmora {

namespace engine = ::velmora::engine;

enum class FrameVisualizationType { Null = 0, Empty = 1, Image = 2 };

class CanvasAnimationButtonFrame : public engine::Component,
                                   public engine::ui::PointerEnterHandler,
                                   public engine::ui::PointerExitHandler,
                                   public engine::ui::PointerDownHandler,
                                   public engine::ui::PointerUpHandler,
                                   public engine::ui::BeginDragHandler,
                                   public engine::ui::DragHandler,
                                   public engine::ui::EndDragHandler,
                                   public engine::ui::ScrollHandler {
 public:
  FrameVisualizationType Frame_type = FrameVisualizationType::Null;
  engine::WeakRef<engine::ui::RectTransform> Frame_rect_transform;
  engine::WeakRef<engine::ui::RectTransform> Text_rect_transform;
  // The box the marker detects, in the item's local UI units from its pivot.
  engine::Vec2 Box_collider_center{0.0f};
  engine::Vec2 Box_collider_size{0.0f};
  engine::WeakRef<engine::ui::RawImage> Frame_raw_image;
  engine::WeakRef<engine::ui::Text> Frame_time_text;
  int32_t Slider_frame_index = 0;
  float Animation_real_time = 0.0f;  // seconds

  // True when `canvas_point` (canvas pixels, y up) lies in the item's box.
  bool BoxContains(engine::Vec2 canvas_point);

  // Drops the given button's pressed look only.
  static void OnClickFrame(engine::ui::Button* buttom);

  void OnPointerEnter(engine::ui::PointerEventData& event) override;
  void OnPointerExit(engine::ui::PointerEventData& event) override;
  void OnPointerDown(engine::ui::PointerEventData& event) override;
  void OnPointerUp(engine::ui::PointerEventData& event) override;
  void OnBeginDrag(engine::ui::PointerEventData& event) override;
  void OnDrag(engine::ui::PointerEventData& event) override;
  void OnEndDrag(engine::ui::PointerEventData& event) override;
  void OnScroll(engine::ui::PointerEventData& event) override;

 private:
  void PointerOverMenu(bool over);
};

}  // namespace orvant::velmora
