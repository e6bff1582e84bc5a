/*
 * Turns pointer events and button presses into changes of the board's active element and into
 * commands for its history. A press picks up or creates an element and keeps a snapshot in
 * element_initial_state_; drags then place or shape it according to its process state; the release
 * pairs the snapshot with a final one, queues the command and disarms the tool. The option buttons
 * take their own pair of snapshots around a change. The board holds the elements, the active one
 * and the queue, so the element is asked for anew in each step.
 */
#include "drawing/drawing_process.h"

#include <utility>

#include "drawing/drawing_element_ellipse.h"
#include "drawing/drawing_element_eraser.h"
#include "drawing/drawing_element_text.h"
#include "engine/core/check.h"

namespace orvant::velmora::modules::drawing {

DrawingProcess::DrawingProcess(DrawingBoard& board, float selection_holding_timeout)
    : board_(&board),
      drawing_mode_serial_(board.Drawing_mode_serial()),
      selection_holding_timeout_(selection_holding_timeout) {
  commands::CommandQueue* queue = board.Command_queue();
  VELMORA_CHECK(queue != nullptr);
  // These callbacks capture this, so the queue must not call them once the process is gone; the
  // destructor clears them for that reason.
  queue->Can_undo = [this] { buttons_.undo_interactable = true; };
  queue->Dont_can_undo = [this] { buttons_.undo_interactable = false; };
  queue->Can_redo = [this] { buttons_.redo_interactable = true; };
  queue->Dont_can_redo = [this] { buttons_.redo_interactable = false; };
}

DrawingProcess::~DrawingProcess() {
  // A later drawing mode's queue belongs to the process listening to it.
  if (board_->Drawing_mode_serial() != drawing_mode_serial_) return;
  if (commands::CommandQueue* queue = board_->Command_queue()) queue->ClearNotifications();
}

// Needs an active element. One still in Created is placed by ActivateElement, any other is moved;
// final_process then decides what the next drag or release does with it.
void DrawingProcess::ChangePositionStep(Vec3 world, ChangingProcess final_process) {
  DrawingElement* element = board_->Active_element();
  if (element->Process() == ChangingProcess::Created) {
    element->ActivateElement(world);
  } else {
    element->ChangePosition(world);
  }
  element->UpdateElement();
  // An eraser stays in Created whatever the caller asks for. That is what leads its release to
  // DestroyCurrentElement, where the erased elements are recorded.
  element->Process(element->Element_type() == DrawingElementType::Eraser ? ChangingProcess::Created
                                                                         : final_process);
}

void DrawingProcess::ChangeShapeStep(Vec3 world, ChangingProcess final_process) {
  DrawingElement* element = board_->Active_element();
  element->ChangeShape(world);
  element->UpdateElement();
  element->Process(final_process);
}

void DrawingProcess::PointerDown(Vec2 screen) {
  StopHoldTimer();
  // Holding selects what is already there; a press that draws with an armed
  // tool never turns into a selection (that would leave the new element
  // unrecorded and deaf to the drag).
  if (selection_holding_timeout_ > 0.0f && active_drawing_tool_ == DrawingElementType::None) {
    hold_running_ = true;
    hold_pointer_time_ = 0.0f;
    hold_screen_ = screen;
  }
  board_->StartPendingElements();
  const Vec3 world = World(screen);
  const ElementHit hit = board_->GetElementUnderPointer(world);
  DrawingElement* active = board_->Active_element();
  // A press on the active element continues with that element and returns, so it creates nothing
  // even while a tool is armed.
  if (active && hit.element == active) {
    // The snapshot comes before anything below changes the element.
    element_initial_state_ = active->MakeCopyOfState();
    // Moving on to Geometry makes the release record this element; left in Created it would be
    // removed.
    if (active->Process() == ChangingProcess::Created) {
      ChangePositionStep(world, ChangingProcess::Geometry);
    } else if (hit.editing_point >= 0) {
      active->Active_editing_point(hit.editing_point);
    } else if (auto* ellipse = dynamic_cast<DrawingElementEllipse*>(active)) {
      ellipse->ChangeRadiusEditingPointPosition(screen, true);
    }
    return;
  }
  switch (active_drawing_tool_) {
    case DrawingElementType::Eraser: {
      // No snapshot is taken for the eraser itself: the elements it touches carry their own
      // initial states.
      DrawingElement* eraser =
          board_->CreateDrawingElement(DrawingElementType::Eraser, true, ChangingProcess::Created);
      board_->SelectDrawingElement(eraser);
      // Landing already erases what lies under the cursor.
      ChangePositionStep(world, ChangingProcess::Created);
      return;
    }
    // Without a tool, a press beside the active element just deselects it. Picking another element
    // is left to PointerUp, or to Advance when holding is on.
    case DrawingElementType::None:
      if (active) board_->DeselectDrawingElement(active);
      return;
    default: {
      DrawingElement* element =
          board_->CreateDrawingElement(active_drawing_tool_, true, ChangingProcess::Created);
      // When nothing could be created the press has no effect, and the tool stays armed until the
      // release.
      if (!element) return;
      board_->SelectDrawingElement(element);
      ChangePositionStep(world, ChangingProcess::Created);
      // Taken after the element is placed, so it holds the activation shape. Its Created process
      // is what later marks the command as a creation.
      element_initial_state_ = element->MakeCopyOfState();
      return;
    }
  }
}

void DrawingProcess::BeginDrag(Vec2 /*screen*/) { StopHoldTimer(); }

void DrawingProcess::Drag(Vec2 screen) {
  StopHoldTimer();
  board_->StartPendingElements();
  DrawingElement* active = board_->Active_element();
  if (!active) return;
  const Vec3 world = World(screen);
  // Must come before the switch: an eraser remains in Created, which would send it to
  // ChangeShapeStep instead of moving it.
  if (active->Element_type() == DrawingElementType::Eraser) {
    ChangePositionStep(world, ChangingProcess::Created);
    return;
  }
  switch (active->Process()) {
    case ChangingProcess::Created:
    case ChangingProcess::Geometry:
      ChangeShapeStep(world, ChangingProcess::Geometry);
      break;
    case ChangingProcess::Position:
      ChangePositionStep(world, ChangingProcess::Position);
      break;
    // In other states, such as Selected, a drag leaves the element as it is.
    default:
      break;
  }
}

void DrawingProcess::PointerUp(Vec2 screen) {
  board_->StartPendingElements();
  const Vec3 world = World(screen);
  if (DrawingElement* active = board_->Active_element()) {
    // Two cases end here: a new element that was never dragged, and every eraser stroke.
    if (active->Process() == ChangingProcess::Created) {
      DestroyCurrentElement();
    } else if (active->Process() != ChangingProcess::Selected) {
      RegisterElementToCommandQueue(world);
    } else {
      // A release in Selected has nothing to record, so the snapshot is dropped; for a text it
      // opens editing instead.
      if (auto* text = dynamic_cast<DrawingElementText*>(active)) text->ActivateEditing();
      element_initial_state_.reset();
    }
  } else {
    const ElementHit hit = board_->GetElementUnderPointer(world);
    // With a timeout of zero or less the release selects what it hits. With a positive one a tap
    // deselects everything, and selecting an existing element is up to Advance.
    if (hit.element && selection_holding_timeout_ <= 0.0f) {
      board_->SelectDrawingElement(hit.element);
    } else {
      DeselectAll();
    }
  }
  StopHoldTimer();
  // Comes last because it reads which element the branches above left active.
  AfterRelease();
}

void DrawingProcess::AfterRelease() {
  const bool active = board_->Active_element() != nullptr;
  buttons_.options_interactable = active;
  buttons_.delete_interactable = active;
  // Each tool draws one element per choice.
  buttons_.tools_interactable = true;
  active_drawing_tool_ = DrawingElementType::None;
}

// Fires once per press. With a timeout of 0.5 and steps of 0.2 the sum goes 0.2, 0.4, 0.6, so the
// third call selects and stops the timer.
void DrawingProcess::Advance(float seconds) {
  if (!hold_running_) return;
  hold_pointer_time_ += seconds;
  if (hold_pointer_time_ < selection_holding_timeout_) return;
  hold_running_ = false;
  hold_pointer_time_ = 0.0f;
  const ElementHit hit = board_->GetElementUnderPointer(World(hold_screen_));
  DrawingElement* active = board_->Active_element();
  if (hit.element) {
    if (active) board_->DeselectDrawingElement(active);
    board_->SelectDrawingElement(hit.element);
  } else if (!active || active->Process() == ChangingProcess::Selected) {
    DeselectAll();
  }
}

void DrawingProcess::RegisterElementToCommandQueue(Vec3 world) {
  DrawingElement* active = board_->Active_element();
  if (active->Process() != ChangingProcess::Default && element_initial_state_) {
    // Copied before FinalizeEditing, while the element still carries the process of this change.
    std::unique_ptr<ChangingState> final_state = active->MakeCopyOfState();
    // A press and release that changed nothing (a tap on the selected element)
    // is no step of the history: undoing it would show nothing happening. A
    // creation is one even at its activation shape.
    if (element_initial_state_->process == ChangingProcess::Created ||
        !final_state->SameValues(*element_initial_state_)) {
      board_->AddCommandToQueue(active, std::move(element_initial_state_), std::move(final_state));
    }
    // Runs even when no command was queued, so an unchanged element leaves its editing state too.
    active->FinalizeEditing(active->Process());
  }
  element_initial_state_.reset();
  // A release where the hit test finds another element, or none, ends the selection; AfterRelease
  // then switches the option and delete buttons off.
  if (board_->GetElementUnderPointer(world).element != active) DeselectAll();
}

void DrawingProcess::DestroyCurrentElement() {
  DrawingElement* active = board_->Active_element();
  // The touched states must be taken before the eraser is destroyed. Each touched element gets its
  // own command, so a stroke over three elements adds three, while the eraser itself adds none.
  if (auto* eraser = dynamic_cast<DrawingElementEraser*>(active)) {
    for (ErasingElementState& touched : eraser->TakeTouchedElementStates()) {
      touched.Drawing_element->UpdateElement();
      board_->AddCommandToQueue(touched.Drawing_element, std::move(touched.Initial_state),
                                touched.Drawing_element->MakeCopyOfState());
    }
  }
  board_->DestroyDrawingElement(active);
  element_initial_state_.reset();
  buttons_.tools_interactable = true;
  buttons_.options_interactable = false;
  buttons_.delete_interactable = false;
}

void DrawingProcess::DeselectAll() {
  board_->DeselectAllDrawingElements();
  buttons_.options_interactable = false;
  buttons_.delete_interactable = false;
}

void DrawingProcess::ChooseTool(DrawingElementType tool) {
  // With nothing active, the next press can't be taken for a grab of the old element and goes on
  // to the tool.
  DeselectAll();
  active_drawing_tool_ = tool;
}

void DrawingProcess::Undo() {
  buttons_.options_interactable = false;
  buttons_.delete_interactable = false;
  // Deselected first, so that the command doesn't run on an element being edited. The options and
  // delete buttons stay off until a release finds an active element.
  if (DrawingElement* active = board_->Active_element()) board_->DeselectDrawingElement(active);
  board_->Undo();
}

void DrawingProcess::Redo() {
  buttons_.options_interactable = false;
  buttons_.delete_interactable = false;
  if (DrawingElement* active = board_->Active_element()) board_->DeselectDrawingElement(active);
  board_->Redo();
}

// The caller must copy `before` ahead of its change, since this compares it with the element as it
// is now.
void DrawingProcess::RecordChange(DrawingElement& element, std::unique_ptr<ChangingState> before,
                                  ChangingProcess process) {
  element.UpdateElement();
  std::unique_ptr<ChangingState> after = element.MakeCopyOfState();
  // The label goes on the copy, so the element's own process isn't altered by an option button.
  after->process = process;
  // A text's frame keeps its width whatever the width option: no step then.
  if (after->SameValues(*before)) return;
  board_->AddCommandToQueue(&element, std::move(before), std::move(after));
}

void DrawingProcess::ChooseColor(Vec4 color) {
  DrawingElement* active = board_->Active_element();
  // Choosing the colour the element already has adds no command. With nothing active, the board's
  // current colour is still set.
  if (active && active->Element_color() == color) return;
  board_->Current_element_color(color);
  if (!active) return;
  std::unique_ptr<ChangingState> before = active->MakeCopyOfState();
  active->SetColor(color);
  RecordChange(*active, std::move(before), ChangingProcess::Color);
}

void DrawingProcess::ChooseLineWidth(float virtual_scale) {
  DrawingElement* active = board_->Active_element();
  if (active && active->State().virtual_scale == virtual_scale) return;
  board_->Current_virtual_scale_element(virtual_scale);
  if (!active) return;
  std::unique_ptr<ChangingState> before = active->MakeCopyOfState();
  active->SetLineWidth(virtual_scale);
  RecordChange(*active, std::move(before), ChangingProcess::Outline);
}

void DrawingProcess::ChooseFontSize(float virtual_scale) {
  auto* text = dynamic_cast<DrawingElementText*>(board_->Active_element());
  // Compares whole font sizes, with the product cut to an int: a minimum of 20 and a scale of 2
  // give 40, so a text already at 40 is left alone. An active element that isn't a text counts as
  // none.
  if (text &&
      text->Font_size() ==
          static_cast<int>(virtual_scale * static_cast<float>(board_->Tuning().min_font_size))) {
    return;
  }
  board_->Current_virtual_scale_font(virtual_scale);
  if (!text) return;
  std::unique_ptr<ChangingState> before = text->MakeCopyOfState();
  text->SetFontSize(virtual_scale);
  RecordChange(*text, std::move(before), ChangingProcess::Content);
}

void DrawingProcess::DeleteSelection() {
  DrawingElement* active = board_->Active_element();
  if (!active) return;
  std::unique_ptr<ChangingState> before = active->MakeCopyOfState();
  // Activity is set by hand on both snapshots, true before and false after, so the command tells
  // present from deleted whatever the copies held.
  before->activity = true;
  active->Delete();
  std::unique_ptr<ChangingState> after = active->MakeCopyOfState();
  after->activity = false;
  // Queued directly, without RecordChange and its SameValues test, so a deletion is recorded in
  // every case.
  board_->AddCommandToQueue(active, std::move(before), std::move(after));
  board_->HideDrawingElement(active);
  buttons_.options_interactable = false;
  buttons_.delete_interactable = false;
}

void DrawingProcess::EndTextEdit(std::string text) {
  // The text is dropped when the active element is no longer a text or there is none.
  if (auto* element = dynamic_cast<DrawingElementText*>(board_->Active_element())) {
    element->OnEndEdit(std::move(text));
  }
}

}  // namespace orvant::velmora::modules::drawing
