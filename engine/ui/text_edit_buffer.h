#pragma once

// Editable UTF-8 text with a caret and a selection, free of the scene. Offsets
// are byte offsets on code point boundaries. The selection runs between the
// anchor and the caret (either order); it is empty when they are equal.

#include <cstddef>
#include <string>
#include <string_view>

namespace velmora::engine::ui {

class TextEditBuffer {
 public:
  bool multi_line = false;     // false: line feeds in inserted text are dropped
  size_t character_limit = 0;  // code points; 0 = no limit

  const std::string& Text() const { return text_; }
  // Replaces the text (cut to the limit, line feeds dropped when single line);
  // the caret goes to the end.
  void SetText(std::string_view text);

  size_t Caret() const { return caret_; }
  size_t Anchor() const { return anchor_; }
  bool Has_selection() const { return caret_ != anchor_; }
  size_t Selection_begin() const { return caret_ < anchor_ ? caret_ : anchor_; }
  size_t Selection_end() const { return caret_ < anchor_ ? anchor_ : caret_; }
  std::string_view Selected_text() const;

  // Moves the caret to `byte` (snapped back to a boundary, clamped); with
  // `extend` the anchor stays, otherwise the selection collapses there.
  void MoveTo(size_t byte, bool extend);
  // One code point left/right; without `extend` a selection collapses to its
  // near edge first, as text editors do.
  void MoveLeft(bool extend);
  void MoveRight(bool extend);
  void SelectAll();

  // Typing and pasting: replaces the selection with `text`, keeping the limit.
  // Returns true if the text changed.
  bool Insert(std::string_view text);
  bool Backspace();
  bool Delete();
  // Removes and returns the selection.
  std::string CutSelection();

 private:
  bool EraseSelection();
  std::string Filter(std::string_view text) const;
  std::string text_;
  size_t caret_ = 0;
  size_t anchor_ = 0;
};

}  // namespace velmora::engine::ui
