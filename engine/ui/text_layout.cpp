/*
 * Lays out text in two passes. The first shapes each paragraph into one shared glyph array and
 * records lines as index ranges into it, breaking where the box is too narrow. The second drops
 * lines that do not fit when truncating, then places glyphs and caret stops line by line. The
 * query methods work on the finished stops and depend on their byte order and line numbers.
 */
#include "engine/ui/text_layout.h"

#include <algorithm>
#include <cmath>

#include "engine/ui/utf8.h"

namespace velmora::engine::ui {

namespace {

// Only these characters offer a break; a no-break space (U+00A0) is not among them and holds its
// neighbours together.
bool IsBreakingSpace(char32_t cp) { return cp == ' ' || cp == '\t' || cp == 0x3000; }

// Code points that join the run they follow when its face can draw them, so a
// space or a combining mark does not split a fallback run.
bool JoinsPreviousRun(char32_t cp) {
  // Besides controls and the space, these are combining marks, the zero-width joiner and the
  // variation selectors.
  return cp <= 0x20 || (cp >= 0x300 && cp <= 0x36F) || cp == 0x200D ||
         (cp >= 0xFE00 && cp <= 0xFE0F);
}

// The share of the free width put to the left of a line: in a 200-pixel box a 120-pixel line
// starts at 0, 40 or 80. AlignFactorY does the same for the height above the text.
float AlignFactorX(TextAnchor a) {
  switch (a) {
    case TextAnchor::Upper_left:
    case TextAnchor::Middle_left:
    case TextAnchor::Lower_left:
      return 0.0f;
    case TextAnchor::Upper_center:
    case TextAnchor::Middle_center:
    case TextAnchor::Lower_center:
      return 0.5f;
    default:
      return 1.0f;
  }
}

float AlignFactorY(TextAnchor a) {
  switch (a) {
    case TextAnchor::Upper_left:
    case TextAnchor::Upper_center:
    case TextAnchor::Upper_right:
      return 0.0f;
    case TextAnchor::Middle_left:
    case TextAnchor::Middle_center:
    case TextAnchor::Middle_right:
      return 0.5f;
    default:
      return 1.0f;
  }
}

// A line before placement. The glyph indices point into the shaped array and include trailing
// spaces, while `width` leaves them out.
struct LineRange {
  size_t first_glyph;
  size_t end_glyph;
  size_t first_byte;
  size_t end_byte;
  bool paragraph_end;
  float width;
};

// Splits [begin, end) into runs that share a face and appends each run's glyphs to `shaped`.
// Shape() gets the whole text with byte limits, and LayoutText reads the resulting clusters as
// offsets into that whole text.
void ShapeParagraph(FontLibrary& fonts, std::string_view text, size_t begin, size_t end, Font font,
                    int pixel_size, std::vector<ShapedGlyph>& shaped, int& missing) {
  size_t run_begin = begin;
  FaceId run_face = -1;
  for (size_t i = begin; i < end;) {
    const size_t at = i;
    const char32_t cp = DecodeUtf8(text, i);
    FaceId face = -1;
    if (run_face >= 0 && JoinsPreviousRun(cp) && fonts.HasGlyph(run_face, cp)) {
      face = run_face;
    } else {
      face = fonts.ResolveFace(font, cp);
      // Control characters are not expected to have a glyph, so they are not counted as missing.
      if (face >= 0 && cp >= 0x20 && !fonts.HasGlyph(face, cp)) ++missing;
    }
    // A run is shaped when the face changes: if bytes 0..3 use one face and 3..9 another, the
    // first run is shaped on reaching byte 3 and the second after the loop. A run with no face is
    // skipped.
    if (face != run_face) {
      if (run_face >= 0) fonts.Shape(run_face, pixel_size, text, run_begin, at, shaped);
      run_begin = at;
      run_face = face;
    }
  }
  if (run_face >= 0) fonts.Shape(run_face, pixel_size, text, run_begin, end, shaped);
}

char32_t CodePointAt(std::string_view text, size_t byte) {
  if (byte >= text.size()) return 0;
  return DecodeUtf8(text, byte);
}

}  // namespace

TextLayout LayoutText(FontLibrary& fonts, std::string_view text, const TextStyle& style,
                      Vec2 box_size) {
  TextLayout layout;
  const int px = std::max(1, style.pixel_size);
  layout.pixel_size = px;
  const FaceId primary = fonts.PrimaryFace(style.font);
  // Without a primary face nothing is shaped, but lines and the caret still need metrics, so these
  // are derived from the pixel size.
  FaceMetrics metrics{0.8f * static_cast<float>(px), -0.2f * static_cast<float>(px), 0.0f};
  if (primary >= 0) metrics = fonts.Metrics(primary, px);
  const float natural_height = metrics.Line_height();
  layout.line_height = natural_height * std::max(0.0f, style.line_spacing);
  const bool wrap = style.horizontal_overflow == HorizontalOverflow::Wrap && box_size.x > 0.0f;

  std::vector<ShapedGlyph> shaped;
  std::vector<LineRange> lines;
  size_t paragraph_begin = 0;
  // One pass for each paragraph, ending at the text's end. Empty text still yields one line, and
  // "a" plus a line feed yields two, so the caret has a line to stand on.
  while (true) {
    size_t paragraph_end = text.find('\n', paragraph_begin);
    if (paragraph_end == std::string_view::npos) paragraph_end = text.size();
    const size_t g0 = shaped.size();
    if (primary >= 0) {
      ShapeParagraph(fonts, text, paragraph_begin, paragraph_end, style.font, px, shaped,
                     layout.missing_glyphs);
    }
    const size_t g1 = shaped.size();

    auto is_space = [&](size_t g) { return IsBreakingSpace(CodePointAt(text, shaped[g].cluster)); };
    auto emit = [&](size_t first, size_t end_glyph, size_t first_byte, size_t end_byte,
                    bool paragraph_end_line) {
      // Trailing spaces stay in the glyph range but not in the width, so they do not shift centred
      // or right-aligned text.
      size_t visible_end = end_glyph;
      while (visible_end > first && is_space(visible_end - 1)) --visible_end;
      float width = 0.0f;
      for (size_t g = first; g < visible_end; ++g) width += shaped[g].x_advance;
      lines.push_back({first, end_glyph, first_byte, end_byte, paragraph_end_line, width});
    };

    size_t line_start = g0;
    size_t line_first_byte = paragraph_begin;
    size_t last_break = 0;  // 0: no break opportunity on this line yet
    float x = 0.0f;
    for (size_t g = g0; g < g1; ++g) {
      const float advance = shaped[g].x_advance;
      const bool space = is_space(g);
      // A space never triggers a break and may hang past the edge. Requiring g > line_start puts
      // at least one glyph on each line, so a box narrower than a glyph cannot stall the loop.
      if (wrap && !space && g > line_start && x + advance > box_size.x) {
        // With 10-pixel glyphs in a 50-pixel box, "abc defg" overflows at "e". The last break is
        // after the space, so "d" moves down as well. With no break on the line, the split falls
        // at the overflowing glyph.
        size_t split = last_break > line_start ? last_break : g;
        // Never split a cluster (a base and its marks) between lines.
        while (split > line_start + 1 && shaped[split].cluster == shaped[split - 1].cluster)
          --split;
        if (split > line_start) {
          const size_t split_byte = shaped[split].cluster;
          emit(line_start, split, line_first_byte, split_byte, false);
          line_start = split;
          line_first_byte = split_byte;
          last_break = 0;
          x = 0.0f;
          // Glyphs between the split and `g` now belong to the new line, so their advances count
          // towards it; in the example above, x restarts at 10 for "d".
          for (size_t k = split; k < g; ++k) x += shaped[k].x_advance;
        }
      }
      x += advance;
      if (space) last_break = g + 1;
    }
    emit(line_start, g1, line_first_byte, paragraph_end, true);
    if (paragraph_end >= text.size()) break;
    paragraph_begin = paragraph_end + 1;
  }

  size_t kept = lines.size();
  if (style.vertical_overflow == VerticalOverflow::Truncate) {
    kept = 0;
    // The last line needs only its natural height. With both heights at 20 and a 50-pixel box, two
    // lines fit and the third would need 60. The 0.01 absorbs float error, and no line at all may
    // be kept.
    while (kept < lines.size() &&
           static_cast<float>(kept) * layout.line_height + natural_height <= box_size.y + 0.01f) {
      ++kept;
    }
  }

  // Line spacing applies between lines only: three lines of natural height 20 with spacing 1.5
  // take 2 * 30 + 20 = 80.
  const float total_height =
      kept == 0 ? 0.0f : static_cast<float>(kept - 1) * layout.line_height + natural_height;
  const float ax = AlignFactorX(style.alignment);
  // Negative when the text is taller than the box and not aligned to the top, so the overflow then
  // extends above the box.
  const float y0 = (box_size.y - total_height) * AlignFactorY(style.alignment);
  float widest = 0.0f;
  for (size_t l = 0; l < kept; ++l) {
    const LineRange& range = lines[l];
    TextLine line;
    line.first_glyph = layout.glyphs.size();
    line.glyph_count = range.end_glyph - range.first_glyph;
    line.first_byte = range.first_byte;
    line.end_byte = range.end_byte;
    line.width = range.width;
    line.x = (box_size.x - range.width) * ax;
    line.top = y0 + static_cast<float>(l) * layout.line_height;
    line.baseline = line.top + metrics.ascender;
    widest = std::max(widest, range.width);

    // Glyphs, and caret stops spread evenly over the code points of each cluster
    // (a ligature of two letters gets a stop in its middle).
    float pen = line.x;
    size_t g = range.first_glyph;
    while (g < range.end_glyph) {
      const uint32_t cluster = shaped[g].cluster;
      const float cluster_x = pen;
      // Glyphs with the same cluster come from the same piece of text, so they are placed together
      // before its caret stops are spread over their combined advance.
      while (g < range.end_glyph && shaped[g].cluster == cluster) {
        const ShapedGlyph& s = shaped[g];
        layout.glyphs.push_back(
            {s.face, s.glyph, Vec2(pen + s.x_offset, line.baseline - s.y_offset), s.cluster});
        pen += s.x_advance;
        ++g;
      }
      // The cluster's text runs up to the next cluster on the line, or to the end of the line for
      // the last one.
      const size_t cluster_end = g < range.end_glyph ? shaped[g].cluster : range.end_byte;
      const size_t count =
          cluster_end > cluster ? CountCodePoints(text.substr(cluster, cluster_end - cluster)) : 1;
      size_t byte = cluster;
      for (size_t k = 0; k < count && byte < cluster_end; ++k) {
        // A cluster of three code points, 12 pixels wide and starting at x 30, gets stops at 30,
        // 34 and 38.
        const float t = static_cast<float>(k) / static_cast<float>(count);
        layout.carets.push_back(
            {byte, Vec2(cluster_x + (pen - cluster_x) * t, line.top), static_cast<int>(l)});
        byte = NextCodePoint(text, byte);
      }
    }
    // At a wrap the end byte is also the next line's first byte and gets its stop there, so adding
    // one here would duplicate it. A paragraph's end, or the last line kept, has no such
    // successor.
    if (range.paragraph_end || l + 1 == kept) {
      layout.carets.push_back({range.end_byte, Vec2(pen, line.top), static_cast<int>(l)});
    }
    layout.lines.push_back(line);
  }
  // Reached when truncation kept no line. CaretFor and ByteAt read the first stop without
  // checking, so there must be one.
  if (layout.carets.empty()) layout.carets.push_back({0, Vec2((box_size.x) * ax, y0), 0});
  layout.size = Vec2(widest, total_height);
  return layout;
}

// The default vertical overflow keeps all lines, and the size does not depend on the box, so a
// zero box will do. Trailing spaces are not part of the width.
Vec2 MeasureText(FontLibrary& fonts, std::string_view text, Font font, int pixel_size) {
  TextStyle style;
  style.font = font;
  style.pixel_size = pixel_size;
  style.horizontal_overflow = HorizontalOverflow::Overflow;
  return LayoutText(fonts, text, style, Vec2(0.0f)).size;
}

const CaretStop& TextLayout::CaretFor(size_t byte) const {
  // Finds the first stop past `byte` and steps back one. With stops at 0, 1 and 3, byte 2 gives
  // the stop at 1. The stops must be sorted by byte and not empty.
  auto it = std::upper_bound(carets.begin(), carets.end(), byte,
                             [](size_t b, const CaretStop& stop) { return b < stop.byte; });
  if (it == carets.begin()) return carets.front();
  return *(it - 1);
}

size_t TextLayout::ByteAt(Vec2 point) const {
  int line = 0;
  if (!lines.empty() && line_height > 0.0f) {
    line = static_cast<int>(std::floor((point.y - lines.front().top) / line_height));
    line = std::clamp(line, 0, static_cast<int>(lines.size()) - 1);
  }
  const CaretStop* best = &carets.front();
  float best_distance = INFINITY;
  for (const CaretStop& stop : carets) {
    if (stop.line != line) continue;
    const float distance = std::abs(stop.position.x - point.x);
    // The strict comparison keeps the earlier stop when two are equally near.
    if (distance < best_distance) {
      best_distance = distance;
      best = &stop;
    }
  }
  return best->byte;
}

const CaretStop& TextLayout::CaretOnAdjacentLine(size_t byte, int direction) const {
  const CaretStop& current = CaretFor(byte);
  // Any direction that is not negative means the line below. The x to match comes from the current
  // stop on each call; no column is remembered between calls.
  const int target = current.line + (direction < 0 ? -1 : 1);
  if (target < 0 || target >= static_cast<int>(lines.size())) return current;
  const CaretStop* best = &current;
  float best_distance = INFINITY;
  for (const CaretStop& stop : carets) {
    if (stop.line != target) continue;
    const float distance = std::abs(stop.position.x - current.position.x);
    if (distance < best_distance) {
      best_distance = distance;
      best = &stop;
    }
  }
  return *best;
}

}  // namespace velmora::engine::ui
