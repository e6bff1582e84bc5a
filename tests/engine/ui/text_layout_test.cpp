/*
 * Checks text measuring, line layout, font fallback, caret stops and glyph packing against real
 * font files. The layout and atlas tests share the library behind Fonts(), while the failure test
 * at the end builds its own. Many expectations are derived from other measurements instead of
 * fixed pixel counts, so they depend less on the exact metrics of the faces. Faces and glyph ids
 * that come out of LayoutText are the input for rasterizing and for the atlas.
 */
#include "engine/ui/text_layout.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/ui/glyph_atlas.h"
#include "engine/ui/utf8.h"
#include "tests/support/test_environment.h"

namespace velmora::engine::ui {
namespace {

// One font library for the whole suite: loading the faces is the slow part.
FontLibrary& Fonts() {
  // Initialised on the first call only, so a failure to load is reported in whichever test gets
  // here first. The lambda returns a value, which rules out ASSERT_TRUE; after a failed
  // EXPECT_TRUE the library is still returned.
  static std::unique_ptr<FontLibrary> fonts = [] {
    auto library = std::make_unique<FontLibrary>();
    std::string error;
    EXPECT_TRUE(DefineStockFamilies(*library, DefaultFontSearchPaths(), &error)) << error;
    return library;
  }();
  return *fonts;
}

TextStyle Style(int pixel_size, TextAnchor alignment = TextAnchor::Upper_left) {
  TextStyle style;
  style.pixel_size = pixel_size;
  style.alignment = alignment;
  return style;
}

TEST(MeasureText, LongerAndLargerTextMeasuresLarger) {
  const Font font;
  const Vec2 short_text = MeasureText(Fonts(), "Axel", font, 20);
  const Vec2 long_text = MeasureText(Fonts(), "Axel Paulsen", font, 20);
  const Vec2 large_text = MeasureText(Fonts(), "Axel", font, 40);
  EXPECT_GT(short_text.x, 10.0f);
  EXPECT_GT(long_text.x, short_text.x + 20.0f);
  // Doubling the pixel size doubles the width only roughly, hence the 2 pixels of slack.
  EXPECT_NEAR(large_text.x, 2.0f * short_text.x, 2.0f);
  EXPECT_GT(large_text.y, 1.8f * short_text.y);
  // Bold is wider than regular for the same text.
  EXPECT_GT(MeasureText(Fonts(), "Axel Paulsen", Font{0, FontWeight::Bold}, 20).x, long_text.x);
  // An empty string still has the height of one line, and no width.
  const Vec2 empty = MeasureText(Fonts(), "", font, 20);
  EXPECT_EQ(empty.x, 0.0f);
  EXPECT_NEAR(empty.y, short_text.y, 0.01f);
}

TEST(LayoutText, WrapsAtSpacesAndBreaksOverlongWords) {
  const std::string text = "triple axel jump";
  // The box width comes from the measured text plus 2 pixels, so "triple axel" fits whatever the
  // font's metrics are and "jump" has to wrap.
  const float two_words = MeasureText(Fonts(), "triple axel", Font{}, 20).x;
  const TextLayout layout = LayoutText(Fonts(), text, Style(20), Vec2(two_words + 2.0f, 500.0f));
  ASSERT_EQ(layout.lines.size(), 2u);
  // The space at the break stays in the byte range of the first line, so the ranges join without a
  // gap: the first ends at byte 12, where "jump" starts. The line's width must still fit the box.
  EXPECT_EQ(text.substr(layout.lines[0].first_byte,
                        layout.lines[0].end_byte - layout.lines[0].first_byte),
            "triple axel ");
  EXPECT_EQ(text.substr(layout.lines[1].first_byte), "jump");
  EXPECT_LE(layout.lines[0].width, two_words + 2.0f);
  EXPECT_GT(layout.lines[1].top, layout.lines[0].top);

  // A word wider than the box breaks between letters rather than overflowing.
  const TextLayout narrow = LayoutText(Fonts(), "quadruple", Style(20), Vec2(40.0f, 500.0f));
  EXPECT_GE(narrow.lines.size(), 2u);
  for (const TextLine& line : narrow.lines) EXPECT_LE(line.width, 40.0f);

  // Line feeds always break; Overflow keeps everything else on one line.
  TextStyle overflow = Style(20);
  overflow.horizontal_overflow = HorizontalOverflow::Overflow;
  EXPECT_EQ(LayoutText(Fonts(), "a b c d e f g\nh", overflow, Vec2(10.0f, 500.0f)).lines.size(),
            2u);
}

TEST(LayoutText, TruncateDropsLinesThatDoNotFit) {
  TextStyle style = Style(20);
  style.vertical_overflow = VerticalOverflow::Truncate;
  const float line = MeasureText(Fonts(), "x", Font{}, 20).y;
  // 2.2 line heights leave room for two whole lines; the third would need 3. "one\ntwo\n" takes 8
  // bytes, so a glyph with cluster 8 or more would belong to the dropped "three".
  const TextLayout layout =
      LayoutText(Fonts(), "one\ntwo\nthree", style, Vec2(300.0f, 2.2f * line));
  EXPECT_EQ(layout.lines.size(), 2u);
  for (const LaidOutGlyph& glyph : layout.glyphs) EXPECT_LT(glyph.cluster, 8u);
}

TEST(LayoutText, AlignsLinesInTheBox) {
  const Vec2 box(300.0f, 100.0f);
  // The factors are the share of free space placed before the text. Layout y runs down from the
  // top of the box, so a lower anchor has y_factor 1 and an upper one 0.
  struct Case {
    TextAnchor anchor;
    float x_factor;
    float y_factor;
  };
  for (const Case c :
       {Case{TextAnchor::Upper_left, 0, 0}, Case{TextAnchor::Middle_center, 0.5f, 0.5f},
        Case{TextAnchor::Lower_right, 1, 1}, Case{TextAnchor::Upper_right, 1, 0},
        Case{TextAnchor::Lower_left, 0, 1}}) {
    const TextLayout layout = LayoutText(Fonts(), "Lutz", Style(20, c.anchor), box);
    ASSERT_EQ(layout.lines.size(), 1u);
    const TextLine& line = layout.lines[0];
    EXPECT_NEAR(line.x, (box.x - line.width) * c.x_factor, 0.01f) << static_cast<int>(c.anchor);
    EXPECT_NEAR(line.top, (box.y - layout.size.y) * c.y_factor, 0.01f)
        << static_cast<int>(c.anchor);
  }
}

TEST(LayoutText, CyrillicDrawsRealGlyphsWithSupplementFromTheFallbackFace) {
  const Font font;
  const FaceId primary = Fonts().PrimaryFace(font);
  // Basic Cyrillic is in the text face itself.
  const TextLayout russian = LayoutText(Fonts(), "Прыжок", Style(24), Vec2(0.0f));
  EXPECT_EQ(russian.missing_glyphs, 0);
  ASSERT_EQ(russian.glyphs.size(), 6u);
  // Glyph 0 is the font's placeholder for a character it lacks.
  for (const LaidOutGlyph& glyph : russian.glyphs) EXPECT_NE(glyph.glyph, 0u);

  // Cyrillic Supplement (Komi letters) is not: those come from the next face.
  const std::string komi = "Ԁԃ ok";
  const TextLayout layout = LayoutText(Fonts(), komi, Style(24), Vec2(0.0f));
  EXPECT_EQ(layout.missing_glyphs, 0);
  ASSERT_GE(layout.glyphs.size(), 4u);
  EXPECT_NE(layout.glyphs[0].face, primary);
  EXPECT_NE(layout.glyphs[0].glyph, 0u);
  EXPECT_EQ(layout.glyphs.back().face, primary);  // Latin goes back to the text face

  // A non-zero id alone does not prove there is something to draw, so the fallback glyph is also
  // rasterized and its size checked.
  GlyphBitmap bitmap;
  ASSERT_TRUE(Fonts().Rasterize(layout.glyphs[0].face, 24, layout.glyphs[0].glyph, bitmap));
  EXPECT_GT(bitmap.width, 4);
  EXPECT_GT(bitmap.height, 8);

  // A code point no face has is reported, not silently dropped.
  EXPECT_EQ(LayoutText(Fonts(), "\U000E0F00", Style(24), Vec2(0.0f)).missing_glyphs, 1);
}

TEST(LayoutText, CaretStopsCoverEveryCodePointInOrder) {
  const std::string text = "fi Ёж\nok";  // a possible ligature, two-byte letters, a line feed
  const TextLayout layout = LayoutText(Fonts(), text, Style(20), Vec2(0.0f));
  // The text has 8 code points, the line feed included, and so 9 stops: one before each code point
  // and one after the last.
  ASSERT_EQ(layout.carets.size(), CountCodePoints(text) + 1);
  for (size_t i = 1; i < layout.carets.size(); ++i) {
    EXPECT_GT(layout.carets[i].byte, layout.carets[i - 1].byte);
    // x starts again on a new line, so it is compared only within a line. Inside "fi" it must grow
    // even if the font draws both letters as one glyph.
    if (layout.carets[i].line == layout.carets[i - 1].line) {
      EXPECT_GT(layout.carets[i].position.x, layout.carets[i - 1].position.x);
    }
  }
  EXPECT_EQ(layout.carets.back().byte, text.size());
  EXPECT_EQ(layout.carets.back().line, 1);
  // Hit testing returns the nearest boundary and moves between lines.
  const CaretStop& o = layout.CaretFor(text.find("ok"));
  // The point is 1 pixel right of the boundary and 3 down, inside the second line but still
  // nearest to the start of "ok".
  EXPECT_EQ(layout.ByteAt(o.position + Vec2(1.0f, 3.0f)), text.find("ok"));
  EXPECT_EQ(layout.CaretOnAdjacentLine(text.find("ok"), -1).byte, 0u);
  EXPECT_EQ(layout.CaretOnAdjacentLine(0, +1).byte, text.find("ok"));
}

TEST(LayoutText, IconFontShapesLigatureNamesToSingleGlyphs) {
  const int icons = Fonts().FindFamily(kIconFamily);
  ASSERT_GE(icons, 0);
  // The family has to be defined, but its face may be absent on this machine; a negative face id
  // tells the two apart.
  if (Fonts().PrimaryFace(Font{icons}) < 0) VELMORA_REQUIREMENT_MISSING("icon font not installed");
  TextStyle style = Style(24);
  style.font = Font{icons};
  const TextLayout by_code_point = LayoutText(Fonts(), "\ue037", style, Vec2(0.0f));  // play_arrow
  ASSERT_EQ(by_code_point.glyphs.size(), 1u);
  EXPECT_NE(by_code_point.glyphs[0].glyph, 0u);
  // Ten characters must shape to one glyph, the same one the code point gives.
  const TextLayout by_name = LayoutText(Fonts(), "play_arrow", style, Vec2(0.0f));
  ASSERT_EQ(by_name.glyphs.size(), 1u);
  EXPECT_EQ(by_name.glyphs[0].glyph, by_code_point.glyphs[0].glyph);
}

TEST(GlyphAtlas, PacksWithoutOverlapAndOpensPagesWhenFull) {
  // Pages of 64 by 64 pixels are too small for 26 capitals at size 18, which forces a second page.
  GlyphAtlas atlas(64);
  const FaceId face = Fonts().PrimaryFace(Font{});
  std::vector<AtlasGlyph> placed;
  const TextLayout layout =
      LayoutText(Fonts(), "ABCDEFGHIJKLMNOPQRSTUVWXYZ", Style(18), Vec2(0.0f));
  for (const LaidOutGlyph& glyph : layout.glyphs)
    placed.push_back(atlas.Get(Fonts(), face, 18, glyph.glyph));
  EXPECT_GT(atlas.Page_count(), 1);
  for (size_t i = 0; i < placed.size(); ++i) {
    const AtlasGlyph& a = placed[i];
    EXPECT_GT(a.width, 0);
    EXPECT_LE(a.x + a.width, 64);
    EXPECT_LE(a.y + a.height, 64);
    // Each pair is compared once. Rects that only touch at an edge do not overlap, and neither do
    // rects on different pages.
    for (size_t j = 0; j < i; ++j) {
      const AtlasGlyph& b = placed[j];
      const bool overlap = a.page == b.page && a.x < b.x + b.width && b.x < a.x + a.width &&
                           a.y < b.y + b.height && b.y < a.y + a.height;
      EXPECT_FALSE(overlap) << i << " overlaps " << j;
    }
  }
  // The same key is served from the cache; a new size is a new entry.
  const size_t count = atlas.Glyph_count();
  const AtlasGlyph again = atlas.Get(Fonts(), face, 18, layout.glyphs[0].glyph);
  EXPECT_EQ(again.x, placed[0].x);
  EXPECT_EQ(atlas.Glyph_count(), count);
  // The pixel size is part of the key, so one step from 18 to 19 adds an entry for the same glyph.
  atlas.Get(Fonts(), face, 19, layout.glyphs[0].glyph);
  EXPECT_EQ(atlas.Glyph_count(), count + 1);
  // A page stays dirty from the time glyphs are written to it until MarkUploaded is called for it.
  EXPECT_TRUE(atlas.GetPage(0).Dirty());
  atlas.MarkUploaded(0);
  EXPECT_FALSE(atlas.GetPage(0).Dirty());
}

TEST(FontLibrary, MissingFileIsADiagnosticNotACrash) {
  FontLibrary fonts;
  std::string error;
  EXPECT_EQ(fonts.LoadFace("/nonexistent/font.otf", &error), -1);
  EXPECT_EQ(error, "font file not readable: /nonexistent/font.otf");
  // This file exists and can be read, so it gets past the first check and fails as a font, with a
  // different message. The macro must be a string literal, since it is joined to the path at
  // compile time.
  EXPECT_EQ(fonts.LoadFace(VELMORA_SOURCE_DIR "/CMakeLists.txt", &error), -1);
  EXPECT_EQ(error, "font file not a font: " VELMORA_SOURCE_DIR "/CMakeLists.txt");
  EXPECT_FALSE(DefineStockFamilies(fonts, {"/nonexistent"}, &error));
  EXPECT_EQ(error, "font not found: Inter-Regular.otf");
}

}  // namespace
}  // namespace velmora::engine::ui
