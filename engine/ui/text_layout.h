#pragma once

// Text layout in pixels: shaping per font run, greedy line breaking at spaces
// (a word longer than the line breaks between characters), 9-way alignment in a
// box, and caret stops for editing. Layout space has its origin at the TOP-left
// of the box and y growing DOWN, as text reads; components convert it into
// their rect once.

#include <cstdint>
#include <string_view>
#include <vector>

#include "engine/core/math.h"
#include "engine/ui/font_library.h"

namespace velmora::engine::ui {

enum class TextAnchor {
  Upper_left,
  Upper_center,
  Upper_right,
  Middle_left,
  Middle_center,
  Middle_right,
  Lower_left,
  Lower_center,
  Lower_right,
};

enum class HorizontalOverflow { Wrap, Overflow };
enum class VerticalOverflow { Truncate, Overflow };

struct TextStyle {
  Font font;
  int pixel_size = 16;
  TextAnchor alignment = TextAnchor::Upper_left;
  HorizontalOverflow horizontal_overflow = HorizontalOverflow::Wrap;
  VerticalOverflow vertical_overflow = VerticalOverflow::Overflow;
  float line_spacing = 1.0f;  // multiple of the font's line height
};

// A glyph to draw: `origin` is the pen on the baseline in layout pixels.
struct LaidOutGlyph {
  FaceId face = -1;
  uint32_t glyph = 0;
  Vec2 origin{0.0f};
  uint32_t cluster = 0;
};

struct TextLine {
  size_t first_glyph = 0;
  size_t glyph_count = 0;
  size_t first_byte = 0;
  size_t end_byte = 0;  // one past the last byte on the line (before a line feed)
  float x = 0.0f;       // left edge after alignment
  float top = 0.0f;
  float baseline = 0.0f;
  float width = 0.0f;  // without trailing spaces
};

// Where the caret stands before the code point starting at `byte` (or at the
// end of the text): x on the line, top of the line.
struct CaretStop {
  size_t byte = 0;
  Vec2 position{0.0f};
  int line = 0;
};

struct TextLayout {
  int pixel_size = 0;
  float line_height = 0.0f;
  Vec2 size{0.0f};         // widest line and the height of all lines
  int missing_glyphs = 0;  // code points no face of the chain has
  std::vector<LaidOutGlyph> glyphs;
  std::vector<TextLine> lines;
  std::vector<CaretStop> carets;  // in byte order, one per code point boundary

  // Caret stop for `byte` (rounded down to a boundary), or the last one.
  const CaretStop& CaretFor(size_t byte) const;
  // Byte offset of the boundary nearest to `point` (layout pixels).
  size_t ByteAt(Vec2 point) const;
  // The caret stop on the line above (-1) or below (+1) nearest in x; the same
  // stop at the first / last line.
  const CaretStop& CaretOnAdjacentLine(size_t byte, int direction) const;
};

// Lays `text` out in a box of `box_size` pixels. Line feeds start new lines;
// with HorizontalOverflow::Wrap lines break to fit box_size.x; with
// VerticalOverflow::Truncate lines that do not fit box_size.y entirely are dropped.
TextLayout LayoutText(FontLibrary& fonts, std::string_view text, const TextStyle& style,
                      Vec2 box_size);

// Size in pixels of `text` on unbounded lines.
Vec2 MeasureText(FontLibrary& fonts, std::string_view text, Font font, int pixel_size);

}  // namespace velmora::engine::ui
