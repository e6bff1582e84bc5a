/*
 * Turns the drawing controller's state into what the screen shows, and hands clicks and pointer
 * gestures back to that controller. Once per late update the button states, the option groups, the
 * selection marks and finally the layout are refreshed, in that order, because the layout reads
 * which option group is active. Click handlers forward a choice and leave the tool states to be
 * read back from the process. The drawing area decides at the press who owns a gesture, and its
 * later events follow that decision.
 */
#include "drawing/canvas_drawing.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "drawing/drawing_element.h"
#include "drawing/velmora_module_drawing.h"
#include "engine/core/input.h"
#include "engine/core/scene_object.h"
#include "engine/core/transform.h"
#include "engine/core/world.h"
#include "engine/ui/button.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"

namespace orvant::velmora::modules::drawing {

namespace eui = ::velmora::engine::ui;

namespace {

// Canvas units of the bars (the canvas is scaled to a height of 1080).
constexpr float kHeader = 110.0f;
constexpr float kBar = 120.0f;
constexpr float kOptions = 150.0f;
constexpr float kHeaderButton = 110.0f;  // each button's cell in the header

// A null `rect` is skipped, so callers can pass the result of a weak reference's Get() directly.
// Along an axis whose anchors lie apart, callers give a negative size to inset the rectangle from
// the stretched span.
void Place(eui::RectTransform* rect, Vec2 anchor_min, Vec2 anchor_max, Vec2 pivot, Vec2 position,
           Vec2 size) {
  if (rect == nullptr) return;
  rect->Anchor_min(anchor_min);
  rect->Anchor_max(anchor_max);
  rect->Pivot(pivot);
  rect->Anchored_position(position);
  rect->Size_delta(size);
}

// The active children of `panel` share its length evenly: top to bottom along y,
// left to right along x.
// `group`, when given, is a child that holds cells of its own: it takes the
// share of as many cells as it holds.
void LayCells(eui::RectTransform* panel, bool along_y, const eui::RectTransform* group = nullptr) {
  if (panel == nullptr) return;
  std::vector<eui::RectTransform*> cells;
  std::vector<float> weights;
  float total = 0.0f;
  for (engine::Transform* child : panel->Object().Transform().Children()) {
    if (!child->Object().Active_self()) continue;
    auto* rect = child->Object().GetComponent<eui::RectTransform>();
    if (rect == nullptr) continue;
    cells.push_back(rect);
    // The weight keeps nested cells as large as their neighbours: a group of 3 cells beside 2
    // plain children makes a total of 5, and the group gets 3/5. An empty group still counts as
    // one cell.
    const float weight =
        rect == group ? static_cast<float>(std::max<std::size_t>(child->Child_count(), 1)) : 1.0f;
    weights.push_back(weight);
    total += weight;
  }
  float start = 0.0f;
  for (std::size_t i = 0; i < cells.size(); ++i) {
    // Shares become anchor fractions, so the cells follow any later change of the panel's size.
    // With three equal cells the first runs from 0 to 1/3. With no cells `total` is zero, but then
    // the loop never divides by it.
    const float a = start / total;
    start += weights[i];
    const float b = start / total;
    if (along_y) {
      // Anchors grow upward while cells are listed from the top, hence the flip: the first of
      // three cells gets the anchors 2/3 to 1.
      Place(cells[i], Vec2(0.0f, 1.0f - b), Vec2(1.0f, 1.0f - a), Vec2(0.5f), Vec2(0.0f),
            Vec2(0.0f));
    } else {
      Place(cells[i], Vec2(a, 0.0f), Vec2(b, 1.0f), Vec2(0.5f), Vec2(0.0f), Vec2(0.0f));
    }
  }
}

void SetInteractable(const engine::WeakRef<eui::Button>& button, bool interactable) {
  if (eui::Button* b = button.Get()) b->Interactable(interactable);
}

}  // namespace

CanvasDrawing* CanvasDrawing::Instance(engine::World& world) {
  return world.FindObjectOfType<CanvasDrawing>(true);
}

// The armed tool's own button is the one that cannot be pressed. The stored tool is cleared first,
// so a type that has no button here leaves it at None.
void CanvasDrawing::SetToolButtonsInteractable(DrawingElementType active_element_type) {
  active_drawing_tool_ = DrawingElementType::None;
  for (const DrawingTool& tool : button_tools) {
    const bool armed = tool.element_type == active_element_type;
    if (armed) active_drawing_tool_ = active_element_type;
    SetInteractable(tool.button_tool, !armed);
  }
}

// A null element counts as not being a text and shows the line widths. Layout() later reads the
// activity set here to choose the group that gets several shares.
void CanvasDrawing::UpdateOptions(const DrawingElement* drawing_element) {
  const bool text =
      drawing_element != nullptr && drawing_element->Element_type() == DrawingElementType::Text;
  if (eui::RectTransform* widths = panel_line_width_options.Get())
    widths->Object().SetActive(!text);
  if (eui::RectTransform* sizes = panel_font_size_options.Get()) sizes->Object().SetActive(text);
}

void CanvasDrawing::OnClickTool(const DrawingTool& tool) {
  if (eui::Button* button = tool.button_tool.Get()) ResetButton(*button);
  if (VelmoraModuleDrawing* drawing = controller.Get()) drawing->ChooseTool(tool.element_type);
}

void CanvasDrawing::OnClickOptions() {
  VelmoraModuleDrawing* drawing = controller.Get();
  // A click during the panel's animation is dropped, so a second transition cannot start from here
  // over a running one. Without an active element there is nothing to set options for.
  if (drawing == nullptr || drawing->Animation_in_progress()) return;
  const DrawingElement* active = drawing->Board().Active_element();
  if (active == nullptr) return;
  // The panel toggles only from its two resting modes; in another mode no transition starts,
  // though the option groups are still refreshed below.
  if (drawing->Current_options_mode() == ScreenOptionsMode::Hidden) {
    drawing->SetOptionsMode(ScreenOptionsMode::Hidden, ScreenOptionsMode::Shown, 1.0f, nullptr,
                            nullptr);
  } else if (drawing->Current_options_mode() == ScreenOptionsMode::Shown) {
    drawing->SetOptionsMode(ScreenOptionsMode::Shown, ScreenOptionsMode::Hidden, 1.0f, nullptr,
                            nullptr);
  }
  UpdateOptions(active);
}

void CanvasDrawing::OnClickSpecifiedOption(const DrawingOption& option) {
  VelmoraModuleDrawing* drawing = controller.Get();
  if (drawing == nullptr) return;
  if (eui::Button* button = option.button_option.Get()) ResetButton(*button);
  // The kind decides which field of the option counts: colours use `element_color`, while line
  // widths and font sizes share `virtual_scale`.
  switch (option.kind) {
    case DrawingOptionKind::Element_color:
      drawing->ChooseColor(option.element_color);
      break;
    case DrawingOptionKind::Line_width:
      drawing->ChooseLineWidth(option.virtual_scale);
      break;
    case DrawingOptionKind::Font_size:
      drawing->ChooseFontSize(option.virtual_scale);
      break;
  }
  UpdateSelectionMarks();
}

// Marks are derived from the board's current values, not from the last click, so they also follow
// changes made elsewhere. The comparison is exact: a value that matches no option leaves its whole
// group unmarked.
void CanvasDrawing::UpdateSelectionMarks() {
  VelmoraModuleDrawing* drawing = controller.Get();
  if (drawing == nullptr) return;
  const DrawingBoard& board = drawing->Board();
  auto mark = [](const DrawingOption& option, bool chosen) {
    if (engine::SceneObject* object = option.image_selection.Get()) {
      if (object->Active_self() != chosen) object->SetActive(chosen);
    }
  };
  for (const DrawingOption& option : element_color_options)
    mark(option, option.element_color == board.Current_element_color());
  for (const DrawingOption& option : line_width_options)
    mark(option, option.virtual_scale == board.Current_virtual_scale_element());
  for (const DrawingOption& option : font_size_options)
    mark(option, option.virtual_scale == board.Current_virtual_scale_font());
}

// The canvas is laid out before its rectangle is read, so the answer fits its present shape. If it
// is missing or has no area, the window's size decides. A square counts as landscape.
bool CanvasDrawing::Is_landscape() {
  if (eui::RectTransform* canvas = Canvas_rect_transform()) {
    canvas->EnsureLayout();
    const auto rect = canvas->Rect();
    if (rect.width > 0.0f && rect.height > 0.0f) return rect.width >= rect.height;
  }
  const engine::IVec2 window = World().Input().window_size;
  return window.x >= window.y;
}

void CanvasDrawing::Layout() {
  VelmoraModuleDrawing* drawing = controller.Get();
  const float reveal = drawing != nullptr ? drawing->Options_reveal() : 0.0f;
  const bool landscape = Is_landscape();
  Place(panel_header.Get(), Vec2(0.0f, 1.0f), Vec2(1.0f, 1.0f), Vec2(0.5f, 1.0f), Vec2(0.0f),
        Vec2(0.0f, kHeader));
  // The title stands in the header's middle when it fits between the buttons there;
  // otherwise (a narrow portrait header with share and save) it is centred in the
  // room between the leave button and the buttons on the right.
  if (eui::Text* title = text_header.Get(); title != nullptr && panel_header.Get() != nullptr) {
    const bool share_shown =
        button_share.Get() != nullptr && button_share->Object().Active_in_hierarchy();
    float left_room = kHeaderButton;
    // Example with share shown: the right side needs 220 and the left 110. A canvas 600 wide
    // leaves 600 - 440 = 160 for a title in the true middle. A title 200 wide does not fit, so it
    // shifts by 0.5 * (110 - 220) = -55 and gets 600 - 330 = 270.
    float right_room = kHeaderButton * (share_shown ? 2.0f : 1.0f);
    panel_header->EnsureLayout();
    const float width = panel_header->Rect().width;
    if (width - 2.0f * right_room >= title->PreferredWidth()) left_room = right_room;
    Place(&title->Rect_transform(), Vec2(0.0f), Vec2(1.0f), Vec2(0.5f),
          Vec2(0.5f * (left_room - right_room), 0.0f), Vec2(-(left_room + right_room), -10.0f));
  }
  // These are the depths the bars take from each edge. The drawing area at the end shrinks by
  // their sums and shifts by half their differences. Landscape with the options fully shown gives
  // left 120 and right 270: 390 narrower, moved by -75.
  float left = 0.0f, right = 0.0f, bottom = 0.0f, top = kHeader;
  if (landscape) {
    // Tools down the left side, commands down the right, options beside the commands.
    Place(panel_tools.Get(), Vec2(0.0f), Vec2(0.0f, 1.0f), Vec2(0.0f, 0.0f), Vec2(0.0f),
          Vec2(kBar, -kHeader));
    Place(panel_commands.Get(), Vec2(1.0f, 0.0f), Vec2(1.0f), Vec2(1.0f, 0.0f), Vec2(0.0f),
          Vec2(kBar, -kHeader));
    // The pivot is the panel's left edge, measured from the canvas's right edge. At reveal 0 it
    // stands at -120, level with the commands; at 1 it stands at -270 and the panel exactly fills
    // the strip up to the commands.
    Place(panel_options.Get(), Vec2(1.0f, 0.0f), Vec2(1.0f), Vec2(0.0f, 0.0f),
          Vec2(-kBar - kOptions * reveal, 0.0f), Vec2(kOptions, -kHeader));
    left = kBar;
    right = kBar + kOptions * reveal;
  } else {
    // Commands under the header, tools along the bottom, options above the tools.
    Place(panel_commands.Get(), Vec2(0.0f, 1.0f), Vec2(1.0f, 1.0f), Vec2(0.5f, 1.0f),
          Vec2(0.0f, -kHeader), Vec2(0.0f, kBar));
    Place(panel_tools.Get(), Vec2(0.0f), Vec2(1.0f, 0.0f), Vec2(0.5f, 0.0f), Vec2(0.0f),
          Vec2(0.0f, kBar));
    // Here the pivot is the top edge: it rises from 120, level with the top of the tools, to 270
    // when fully revealed.
    Place(panel_options.Get(), Vec2(0.0f), Vec2(1.0f, 0.0f), Vec2(0.5f, 1.0f),
          Vec2(0.0f, kBar + kOptions * reveal), Vec2(0.0f, kOptions));
    top = kHeader + kBar;
    bottom = kBar + kOptions * reveal;
  }
  if (eui::RectTransform* options = panel_options.Get()) {
    // The panel is switched off once practically nothing of it is revealed, and SetActive is
    // called only when the state really changes.
    const bool shown = reveal > 0.001f;
    if (options->Object().Active_self() != shown) options->Object().SetActive(shown);
  }
  LayCells(panel_tools.Get(), landscape);
  LayCells(panel_commands.Get(), landscape);
  // The active group is the one to weigh by its cells; LayCells skips the inactive one, so it
  // takes no room. The groups' own cells are then laid out inside them.
  const bool text_options =
      panel_font_size_options.Get() != nullptr && panel_font_size_options->Object().Active_self();
  LayCells(panel_option_cells.Get(), landscape,
           text_options ? panel_font_size_options.Get() : panel_line_width_options.Get());
  LayCells(panel_line_width_options.Get(), landscape);
  LayCells(panel_font_size_options.Get(), landscape);
  // What lies outside the 3D picture is covered (pixels of the window).
  if (picture_covers.size() == 4 && drawing != nullptr) {
    const engine::IVec2 window = World().Input().window_size;
    // The viewport is in fractions of the window: a corner in x and y, a size in z and w. In a
    // window 1920 wide, x = 0.25 and z = 0.5 give x0 = 480 and x1 = 1440, so both side covers are
    // 480 wide. A picture reaching past an edge gives a cover of zero, not a negative size.
    const Vec4 view = drawing->Picture_viewport();
    const float w = static_cast<float>(window.x), h = static_cast<float>(window.y);
    const float x0 = view.x * w, x1 = (view.x + view.z) * w;
    const float y0 = view.y * h, y1 = (view.y + view.w) * h;
    Place(picture_covers[0].Get(), Vec2(0.0f), Vec2(0.0f, 1.0f), Vec2(0.0f), Vec2(0.0f),
          Vec2(std::max(x0, 0.0f), 0.0f));
    Place(picture_covers[1].Get(), Vec2(1.0f, 0.0f), Vec2(1.0f), Vec2(1.0f, 0.0f), Vec2(0.0f),
          Vec2(std::max(w - x1, 0.0f), 0.0f));
    Place(picture_covers[2].Get(), Vec2(0.0f), Vec2(1.0f, 0.0f), Vec2(0.0f), Vec2(0.0f),
          Vec2(0.0f, std::max(y0, 0.0f)));
    Place(picture_covers[3].Get(), Vec2(0.0f, 1.0f), Vec2(1.0f), Vec2(0.0f, 1.0f), Vec2(0.0f),
          Vec2(0.0f, std::max(h - y1, 0.0f)));
  }
  // The free drawing area between the bars.
  Place(panel_dragging.Get(), Vec2(0.0f), Vec2(1.0f), Vec2(0.5f),
        Vec2((left - right) * 0.5f, (bottom - top) * 0.5f), Vec2(-(left + right), -(top + bottom)));
}

void CanvasDrawing::OnLateUpdate() {
  VelmoraModuleDrawing* drawing = controller.Get();
  // Without a process the whole refresh is skipped, layout included, and the screen keeps its last
  // state.
  if (drawing == nullptr || drawing->Process() == nullptr) return;
  const DrawingButtons& buttons = drawing->Process()->Buttons();
  SetToolButtonsInteractable(drawing->Process()->Active_drawing_tool());
  SetInteractable(button_undo, buttons.undo_interactable);
  SetInteractable(button_redo, buttons.redo_interactable);
  SetInteractable(button_options, buttons.options_interactable);
  SetInteractable(button_delete, buttons.delete_interactable);
  UpdateOptions(drawing->Board().Active_element());
  UpdateSelectionMarks();
  Layout();
}

// --- the drawing area ---

DrawingProcess* DrawingArea::GestureProcess(Vec2& point) const {
  VelmoraModuleDrawing* drawing = controller.Get();
  // Both flags were set at the press, so a drag that began beside the picture stays ignored even
  // after it moves onto it.
  if (!gesture_on_picture_ || gesture_in_writing_ || drawing == nullptr) return nullptr;
  point = drawing->ClampToPicture(point);
  return drawing->Process();
}

void DrawingArea::OnPointerDown(eui::PointerEventData& event) {
  VelmoraModuleDrawing* drawing = controller.Get();
  gesture_on_picture_ = drawing != nullptr && drawing->Inside_picture(event.position);
  // The writing field is asked only about presses on the picture. The short circuit also keeps a
  // null controller from being used, since the first flag is then false.
  gesture_in_writing_ = gesture_on_picture_ && drawing->PressWritingField(event);
  Vec2 point = event.position;
  if (DrawingProcess* process = GestureProcess(point)) process->PointerDown(point);
}
// The flags are not cleared here, so an end of drag that arrives after the release still reaches
// the same owner; the next press sets them anew.
void DrawingArea::OnPointerUp(eui::PointerEventData& event) {
  if (gesture_in_writing_) {
    if (VelmoraModuleDrawing* drawing = controller.Get()) drawing->ReleaseWritingField(event);
    return;
  }
  Vec2 point = event.position;
  if (DrawingProcess* process = GestureProcess(point)) process->PointerUp(point);
}
// A gesture owned by the writing field gets no process here, so its drag begins without any effect
// on the drawing.
void DrawingArea::OnBeginDrag(eui::PointerEventData& event) {
  Vec2 point = event.position;
  if (DrawingProcess* process = GestureProcess(point)) process->BeginDrag(point);
}
void DrawingArea::OnDrag(eui::PointerEventData& event) {
  if (gesture_in_writing_) {
    if (VelmoraModuleDrawing* drawing = controller.Get()) drawing->DragWritingField(event);
    return;
  }
  Vec2 point = event.position;
  if (DrawingProcess* process = GestureProcess(point)) process->Drag(point);
}
void DrawingArea::OnEndDrag(eui::PointerEventData& event) {
  Vec2 point = event.position;
  if (DrawingProcess* process = GestureProcess(point)) process->EndDrag(point);
}

}  // namespace orvant::velmora::modules::drawing
