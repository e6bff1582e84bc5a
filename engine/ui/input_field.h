#pragma once

// InputField: editable text. Selecting it (a press) starts editing; while
// editing it reads the World's Input each frame: typed text, the input
// method's composition (shown underlined at the caret, not yet part of the
// text), and keys — arrows (with shift to select), Home/End, Backspace/Delete,
// Enter (ends a single-line edit, breaks a multi-line one), Escape, and with
// ctrl A (select all), C, X, V through the clipboard hooks the host provides.
// A press places the caret, a drag selects. Deselecting ends the edit and runs
// On_end_edit. The field clips its text with a RectMask it adds; a single-line
// field keeps the text on one line and slides it sideways so the caret stays
// inside, a multi-line field wraps it.

#include <functional>
#include <string>

#include "engine/core/weak_ref.h"
#include "engine/ui/selectable.h"
#include "engine/ui/text_edit_buffer.h"
#include "engine/ui/ui_action.h"

namespace velmora::engine::ui {

class Text;

enum class LineType { Single_line, Multi_line };
enum class ContentType { Standard, Password };

class InputField : public Selectable, public DragHandler {
 public:
  WeakRef<Text> text_component;
  WeakRef<Graphic> placeholder;    // shown while the text is empty
  float caret_blink_rate = 0.85f;  // blinks a second; 0 keeps the caret on
  Vec4 caret_color{0.2f, 0.2f, 0.2f, 1.0f};
  Vec4 selection_color{0.66f, 0.81f, 1.0f, 0.75f};
  // Host clipboard; either may be empty (copy and paste then do nothing).
  std::function<std::string()> get_clipboard;
  std::function<void(const std::string&)> set_clipboard;

  const std::string& Content() const { return buffer_.Text(); }
  void Content(std::string_view text);  // notifies On_value_changed when it changes
  void SetTextWithoutNotify(std::string_view text);
  ui::LineType Line_type() const { return line_type_; }
  void Line_type(ui::LineType type);
  ui::ContentType Content_type() const { return content_type_; }
  void Content_type(ui::ContentType type) { content_type_ = type; }
  size_t Character_limit() const { return buffer_.character_limit; }
  void Character_limit(size_t limit) { buffer_.character_limit = limit; }

  size_t Caret_position() const { return buffer_.Caret(); }
  size_t Selection_anchor() const { return buffer_.Anchor(); }
  void SelectRange(size_t anchor, size_t caret);
  bool Is_focused() const { return focused_; }
  void ActivateInputField();
  void DeactivateInputField();

  UiAction<const std::string&>& On_value_changed() { return on_value_changed_; }
  UiAction<const std::string&>& On_end_edit() { return on_end_edit_; }

  void OnPointerDown(PointerEventData& event) override;
  void OnDrag(PointerEventData& event) override;
  void OnSelect() override;
  void OnDeselect() override;
  void OnStart() override;
  void OnUpdate() override;
  void OnDisabled() override;
  // How far the text is slid left to keep the caret in view, UI units.
  float Scroll_offset() const { return scroll_offset_; }

 private:
  void ProcessInput();
  void Changed();
  void RefreshDisplay();
  size_t SourceToDisplay(size_t byte) const;
  size_t DisplayToSource(size_t byte) const;
  size_t CaretFromScreen(Vec2 screen_point);

  TextEditBuffer buffer_;
  ui::LineType line_type_ = ui::LineType::Single_line;
  ui::ContentType content_type_ = ui::ContentType::Standard;
  bool focused_ = false;
  std::string composition_;
  double blink_start_ = 0.0;
  float scroll_offset_ = 0.0f;
  float text_base_x_ = 0.0f;
  bool text_base_known_ = false;
  void KeepCaretInView();
  UiAction<const std::string&> on_value_changed_;
  UiAction<const std::string&> on_end_edit_;
};

}  // namespace velmora::engine::ui
