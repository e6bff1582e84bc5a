/*
 * Owns the elements of a running drawing mode and routes creation, selection, undo and hit tests
 * through one list. Creation appends to that list and to a second one of raw pointers waiting for
 * their start hook, so whoever creates elements has to run the pending starts afterwards. The
 * active element, the waiting list and the queue's commands refer to listed elements without
 * owning them, so removal clears these references before it frees an element. List order is also
 * drawing order: strokes are gathered from the front, hit tests walk from the back.
 */
#include "drawing/drawing_board.h"

#include <algorithm>
#include <utility>

#include "drawing/drawing_element_angle.h"
#include "drawing/drawing_element_arc.h"
#include "drawing/drawing_element_curve.h"
#include "drawing/drawing_element_ellipse.h"
#include "drawing/drawing_element_eraser.h"
#include "drawing/drawing_element_line.h"
#include "drawing/drawing_element_rectangle.h"
#include "drawing/drawing_element_text.h"

namespace orvant::velmora::modules::drawing {

// The code point has no influence: at font size 20 any character measures 11 by 20.
Vec2 EstimatedGlyphSize(char32_t /*code_point*/, int font_size) {
  const auto size = static_cast<float>(font_size);
  return {0.55f * size, size};
}

DrawingBoard::DrawingBoard(DrawingTuning tuning, DrawingCamera camera)
    : tuning_(tuning), camera_(camera) {}

// Elements hold a reference to this board, so they are cleared here, while the board's members
// still exist, and not during member destruction.
DrawingBoard::~DrawingBoard() { StopDrawingMode(); }

void DrawingBoard::StartDrawingMode() {
  // Ends a mode that is still running first, so a restart neither leaks the old queue nor mixes
  // old elements into the new mode.
  StopDrawingMode();
  active_element_ = nullptr;
  render_queue_ = kFirstRenderQueue;
  command_queue_ = &commands_module_.CreateCommandsQueue("Command Queue Drawing", 0);
  ++drawing_mode_serial_;
}

void DrawingBoard::StopDrawingMode() {
  // Also reached with no mode running, from the destructor or a first start; then there is no
  // queue to destroy. The queue goes before the elements because its commands were recorded
  // against them.
  if (command_queue_) {
    commands_module_.DestroyCommandsQueue(command_queue_);
    command_queue_ = nullptr;
  }
  active_element_ = nullptr;
  pending_start_.clear();
  elements_.clear();
}

std::unique_ptr<DrawingElement> DrawingBoard::MakeElement(DrawingElementType type,
                                                          std::string name) {
  // None falls through to a null result, which both creators check before they touch the element.
  // A curve is made as the multi-rendered class, the one that can restore saved sections.
  switch (type) {
    case DrawingElementType::Arc:
      return std::make_unique<DrawingElementArc>(*this, name);
    case DrawingElementType::Text:
      return std::make_unique<DrawingElementText>(*this, name);
    case DrawingElementType::Curve:
      return std::make_unique<DrawingElementCurveMultiRendered>(*this, name);
    case DrawingElementType::Line:
      return std::make_unique<DrawingElementLine>(*this, name);
    case DrawingElementType::Rectangle:
      return std::make_unique<DrawingElementRectangle>(*this, name);
    case DrawingElementType::Eraser:
      return std::make_unique<DrawingElementEraser>(*this, name);
    case DrawingElementType::Ellipse:
      return std::make_unique<DrawingElementEllipse>(*this, name);
    case DrawingElementType::Arrow:
      return std::make_unique<DrawingElementArrow>(*this, name);
    case DrawingElementType::Angle:
      return std::make_unique<DrawingElementAngle>(*this, name);
    case DrawingElementType::Angle_measured:
      return std::make_unique<DrawingElementAngleMeasured>(*this, name);
    case DrawingElementType::None:
      break;
  }
  return nullptr;
}

DrawingElement* DrawingBoard::CreateDrawingElement(DrawingElementType type, bool activity,
                                                   ChangingProcess starting_process) {
  // The number is the list's size before the append, so the first element of a mode is "Element 0"
  // plus its suffix.
  std::string name = "Element " + std::to_string(elements_.size());
  name += DrawingElementTypeSuffix(type);
  std::unique_ptr<DrawingElement> element = MakeElement(type, std::move(name));
  if (!element) return nullptr;
  element->State().activity = activity;
  element->State().process = starting_process;
  elements_.push_back(std::move(element));
  // The raw pointer stays valid when the list grows, since growth moves the unique_ptr and not the
  // element itself.
  pending_start_.push_back(elements_.back().get());
  return elements_.back().get();
}

std::unique_ptr<DrawingElement> DrawingBoard::CreateAccessoryElement(
    DrawingElementType type, ChangingProcess starting_process) {
  std::string name = "Element " + std::to_string(elements_.size());
  name += DrawingElementTypeSuffix(type);
  std::unique_ptr<DrawingElement> element = MakeElement(type, std::move(name));
  if (!element) return nullptr;
  element->State().process = starting_process;
  // The element never enters the waiting list, so its start hook runs here, after the process is
  // set.
  element->Start();
  return element;
}

void DrawingBoard::StartPendingElements() {
  // A start hook may create further elements (an angle its arc); take the list first.
  std::vector<DrawingElement*> pending = std::move(pending_start_);
  // Elements that a hook lists during the loop gather in the emptied list and wait for the next
  // call.
  pending_start_.clear();
  for (DrawingElement* element : pending) element->Start();
}

void DrawingBoard::SelectDrawingElement(DrawingElement* element) {
  if (!element) return;
  // Set before Select, so code running inside Select already finds this element active. A
  // previously active element is not deselected here.
  active_element_ = element;
  element->Select(element->Active_editing_point());
}

void DrawingBoard::DeselectDrawingElement(DrawingElement* element) {
  if (!element) return;
  if (element->Process() != ChangingProcess::Default &&
      element->Process() != ChangingProcess::Deleted) {
    element->Deselect();
  }
  if (element == active_element_) active_element_ = nullptr;
}

void DrawingBoard::DeselectAllDrawingElements() {
  // Deselect must not add or remove listed elements, as that would invalidate this loop.
  for (const std::unique_ptr<DrawingElement>& element : elements_) {
    if (element->Process() != ChangingProcess::Default &&
        element->Process() != ChangingProcess::Deleted) {
      element->Deselect();
    }
  }
  active_element_ = nullptr;
}

void DrawingBoard::HideDrawingElement(DrawingElement* element) {
  if (!element) return;
  element->Deselect();
  active_element_ = nullptr;
}

void DrawingBoard::DestroyDrawingElement(DrawingElement* element) {
  if (!element) return;
  // The element is freed by the last statement; the commands, the active pointer and the waiting
  // list have to let go of it before that. The caller's pointer dangles afterwards.
  if (command_queue_) command_queue_->RemoveCommandsOf(element);
  if (element == active_element_) active_element_ = nullptr;
  std::erase(pending_start_, element);
  std::erase_if(elements_, [&](const auto& listed) { return listed.get() == element; });
}

void DrawingBoard::AddCommandToQueue(DrawingElement* element,
                                     std::unique_ptr<ChangingState> initial_state,
                                     std::unique_ptr<ChangingState> final_state) {
  if (!element || !initial_state || !final_state || !command_queue_) return;
  command_queue_->AddCommand(*element, std::move(initial_state), std::move(final_state));
}

void DrawingBoard::Undo() {
  if (command_queue_) command_queue_->Undo();
}

void DrawingBoard::Redo() {
  if (command_queue_) command_queue_->Redo();
}

DrawingElement* DrawingBoard::FindElement(std::string_view name) const {
  for (const std::unique_ptr<DrawingElement>& element : elements_) {
    if (element->Name() == name) return element.get();
  }
  return nullptr;
}

ElementHit DrawingBoard::GetElementUnderPointer(Vec3 world) const {
  // Nearest box along the viewing ray: an editing handle's box is the deepest,
  // a movement handle's a little shallower, a selection collider's shallowest.
  // Among equals the element drawn last lies on top.
  ElementHit movement_hit;
  ElementHit selection_hit;
  for (auto it = elements_.rbegin(); it != elements_.rend(); ++it) {
    DrawingElement* element = it->get();
    const int handle = element->EditingColliderAt(world);
    if (handle >= 0) {
      const EditingMarkerType type =
          element->Editing_points()[static_cast<std::size_t>(handle)].editing_marker_type;
      // No other hit outranks an editing handle, so the search can stop. A movement handle or
      // selection collider is only remembered, because an element further down may still offer an
      // editing handle at this point.
      if (type == EditingMarkerType::Editing) return {element, handle};
      if (!movement_hit.element) movement_hit = {element, handle};
    }
    if (!selection_hit.element && element->SelectionColliderAt(world)) {
      selection_hit = {element, -1};
    }
  }
  if (movement_hit.element) return movement_hit;
  return selection_hit;
}

std::vector<StrokePath> DrawingBoard::StrokePaths() const {
  std::vector<StrokePath> paths;
  for (const std::unique_ptr<DrawingElement>& element : elements_) {
    for (StrokePath& path : element->StrokePaths(camera_)) paths.push_back(std::move(path));
  }
  return paths;
}

}  // namespace orvant::velmora::modules::drawing
