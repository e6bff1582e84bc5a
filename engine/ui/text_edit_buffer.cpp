/*
 * Edits a UTF-8 string through a caret and an anchor. New text, whether set, typed or pasted, goes
 * through Insert(), which filters it, replaces the selection and applies the limit. Edits that
 * remove or add text leave caret and anchor equal, so no stale selection survives them.
 */
#include "engine/ui/text_edit_buffer.h"

#include <algorithm>

#include "engine/ui/utf8.h"

namespace velmora::engine::ui {

// DecodeUtf8 advances `i`, so the loop has no step of its own. Dropping carriage returns turns CR
// LF into a single line feed; tabs are kept.
std::string TextEditBuffer::Filter(std::string_view text) const {
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size();) {
    const char32_t cp = DecodeUtf8(text, i);
    if (cp == '\r') continue;
    if (cp == '\n' && !multi_line) continue;
    if (cp < 0x20 && cp != '\n' && cp != '\t') continue;
    AppendUtf8(out, cp);
  }
  return out;
}

void TextEditBuffer::SetText(std::string_view text) {
  text_.clear();
  caret_ = anchor_ = 0;
  Insert(text);
}

std::string_view TextEditBuffer::Selected_text() const {
  return std::string_view(text_).substr(Selection_begin(), Selection_end() - Selection_begin());
}

void TextEditBuffer::MoveTo(size_t byte, bool extend) {
  // The text's size is itself a valid position, the end, and needs no snapping. Inside a two-byte
  // character, offset 1 moves back to 0.
  byte = std::min(byte, text_.size());
  // Snap onto a code point boundary.
  while (byte > 0 && byte < text_.size() &&
         (static_cast<unsigned char>(text_[byte]) & 0xC0u) == 0x80u)
    --byte;
  caret_ = byte;
  if (!extend) anchor_ = caret_;
}

void TextEditBuffer::MoveLeft(bool extend) {
  if (!extend && Has_selection()) {
    MoveTo(Selection_begin(), false);
    return;
  }
  MoveTo(PreviousCodePoint(text_, caret_), extend);
}

void TextEditBuffer::MoveRight(bool extend) {
  if (!extend && Has_selection()) {
    MoveTo(Selection_end(), false);
    return;
  }
  MoveTo(NextCodePoint(text_, caret_), extend);
}

void TextEditBuffer::SelectAll() {
  anchor_ = 0;
  // The caret takes the end, so a following extended move adjusts the end of the selection.
  caret_ = text_.size();
}

bool TextEditBuffer::EraseSelection() {
  if (!Has_selection()) return false;
  const size_t begin = Selection_begin();
  text_.erase(begin, Selection_end() - begin);
  caret_ = anchor_ = begin;
  return true;
}

bool TextEditBuffer::Insert(std::string_view text) {
  std::string filtered = Filter(text);
  // Erasing before counting lets the replaced text make room: with a limit of 5 and "ell" selected
  // in "hello", inserting "abcd" leaves room for 3 and gives "habco".
  bool changed = EraseSelection();
  if (character_limit > 0) {
    const size_t have = CountCodePoints(text_);
    const size_t room = have >= character_limit ? 0 : character_limit - have;
    size_t cut = 0;
    for (size_t n = 0; n < room && cut < filtered.size(); ++n) cut = NextCodePoint(filtered, cut);
    filtered.resize(cut);
  }
  // Removing the selection counts as a change even when nothing is left to insert.
  if (filtered.empty()) return changed;
  text_.insert(caret_, filtered);
  caret_ += filtered.size();
  anchor_ = caret_;
  return true;
}

bool TextEditBuffer::Backspace() {
  if (EraseSelection()) return true;
  if (caret_ == 0) return false;
  // Steps by code point, so a letter followed by a combining mark takes two presses.
  const size_t previous = PreviousCodePoint(text_, caret_);
  text_.erase(previous, caret_ - previous);
  caret_ = anchor_ = previous;
  return true;
}

bool TextEditBuffer::Delete() {
  if (EraseSelection()) return true;
  if (caret_ >= text_.size()) return false;
  text_.erase(caret_, NextCodePoint(text_, caret_) - caret_);
  return true;
}

std::string TextEditBuffer::CutSelection() {
  // Selected_text() is a view into text_, so it must be copied before the erase.
  std::string cut(Selected_text());
  EraseSelection();
  return cut;
}

}  // namespace velmora::engine::ui
