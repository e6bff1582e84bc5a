/*
 * Puts an editable text into a rectangle whose shown frame can be larger than its stored one. The
 * state keeps the size the user dragged, AdaptBordersToTextArea measures the text into
 * fitted_size, and Frame_size takes the larger of the two on each axis; corners, handles,
 * colliders and the overlay follow from that. While the user types, the text lives in
 * text_area_.main_text and reaches the state's Text_value in OnEndEdit, which records the change.
 * After a change of text or font size the text must be measured again, or the frame no longer fits
 * it.
 */
#include "drawing/drawing_element_text.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "drawing/drawing_board.h"
#include "engine/ui/utf8.h"

namespace orvant::velmora::modules::drawing {

DrawingElementText::DrawingElementText(DrawingBoard& board, std::string name)
    : DrawingElementRectangle(board, DrawingElementType::Text, std::move(name),
                              std::make_unique<TextState>()) {
  // The same object the rectangle owns, seen as the TextState passed to its constructor; this
  // pointer does not own it.
  text_state_ = static_cast<TextState*>(&Rectangle_state_mutable());
}

int DrawingElementText::Font_size() const {
  return static_cast<int>(text_state_->Font_virtual_scale *
                          static_cast<float>(Tuning().min_font_size));
}

bool DrawingElementText::Shows_initial_text() const {
  return text_state_->Text_value == Board().Localized_initial_text();
}

void DrawingElementText::Start() {
  DrawingElementRectangle::Start();
  text_state_->Font_virtual_scale = Board().Current_virtual_scale_font();
  text_state_->Text_value = Board().Localized_initial_text();
  text_area_.main_text = text_state_->Text_value;
  SetColor(Board().Current_element_color());
  SetLineWidth(1.0f);
  // Measured last, since the result depends on the font scale and main_text set above.
  AdaptBordersToTextArea();
}

Vec2 DrawingElementText::Frame_size() const {
  Vec2 frame(text_state_->Width, text_state_->Height);
  const float pixels_per_unit = Board().Camera().Pixels_per_unit();
  if (Tuning().adapt_borders_to_text_area && pixels_per_unit > 0.0f) {
    // fitted_size is in pixels: 300 at 100 pixels per unit asks for 3 world units, so a frame
    // dragged 1 wide is shown 3 wide. Without a positive scale the division is skipped and the
    // dragged size stands.
    frame = glm::max(frame, text_area_.fitted_size / pixels_per_unit);
  }
  return frame;
}

std::array<Vec3, 4> DrawingElementText::Corners() const {
  const Vec2 frame = Frame_size();
  return {Vec3(0.0f), Vec3(frame.x, 0.0f, 0.0f), Vec3(frame.x, -frame.y, 0.0f),
          Vec3(0.0f, -frame.y, 0.0f)};
}

bool DrawingElementText::FrameHolds(Vec2 screen, const DrawingCamera& camera) const {
  const Vec2 left_top = camera.WorldToScreenPoint(Position());
  const Vec2 size = Frame_size() * camera.Pixels_per_unit();
  // Screen y grows upwards, so the left-top pixel has the largest y; the edges count as inside.
  return screen.x >= left_top.x && screen.x <= left_top.x + size.x && screen.y <= left_top.y &&
         screen.y >= left_top.y - size.y;
}

Vec3 DrawingElementText::MoveHandleLocal() const {
  return Editing_points()[static_cast<std::size_t>(Editing_point_center())].local_position;
}

void DrawingElementText::UpdateEditingPoints() {
  // Places the corners, and also a centre point that the last statement here replaces with the
  // move handle's place.
  DrawingElementRectangle::UpdateEditingPoints();
  const Vec2 frame = Frame_size();
  // Its box just clears the frame, so no press inside the text reaches it.
  const float rise = 0.5f * Tuning().editing_collider_width;
  // The side is kept while the handle is dragged: the text follows the finger.
  if (Process() != ChangingProcess::Position) {
    const DrawingCamera& camera = Board().Camera();
    const Vec4 picture = Board().Picture_area();
    const float handle_top =
        camera.WorldToScreenPoint(Position() + Vec3(0.0f, 2.0f * rise, 0.0f)).y;
    // The handle's box reaches a full collider width above the frame. With picture.y at 0 and
    // picture.w at 600, a handle top at 610 sends the handle below the frame.
    move_handle_below_ = handle_top > picture.y + picture.w;
  }
  Point(Editing_point_center()).local_position = move_handle_below_
                                                     ? Vec3(0.5f * frame.x, -frame.y - rise, 0.0f)
                                                     : Vec3(0.5f * frame.x, rise, 0.0f);
}

// An adapted touch at (5, 5) with the handle at local (1, 0.2) puts the position at (4, 4.8).
void DrawingElementText::ChangePosition(Vec3 position) {
  if (Active_editing_point() != Editing_point_center()) return;
  // The move handle follows the finger; the frame hangs from it.
  Rectangle_state_mutable().position = AdaptAccessoryPoint(position) - MoveHandleLocal();
}

void DrawingElementText::ChangeShape(Vec3 position) {
  RectangleState& s = Rectangle_state_mutable();
  // The drag starts from the frame as the user sees it.
  const Vec2 shown = Frame_size();
  // The far edges are taken before the base call rewrites position and size; the correction
  // further down needs the old values.
  const float right = s.position.x + shown.x;
  const float bottom = s.position.y - shown.y;
  s.Width = shown.x;
  s.Height = shown.y;
  DrawingElementRectangle::ChangeShape(position);
  // Never smaller than its text: the frame as shown keeps the edges away from the
  // dragged corner where they were (the state keeps the size the user dragged to).
  const float pixels_per_unit = Board().Camera().Pixels_per_unit();
  // The stored size may be less than the text needs. With the right edge at 10, a dragged width of
  // 2 and a least width of 3, x becomes 7, so the shown frame still ends at 10.
  if (Tuning().adapt_borders_to_text_area && pixels_per_unit > 0.0f) {
    const Vec2 least = text_area_.fitted_size / pixels_per_unit;
    const int active = Active_editing_point();
    if (active == Editing_point_corner(Left_top) || active == Editing_point_corner(Left_bottom))
      s.position.x = right - std::max(s.Width, least.x);
    if (active == Editing_point_corner(Left_top) || active == Editing_point_corner(Right_top))
      s.position.y = bottom + std::max(s.Height, least.y);
  }
  AdaptTextAreaToBorders();
}

void DrawingElementText::SetColor(Vec4 color) {
  DrawingElementRectangle::SetColor(color);
  text_state_->Text_color = color;
}

void DrawingElementText::SetFontSize(float virtual_scale) {
  text_state_->Font_virtual_scale = virtual_scale;
  AdaptBordersToTextArea();
}

void DrawingElementText::Select(int current_editing_point) {
  DrawingElementRectangle::Select(current_editing_point);
  text_area_.editing = true;
  outline_enabled_ = true;
}

void DrawingElementText::Deselect() {
  DrawingElementRectangle::Deselect();
  text_area_.editing = false;
  outline_enabled_ = false;
}

void DrawingElementText::Delete() {
  DrawingElementRectangle::Delete();
  if (text_area_.main_text.empty()) text_area_.main_text = Board().Localized_initial_text();
}

void DrawingElementText::Restore() {
  DrawingElementRectangle::Restore();
  if (text_area_.main_text.empty()) text_area_.main_text = Board().Localized_initial_text();
}

void DrawingElementText::UpdateElement() {
  DrawingElementRectangle::UpdateElement();
  if (!Object_active()) return;
  // During editing main_text runs ahead of Text_value, so copying the state over it then would
  // discard what was typed.
  if (!text_area_.editing && text_area_.main_text != text_state_->Text_value) {
    text_area_.main_text = text_state_->Text_value;
    AdaptBordersToTextArea();
  }
  if (text_state_->Text_value.empty()) text_state_->Text_value = Board().Localized_initial_text();
  // Has to follow the base update, which turns the outline on for an active element that is not
  // being deleted.
  if (Process() == ChangingProcess::Default || Process() == ChangingProcess::Deleted) {
    outline_enabled_ = false;
  }
  if (text_area_.fitted_size == Vec2(0.0f)) AdaptBordersToTextArea();
  // Repeated on each update of an active text, since the pixel size depends on the camera's
  // current scale.
  AdaptTextAreaToBorders();
}

void DrawingElementText::InitializeElement(const ChangingState& new_state,
                                           ChangingProcess final_process) {
  // Fills the state first; the text, the measurement and the handles are then derived from it in
  // that order.
  DrawingElementRectangle::InitializeElement(new_state, final_process);
  text_area_.main_text = text_state_->Text_value;
  // The area is what the state makes of it, as a finished edit leaves it.
  AdaptBordersToTextArea();
  UpdateEditingPoints();
}

void DrawingElementText::OnValueChanged(std::string text) {
  // Without this flag OnEndEdit records nothing. The stored Text_value stays as it was until then.
  text_area_.value_was_changed = true;
  text_area_.main_text = std::move(text);
  // The frame grows with the text as it is typed.
  AdaptBordersToTextArea();
  UpdateEditingPoints();
  if (!Is_selected()) Select(-1);
}

bool DrawingElementText::OnEndEdit(std::string text) {
  bool recorded = false;
  if (text_area_.value_was_changed && text != text_state_->Text_value) {
    // This snapshot has to be taken before Text_value changes, or both copies would hold the new
    // text and undo would have nothing to go back to.
    std::unique_ptr<ChangingState> before = MakeCopyOfState();
    text_state_->Text_value = std::move(text);
    // Copied from the state because the parameter has already been moved from.
    text_area_.main_text = text_state_->Text_value;
    std::unique_ptr<ChangingState> after = MakeCopyOfState();
    after->process = ChangingProcess::Content;
    // Without a command queue the text is still stored, but the answer is false.
    recorded = Board().Command_queue() != nullptr;
    Board().AddCommandToQueue(this, std::move(before), std::move(after));
  }
  text_area_.value_was_changed = false;
  AdaptBordersToTextArea();
  UpdateEditingPoints();
  return recorded;
}

void DrawingElementText::AdaptTextAreaToBorders() {
  text_area_.size = Frame_size() * Board().Camera().Pixels_per_unit();
}

void DrawingElementText::AdaptBordersToTextArea() {
  const GlyphMeasure& measure = Board().Glyph_measure();
  const int font_size = Font_size();
  float widest = 0.0f;
  float height = 10.0f;
  char32_t previous = U' ';
  // An empty field shows the placeholder: the frame holds that.
  std::string_view rest = text_area_.main_text;
  if (rest.empty()) rest = Board().Localized_initial_text();
  while (true) {
    const std::size_t end = rest.find('\n');
    const std::string_view line_text = rest.substr(0, end);
    std::u32string line;
    // DecodeUtf8 has to move the offset forward; the loop has no step of its own.
    for (std::size_t offset = 0; offset < line_text.size();) {
      line.push_back(::velmora::engine::ui::DecodeUtf8(line_text, offset));
    }
    float width = 10.0f;
    for (const char32_t c : line) width += measure(c, font_size).x;
    widest = std::max(widest, width);
    // An empty line takes the height of the character before it.
    const char32_t last = line.empty() ? previous : line.back();
    height += measure(last, font_size).y;
    previous = last;
    // Tested after the line is measured, so a text that ends in a newline counts one more, empty
    // line.
    if (end == std::string_view::npos) break;
    rest.remove_prefix(end + 1);
  }
  text_area_.fitted_size = {widest * 1.5f, height * 2.0f};
  AdaptTextAreaToBorders();
}

void DrawingElementText::OnFinalizeEditing() {
  DrawingElementRectangle::OnFinalizeEditing();
  AdaptBordersToTextArea();
}

void DrawingElementText::CollectSelectionColliders(std::vector<SelectionCollider>& out) const {
  DrawingElementRectangle::CollectSelectionColliders(out);
  // One box over the whole frame, so a touch anywhere in it finds the text: a
  // segment along the frame's middle row as thick as the frame is high.
  const std::array<Vec3, 4> corners = Corners();
  const float height = Frame_size().y;
  SelectionCollider frame = SegmentCollider(corners[Left_top] + Vec3(0.0f, -0.5f * height, 0.0f),
                                            corners[Right_top] + Vec3(0.0f, -0.5f * height, 0.0f),
                                            SelectionMode::Editing);
  // For a frame 4 wide and 2 high the segment runs from (0, -1) to (4, -1), and a width of 2
  // covers the frame from top to bottom.
  frame.width = height;
  out.push_back(frame);
}

std::vector<OverlayText> DrawingElementText::OverlayTexts(const DrawingCamera& camera) const {
  if (!Object_active()) return {};
  OverlayText text;
  const bool empty = text_area_.main_text.empty();
  text.text = empty ? Board().Localized_initial_text() : text_area_.main_text;
  text.shows_placeholder = empty;
  // The glyphs keep off the frame's outline by half the measure's margin.
  constexpr float kPadding = 5.0f;
  const Vec2 left_top = camera.WorldToScreenPoint(Position());
  // Relies on the area size last set by AdaptTextAreaToBorders. With the frame's left-top at pixel
  // (100, 500) and an area of 200 by 80, the text gets 190 by 70, anchored by its lower left
  // corner at (105, 425). An area smaller than the padding ends at zero instead of a negative
  // size.
  text.size = glm::max(text_area_.size - Vec2(2.0f * kPadding), Vec2(0.0f));
  text.anchored_position = {left_top.x + kPadding, left_top.y - text_area_.size.y + kPadding};
  text.font_size = Font_size();
  text.color = text_state_->Text_color;
  text.editing = text_area_.editing;
  return {text};
}

}  // namespace orvant::velmora::modules::drawing
