#pragma once

// The gestures and buttons of the drawing screen as plain logic: pointer
// events in pixels of the picture and button presses in, work on the board's
// elements and the state of the screen's buttons out. The screen feeds it the
// pointer events of its drawing area (the mouse as touch) and its button
// presses; time reaches it through Advance, for the press-and-hold selection.
//
// The first touch with a tool armed creates an element, dragging shapes it, the
// release records the change and leaves no tool armed; an element released
// still unshaped is removed. Snapshots of a change are taken before anything
// changes; a tap that selects an element does not reshape it.

#include <memory>

#include "drawing/drawing_board.h"

namespace orvant::velmora::modules::drawing {

// What the screen's buttons show.
struct DrawingButtons {
  bool tools_interactable = true;  // every tool button, except the armed one
  bool options_interactable = false;
  bool delete_interactable = false;
  bool undo_interactable = false;
  bool redo_interactable = false;
};

class DrawingProcess {
 public:
  // The board's drawing mode must be running and the board must outlive the
  // process: one process serves one drawing mode, whose queue's notifications
  // drive the undo and redo buttons.
  explicit DrawingProcess(DrawingBoard& board, float selection_holding_timeout = 0.0f);
  ~DrawingProcess();
  DrawingProcess(const DrawingProcess&) = delete;
  DrawingProcess& operator=(const DrawingProcess&) = delete;

  DrawingElementType Active_drawing_tool() const { return active_drawing_tool_; }
  const DrawingButtons& Buttons() const { return buttons_; }

  // Pointer events, pixels with the origin at the bottom left of the picture.
  void PointerDown(Vec2 screen);
  void BeginDrag(Vec2 screen);
  void Drag(Vec2 screen);
  void EndDrag(Vec2 /*screen*/) {}
  void PointerUp(Vec2 screen);
  // Seconds of unscaled time since the last call (the hold timer).
  void Advance(float seconds);

  void ChooseTool(DrawingElementType tool);
  void Undo();
  void Redo();
  void ChooseColor(Vec4 color);
  void ChooseLineWidth(float virtual_scale);
  void ChooseFontSize(float virtual_scale);
  void DeleteSelection();
  // Ends a text edit of the active text (the input field lost focus).
  void EndTextEdit(std::string text);

 private:
  void ChangePositionStep(Vec3 world, ChangingProcess final_process);
  void ChangeShapeStep(Vec3 world, ChangingProcess final_process);
  void RegisterElementToCommandQueue(Vec3 world);
  void DestroyCurrentElement();
  void DeselectAll();
  void AfterRelease();
  void StopHoldTimer() { hold_running_ = false; }
  void RecordChange(DrawingElement& element, std::unique_ptr<ChangingState> before,
                    ChangingProcess process);
  Vec3 World(Vec2 screen) const { return board_->Camera().ScreenToWorldPoint(screen); }

  DrawingBoard* board_;
  int drawing_mode_serial_;  // of the mode whose queue this process listens to
  float selection_holding_timeout_;
  DrawingElementType active_drawing_tool_ = DrawingElementType::None;
  DrawingButtons buttons_;
  std::unique_ptr<ChangingState> element_initial_state_;
  bool hold_running_ = false;
  float hold_pointer_time_ = 0.0f;
  Vec2 hold_screen_{0.0f};
};

}  // namespace orvant::velmora::modules::drawing
