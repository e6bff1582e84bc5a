/*
 * Edits one string in buffer_ and derives what the player sees from it. While the field is
 * focused, OnUpdate turns key and text input into buffer edits, then rebuilds the shown text,
 * caret, selection and underline through RefreshDisplay. The shown text can differ from the
 * buffer: a password becomes mask characters and a composition is spliced in at the caret. Byte
 * offsets therefore pass through SourceToDisplay on the way out and DisplayToSource on the way
 * back from a pointer. Selection events start and end the edit, with focused_ keeping repeated
 * calls harmless.
 */
#include "engine/ui/input_field.h"

#include <algorithm>
#include <cmath>

#include "engine/core/input.h"
#include "engine/core/scene_object.h"
#include "engine/core/world.h"
#include "engine/ui/event_system.h"
#include "engine/ui/graphic.h"
#include "engine/ui/rect_mask.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"
#include "engine/ui/utf8.h"

namespace velmora::engine::ui {

namespace {
constexpr char kMask = '*';
}

// The buffer is compared with its own earlier text, not with the argument, so a call that leaves
// the stored text as it was sends no notification. Callbacks run before the refresh, which then
// shows whatever they left in the buffer.
void InputField::Content(std::string_view text) {
  const std::string before = buffer_.Text();
  buffer_.SetText(text);
  if (buffer_.Text() != before) Changed();
  RefreshDisplay();
}

void InputField::SetTextWithoutNotify(std::string_view text) {
  buffer_.SetText(text);
  RefreshDisplay();
}

void InputField::Line_type(ui::LineType type) {
  line_type_ = type;
  buffer_.multi_line = type == ui::LineType::Multi_line;
  // The overflow mode is pushed to the text component here, so with no component set this part has
  // no effect until OnStart applies the line type again.
  if (Text* text = text_component.Get()) {
    text->Horizontal_overflow(type == ui::LineType::Single_line ? HorizontalOverflow::Overflow
                                                                : HorizontalOverflow::Wrap);
  }
}

void InputField::SelectRange(size_t anchor, size_t caret) {
  // The first move drops the selection and puts both ends at anchor; the second extends from
  // there, so the order of the two calls decides which end the caret gets.
  buffer_.MoveTo(anchor, false);
  buffer_.MoveTo(caret, true);
  RefreshDisplay();
}

void InputField::ActivateInputField() {
  if (focused_) return;
  focused_ = true;
  blink_start_ = World().Time().Unscaled_time();
  RefreshDisplay();
}

// Ends the edit once: later calls return at the focus test, so On_end_edit does not run twice for
// one edit. Focus goes first because RefreshDisplay uses it to hide the caret and slide the text
// back to its start. An unfinished composition is dropped, not inserted. Callbacks come last and
// see a field that is already at rest.
void InputField::DeactivateInputField() {
  if (!focused_) return;
  focused_ = false;
  composition_.clear();
  buffer_.MoveTo(buffer_.Caret(), false);
  RefreshDisplay();
  on_end_edit_.Invoke(buffer_.Text());
}

void InputField::OnStart() {
  Selectable::OnStart();
  // Runs again for a line type chosen before text_component was assigned, and brings the buffer's
  // multi_line flag in step with the default.
  Line_type(line_type_);
  if (Object().GetComponent<RectMask>() == nullptr) Object().AddComponent<RectMask>();
  RefreshDisplay();
}

void InputField::KeepCaretInView() {
  Text* text = text_component.Get();
  if (text == nullptr) return;
  RectTransform& rect = text->Rect_transform();
  // The resting x is read once, before the first slide. Positions are later set as this base minus
  // the offset, so slides do not add up; an x given to the text from elsewhere afterwards is
  // overwritten.
  if (!text_base_known_) {
    text_base_x_ = rect.Anchored_position().x;
    text_base_known_ = true;
  }
  // Stays 0 for an unfocused or multi-line field, which returns the text to its resting place.
  float offset = 0.0f;
  if (line_type_ == ui::LineType::Single_line && focused_) {
    const Rect box = rect.Rect();
    const size_t caret = composition_.empty() || content_type_ == ui::ContentType::Password
                             ? SourceToDisplay(buffer_.Caret())
                             : buffer_.Caret() + composition_.size();
    const float caret_x = text->CaretLocalPosition(caret).x - box.x;
    // Starts from the last offset, so the text moves just when the caret leaves the box. With a
    // box 100 wide and offset 0, a caret at 130 gives 30; moving it back to 50 keeps 30, and
    // moving it to 20 gives 20.
    offset = scroll_offset_;
    if (caret_x - offset > box.width) offset = caret_x - box.width;
    if (caret_x - offset < 0.0f) offset = caret_x;
    // Never slide further than the text needs.
    offset = std::clamp(offset, 0.0f, std::max(0.0f, text->PreferredWidth() - box.width + 1.0f));
  }
  scroll_offset_ = offset;
  const Vec2 anchored = rect.Anchored_position();
  if (anchored.x != text_base_x_ - offset)
    rect.Anchored_position(Vec2(text_base_x_ - offset, anchored.y));
}

void InputField::OnSelect() {
  Selectable::OnSelect();
  // A field that is not interactable can be selected without starting an edit.
  if (Is_interactable()) ActivateInputField();
}

void InputField::OnDeselect() {
  Selectable::OnDeselect();
  DeactivateInputField();
}

void InputField::OnDisabled() {
  Selectable::OnDisabled();
  DeactivateInputField();
}

// Maps a byte offset in the buffer to one in the shown text. For a password, the two-byte "é" is a
// single mask character, so byte 2 becomes 1. With a composition of 3 bytes at caret 2, byte 1
// stays 1 and byte 2 becomes 5, behind the composition. The offset must not lie past the end of
// the text, where substr throws.
size_t InputField::SourceToDisplay(size_t byte) const {
  if (content_type_ == ui::ContentType::Password) {
    return CountCodePoints(std::string_view(buffer_.Text()).substr(0, byte));
  }
  return byte >= buffer_.Caret() && !composition_.empty() ? byte + composition_.size() : byte;
}

// The way back from the shown text to the buffer. With caret 2 and a 3-byte composition, display
// bytes 3 to 5 fall inside it and give the caret, while 6 gives 3. Password offsets count mask
// characters, so the loop steps over that many code points and stops at the end of the text.
size_t InputField::DisplayToSource(size_t byte) const {
  if (content_type_ == ui::ContentType::Password) {
    size_t source = 0;
    for (size_t n = 0; n < byte && source < buffer_.Text().size(); ++n)
      source = NextCodePoint(buffer_.Text(), source);
    return source;
  }
  const size_t caret = buffer_.Caret();
  if (composition_.empty() || byte <= caret) return byte;
  return byte <= caret + composition_.size() ? caret : byte - composition_.size();
}

// Falls back to the current caret when there is no text component or the point cannot be mapped,
// so a press or drag then leaves the caret in place.
size_t InputField::CaretFromScreen(Vec2 screen_point) {
  Text* text = text_component.Get();
  if (text == nullptr) return buffer_.Caret();
  Vec2 local;
  if (!text->Rect_transform().ScreenToLocal(screen_point, local)) return buffer_.Caret();
  return DisplayToSource(text->ByteAtLocalPoint(local));
}

void InputField::OnPointerDown(PointerEventData& event) {
  Selectable::OnPointerDown(event);
  if (event.button != PointerButton::Left || !Is_interactable()) return;
  ActivateInputField();
  const engine::Input& input = World().Input();
  const bool shift = input.Held(Key::Left_shift) || input.Held(Key::Right_shift);
  buffer_.MoveTo(CaretFromScreen(event.position), shift);
  // Needed besides the same step in ActivateInputField, which returns early when the field is
  // already focused; the caret thus shows right after a press.
  blink_start_ = World().Time().Unscaled_time();
  RefreshDisplay();
}

void InputField::OnDrag(PointerEventData& event) {
  if (!focused_ || event.button != PointerButton::Left) return;
  // Extends from the anchor the press left, so the selection runs from the pressed position to the
  // pointer.
  buffer_.MoveTo(CaretFromScreen(event.position), true);
  RefreshDisplay();
}

void InputField::Changed() { on_value_changed_.Invoke(buffer_.Text()); }

void InputField::OnUpdate() {
  Selectable::OnUpdate();
  if (focused_) ProcessInput();
  // Runs without focus too: changes such as a new content type do not refresh the display
  // themselves, and the blink needs a new state as time passes.
  RefreshDisplay();
}

// Applies one frame of input to the buffer. Edits are gathered in `changed`, so several in one
// frame lead to a single On_value_changed at the end.
void InputField::ProcessInput() {
  const engine::Input& input = World().Input();
  const bool shift = input.Held(Key::Left_shift) || input.Held(Key::Right_shift);
  const bool ctrl = input.Held(Key::Left_ctrl) || input.Held(Key::Right_ctrl);
  const size_t caret_before = buffer_.Caret();
  const size_t anchor_before = buffer_.Anchor();
  bool changed = false;

  // Typed text is taken just when ctrl is up, which keeps the letter of a shortcut out of the
  // field. Copy and cut skip passwords, so the hidden text does not reach the clipboard.
  if (ctrl) {
    if (input.Pressed(Key::A)) buffer_.SelectAll();
    if (input.Pressed(Key::C) && buffer_.Has_selection() && set_clipboard &&
        content_type_ != ui::ContentType::Password) {
      set_clipboard(std::string(buffer_.Selected_text()));
    }
    if (input.Pressed(Key::X) && buffer_.Has_selection() &&
        content_type_ != ui::ContentType::Password) {
      const std::string cut = buffer_.CutSelection();
      if (set_clipboard) set_clipboard(cut);
      changed = true;
    }
    if (input.Pressed(Key::V) && get_clipboard)
      changed = buffer_.Insert(get_clipboard()) || changed;
  } else if (!input.text.empty()) {
    // The edit stands left of the || here and below; the other way round, an earlier change would
    // skip the call.
    changed = buffer_.Insert(input.text) || changed;
  }
  composition_ = input.composition;

  if (input.Pressed(Key::Backspace)) changed = buffer_.Backspace() || changed;
  if (input.Pressed(Key::Delete)) changed = buffer_.Delete() || changed;
  if (input.Pressed(Key::Left)) buffer_.MoveLeft(shift);
  if (input.Pressed(Key::Right)) buffer_.MoveRight(shift);

  Text* text = text_component.Get();
  const bool password = content_type_ == ui::ContentType::Password;
  // The target is the start or end of the whole text unless a multi-line layout can narrow it to a
  // line. Passwords keep the whole text, since their layout counts mask characters rather than
  // buffer bytes.
  if (input.Pressed(Key::Home) || input.Pressed(Key::End)) {
    size_t target = input.Pressed(Key::Home) ? 0 : buffer_.Text().size();
    if (text != nullptr && line_type_ == ui::LineType::Multi_line && !password) {
      // Home and End work on the caret's line.
      const TextLayout& layout = text->Layout();
      const int line = layout.CaretFor(buffer_.Caret()).line;
      if (line >= 0 && line < static_cast<int>(layout.lines.size())) {
        target =
            input.Pressed(Key::Home) ? layout.lines[line].first_byte : layout.lines[line].end_byte;
      }
    }
    buffer_.MoveTo(target, shift);
  }
  if ((input.Pressed(Key::Up) || input.Pressed(Key::Down)) && text != nullptr &&
      line_type_ == ui::LineType::Multi_line && !password) {
    const TextLayout& layout = text->Layout();
    buffer_.MoveTo(
        layout.CaretOnAdjacentLine(buffer_.Caret(), input.Pressed(Key::Up) ? -1 : 1).byte, shift);
  }
  if (input.Pressed(Key::Enter)) {
    if (line_type_ == ui::LineType::Multi_line) {
      changed = buffer_.Insert("\n") || changed;
    } else {
      // Reports the new text before ending the edit, so On_value_changed comes before On_end_edit.
      if (changed) Changed();
      changed = false;
      DeactivateInputField();
      // Checked after the callbacks, so a selection they moved to another object stays. The edit
      // has already ended, so a deselect caused here does not report it again.
      if (auto* events = World().Instances().Get<EventSystem>();
          events && events->Selected() == &Object()) {
        events->SetSelected(nullptr);
      }
      return;
    }
  }
  // Escape ends the edit but keeps what was typed; nothing is restored.
  if (input.Pressed(Key::Escape)) {
    if (changed) Changed();
    DeactivateInputField();
    if (auto* events = World().Instances().Get<EventSystem>();
        events && events->Selected() == &Object()) {
      events->SetSelected(nullptr);
    }
    return;
  }
  if (changed) Changed();
  if (changed || buffer_.Caret() != caret_before || buffer_.Anchor() != anchor_before) {
    blink_start_ = World().Time().Unscaled_time();  // the caret shows while it moves
  }
}

// Rebuilds the shown state from the buffer, the composition and the focus. The placeholder is
// handled first and so works without a text component.
void InputField::RefreshDisplay() {
  if (Graphic* hint = placeholder.Get())
    hint->SetEnabled(buffer_.Text().empty() && composition_.empty());
  Text* text = text_component.Get();
  if (text == nullptr) return;
  std::string display;
  if (content_type_ == ui::ContentType::Password) {
    // One mask per code point, not per byte. The composition is left out, so its characters are
    // not revealed.
    display.assign(CountCodePoints(buffer_.Text()), kMask);
  } else if (!composition_.empty()) {
    display = buffer_.Text();
    display.insert(buffer_.Caret(), composition_);
  } else {
    display = buffer_.Text();
  }
  // Must come before KeepCaretInView, which measures the caret and the width of the text just set.
  text->Content(std::move(display));
  KeepCaretInView();
  Text::Decorations& d = text->decorations;
  d.caret_color = caret_color;
  d.selection_color = selection_color;
  // Clears the ranges as well as the caret, or the last selection would stay drawn after the edit.
  if (!focused_) {
    d.caret_visible = false;
    d.selection_begin = d.selection_end = 0;
    d.underline_begin = d.underline_end = 0;
    return;
  }
  const double elapsed = World().Time().Unscaled_time() - blink_start_;
  // The caret shows in the first half of each blink: at 0.85 blinks a second a cycle lasts about
  // 1.18 s, with the caret on for about 0.59 s. It stays on during a composition.
  d.caret_visible = caret_blink_rate <= 0.0f || std::fmod(elapsed * caret_blink_rate, 1.0) < 0.5 ||
                    !composition_.empty();
  d.caret = SourceToDisplay(buffer_.Caret());
  if (!composition_.empty() && content_type_ != ui::ContentType::Password) {
    d.caret = buffer_.Caret() + composition_.size();
    d.underline_begin = buffer_.Caret();
    d.underline_end = buffer_.Caret() + composition_.size();
  } else {
    d.underline_begin = d.underline_end = 0;
  }
  d.selection_begin = SourceToDisplay(buffer_.Selection_begin());
  d.selection_end = SourceToDisplay(buffer_.Selection_end());
}

}  // namespace velmora::engine::ui
