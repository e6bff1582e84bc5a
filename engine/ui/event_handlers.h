#pragma once

// Pointer event data and the handler interfaces UI components implement. The
// event system delivers each event to the hit object or its nearest ancestor
// with a component implementing the handler.

#include <cstdint>

#include "engine/core/math.h"
#include "engine/core/weak_ref.h"

namespace velmora::engine {
class SceneObject;
}

namespace velmora::engine::ui {

enum class PointerButton { Left, Right, Middle };

// Positions in canvas pixels, y-UP, origin at the bottom-left of the window.
struct PointerEventData {
  std::int64_t pointer_id = 0;  // -1 the mouse, else the touch id
  PointerButton button = PointerButton::Left;
  Vec2 position{0.0f};
  Vec2 delta{0.0f};  // since the previous frame
  Vec2 press_position{0.0f};
  Vec2 scroll_delta{0.0f};  // wheel steps times the wheel sensitivity of the receiver
  bool dragging = false;    // moved beyond the drag threshold since the press
  bool eligible_for_click = false;
  WeakRef<SceneObject> press_object;  // the object that received the press
};

class PointerEnterHandler {
 public:
  virtual ~PointerEnterHandler() = default;
  virtual void OnPointerEnter(PointerEventData& event) = 0;
};
class PointerExitHandler {
 public:
  virtual ~PointerExitHandler() = default;
  virtual void OnPointerExit(PointerEventData& event) = 0;
};
class PointerDownHandler {
 public:
  virtual ~PointerDownHandler() = default;
  virtual void OnPointerDown(PointerEventData& event) = 0;
};
class PointerUpHandler {
 public:
  virtual ~PointerUpHandler() = default;
  virtual void OnPointerUp(PointerEventData& event) = 0;
};
class PointerClickHandler {
 public:
  virtual ~PointerClickHandler() = default;
  virtual void OnPointerClick(PointerEventData& event) = 0;
};
class BeginDragHandler {
 public:
  virtual ~BeginDragHandler() = default;
  virtual void OnBeginDrag(PointerEventData& event) = 0;
};
class DragHandler {
 public:
  virtual ~DragHandler() = default;
  virtual void OnDrag(PointerEventData& event) = 0;
};
class EndDragHandler {
 public:
  virtual ~EndDragHandler() = default;
  virtual void OnEndDrag(PointerEventData& event) = 0;
};
class ScrollHandler {
 public:
  virtual ~ScrollHandler() = default;
  virtual void OnScroll(PointerEventData& event) = 0;
};
// Selection moves on press: the pressed object (or nothing) becomes selected.
class SelectHandler {
 public:
  virtual ~SelectHandler() = default;
  virtual void OnSelect() = 0;
  virtual void OnDeselect() = 0;
};

}  // namespace velmora::engine::ui
