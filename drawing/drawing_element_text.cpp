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
  text_state_ = static_cast<TextState*>(&Rectangle_state_mutable());
}

int DrawingElementText::Font_size() const {
  return static_cast<int>(text_state_->Font_virtual_scale *
                          static_cast<float>(Tuning().min_font_size));
}

void DrawingElementText::Start() {
  DrawingElementRectangle::Start();
  text_state_->Font_virtual_scale = Board().Current_virtual_scale_font();
  text_state_->Text_value = Board().Localized_initial_text();
  text_area_.main_text = text_state_->Text_value;
  SetColor(Board().Current_element_color());
  SetLineWidth(1.0f);
}

void DrawingElementText::ChangeShape(Vec3 position) {
  DrawingElementRectangle::ChangeShape(position);
  AdaptTextAreaToBorders();
}

void DrawingElementText::SetColor(Vec4 color) {
  DrawingElementRectangle::SetColor(color);
  text_state_->Text_color = color;
}

void DrawingElementText::Select(int current_editing_point) {
  DrawingElementRectangle::Select(current_editing_point);
  text_area_.editing = true;
  outline_enabled_ = true;
  Point(Editing_point_center()).alpha = 0.5f;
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
  if (!text_area_.editing) text_area_.main_text = text_state_->Text_value;
  if (text_state_->Text_value.empty()) text_state_->Text_value = Board().Localized_initial_text();
  if (Process() == ChangingProcess::Default || Process() == ChangingProcess::Deleted) {
    outline_enabled_ = false;
  }
  if (text_area_.size == Vec2(0.0f)) AdaptTextAreaToBorders();
}

void DrawingElementText::InitializeElement(const ChangingState& new_state,
                                           ChangingProcess final_process) {
  DrawingElementRectangle::InitializeElement(new_state, final_process);
  text_area_.main_text = text_state_->Text_value;
  // The area is what the state makes of it, as a finished edit leaves it.
  if (Tuning().adapt_borders_to_text_area) {
    AdaptBordersToTextArea();
  } else {
    AdaptTextAreaToBorders();
  }
}

void DrawingElementText::OnValueChanged(std::string text) {
  text_area_.value_was_changed = true;
  text_area_.main_text = std::move(text);
  if (!Is_selected()) Select(-1);
}

bool DrawingElementText::OnEndEdit(std::string text) {
  bool recorded = false;
  if (text_area_.value_was_changed && text != text_state_->Text_value) {
    std::unique_ptr<ChangingState> before = MakeCopyOfState();
    text_state_->Text_value = std::move(text);
    text_area_.main_text = text_state_->Text_value;
    std::unique_ptr<ChangingState> after = MakeCopyOfState();
    after->process = ChangingProcess::Content;
    recorded = Board().Command_queue() != nullptr;
    Board().AddCommandToQueue(this, std::move(before), std::move(after));
    if (Board().Tuning().adapt_borders_to_text_area) AdaptBordersToTextArea();
  }
  text_area_.value_was_changed = false;
  return recorded;
}

void DrawingElementText::AdaptTextAreaToBorders() {
  const RectangleState& s = Text_state();
  text_area_.size = Vec2(s.Width, s.Height) * Board().Camera().Pixels_per_unit();
}

void DrawingElementText::AdaptBordersToTextArea() {
  const GlyphMeasure& measure = Board().Glyph_measure();
  const int font_size = Font_size();
  float widest = 0.0f;
  float height = 10.0f;
  char32_t previous = U' ';
  std::string_view rest = text_area_.main_text;
  while (true) {
    const std::size_t end = rest.find('\n');
    const std::string_view line_text = rest.substr(0, end);
    std::u32string line;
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
    if (end == std::string_view::npos) break;
    rest.remove_prefix(end + 1);
  }
  text_area_.size = {widest * 1.5f, height * 2.0f};
}

void DrawingElementText::OnFinalizeEditing() {
  DrawingElementRectangle::OnFinalizeEditing();
  if (Tuning().adapt_borders_to_text_area) AdaptBordersToTextArea();
}

bool DrawingElementText::EditingColliderEnabled(int index) const {
  return DrawingElementRectangle::EditingColliderEnabled(index);
}

void DrawingElementText::CollectSelectionColliders(std::vector<SelectionCollider>& out) const {
  DrawingElementRectangle::CollectSelectionColliders(out);
  // One box over the whole frame, so a touch anywhere in it finds the text: a
  // segment along the frame's middle row as thick as the frame is high.
  const std::array<Vec3, 4> corners = Corners();
  const float half_height = 0.5f * Text_state().Height;
  SelectionCollider frame =
      SegmentCollider(corners[Left_top] + Vec3(0.0f, -half_height, 0.0f),
                      corners[Right_top] + Vec3(0.0f, -half_height, 0.0f), SelectionMode::Editing);
  frame.width = Text_state().Height;
  out.push_back(frame);
}

std::vector<OverlayText> DrawingElementText::OverlayTexts(const DrawingCamera& camera) const {
  if (!Object_active()) return {};
  OverlayText text;
  const bool empty = text_area_.main_text.empty();
  text.text = empty ? Board().Localized_initial_text() : text_area_.main_text;
  text.shows_placeholder = empty;
  const Vec2 left_top = camera.WorldToScreenPoint(Position());
  text.size = text_area_.size;
  text.anchored_position = {left_top.x, left_top.y - text_area_.size.y};
  text.font_size = Font_size();
  text.color = text_state_->Text_color;
  text.editing = text_area_.editing;
  return {text};
}

}  // namespace orvant::velmora::modules::drawing
