#pragma once

// CanvasDrawing: the drawing screen. A header (leave, title, share, save), the
// tool buttons (line, arrow, angle, measured angle, rectangle, ellipse, free
// curve, eraser, text), the commands (undo, redo, options, delete), the options
// panel (colours, line widths or font sizes) and the free drawing area between
// the bars, which takes the pointer (the mouse as touch). Landscape puts the
// tools on the left and the commands on the right; portrait puts the tools
// along the bottom and the commands under the header. The screen reads the
// controller's process for the buttons' states each frame.

#include <string>
#include <vector>

#include "drawing/drawing_tuning.h"
#include "engine/core/weak_ref.h"
#include "engine/ui/event_handlers.h"
#include "ui/canvas_base.h"

namespace velmora::engine::ui {
class Button;
class RectTransform;
class Text;
}  // namespace velmora::engine::ui

namespace orvant::velmora::modules::drawing {

namespace engine = ::velmora::engine;

class DrawingElement;
class DrawingProcess;
class VelmoraModuleDrawing;

struct DrawingTool {
  engine::WeakRef<engine::ui::Button> button_tool;
  DrawingElementType element_type = DrawingElementType::None;
};

enum class DrawingOptionKind { Element_color, Line_width, Font_size };

struct DrawingOption {
  DrawingOptionKind kind = DrawingOptionKind::Element_color;
  engine::WeakRef<engine::ui::Button> button_option;
  engine::WeakRef<engine::SceneObject> image_selection;  // the mark of the chosen option
  Vec4 element_color{1.0f};
  float virtual_scale = 1.0f;
};

class CanvasDrawing : public generic::CanvasBase {
 public:
  static CanvasDrawing* Instance(engine::World& world);

  engine::WeakRef<VelmoraModuleDrawing> controller;

  std::vector<DrawingTool> button_tools;
  engine::WeakRef<engine::ui::Button> button_undo;
  engine::WeakRef<engine::ui::Button> button_redo;
  engine::WeakRef<engine::ui::Button> button_options;
  engine::WeakRef<engine::ui::Button> button_delete;
  engine::WeakRef<engine::ui::Button> button_share;
  engine::WeakRef<engine::ui::Button> button_save;
  engine::WeakRef<engine::ui::Button> button_leave;
  std::vector<DrawingOption> element_color_options;
  std::vector<DrawingOption> line_width_options;
  std::vector<DrawingOption> font_size_options;

  engine::WeakRef<engine::ui::RectTransform> panel_header;
  engine::WeakRef<engine::ui::RectTransform> panel_tools;
  engine::WeakRef<engine::ui::RectTransform> panel_commands;
  engine::WeakRef<engine::ui::RectTransform> panel_options;
  engine::WeakRef<engine::ui::RectTransform> panel_option_cells;
  engine::WeakRef<engine::ui::RectTransform> panel_line_width_options;
  engine::WeakRef<engine::ui::RectTransform> panel_font_size_options;
  engine::WeakRef<engine::ui::RectTransform> panel_dragging;  // takes the drawing gestures
  engine::WeakRef<engine::ui::RectTransform> panel_drawing;   // covers the picture: texts
  engine::WeakRef<engine::ui::RectTransform> panel_writing;   // the text being typed
  engine::WeakRef<engine::ui::Text> text_header;
  // Left, right, bottom and top of the 3D picture, in the pixel canvas of the texts.
  std::vector<engine::WeakRef<engine::ui::RectTransform>> picture_covers;

  DrawingElementType Active_drawing_tool() const { return active_drawing_tool_; }

  void SetToolButtonsInteractable(DrawingElementType active_element_type);
  void UpdateOptions(const DrawingElement* drawing_element);
  // Bar sizes and places for the canvas's shape and the options panel's reveal.
  void Layout();
  bool Is_landscape();

  void OnClickTool(const DrawingTool& tool);
  void OnClickSpecifiedOption(const DrawingOption& option);
  void OnClickOptions();

  void OnLateUpdate() override;

 private:
  void UpdateSelectionMarks();
  DrawingElementType active_drawing_tool_ = DrawingElementType::None;
};

// The component of the drawing area: its pointer events, in window pixels with
// the origin at the bottom left, go to the controller's process. A gesture counts
// only when it starts on the frozen picture (not on the covered strips beside it);
// its later points are kept on the picture. A press inside the text being written
// goes to its writing field instead (the caret, a selection by dragging).
class DrawingArea : public engine::Component,
                    public engine::ui::PointerDownHandler,
                    public engine::ui::PointerUpHandler,
                    public engine::ui::BeginDragHandler,
                    public engine::ui::DragHandler,
                    public engine::ui::EndDragHandler {
 public:
  engine::WeakRef<VelmoraModuleDrawing> controller;

  void OnPointerDown(engine::ui::PointerEventData& event) override;
  void OnPointerUp(engine::ui::PointerEventData& event) override;
  void OnBeginDrag(engine::ui::PointerEventData& event) override;
  void OnDrag(engine::ui::PointerEventData& event) override;
  void OnEndDrag(engine::ui::PointerEventData& event) override;

 private:
  // The process to hand the gesture's point to, or null when the gesture is not
  // the drawing's; `point` is moved onto the picture.
  DrawingProcess* GestureProcess(Vec2& point) const;
  bool gesture_on_picture_ = false;
  bool gesture_in_writing_ = false;  // the press went to the writing field
};

}  // namespace orvant::velmora::modules::drawing
