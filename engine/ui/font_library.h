#pragma once

// Font faces for the UI: FreeType for outlines and rasterising, HarfBuzz for
// shaping. Faces are grouped into families; each family weight is an ordered
// chain of faces, and every code point takes the first face in the chain that
// has a glyph for it (so Cyrillic Supplement or Greek Extended falls back from
// the text font to Noto Sans without the caller noticing).
//
// Sizes are whole pixels: a glyph is shaped and rasterised at exactly the size
// it is drawn at, so text is never resampled.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

struct hb_font_t;

namespace velmora::engine::ui {

enum class FontWeight { Regular, Medium, Semi_bold, Bold };
inline constexpr int kFontWeightCount = 4;

using FaceId = int;  // index into a FontLibrary, -1 = none

// A family plus a weight. Family ids come from FontLibrary::FindFamily or
// DefineFamily; 0 is the first family defined (the default text family).
struct Font {
  int family = 0;
  FontWeight weight = FontWeight::Regular;
  friend bool operator==(const Font&, const Font&) = default;
};

// Vertical metrics of a face at a pixel size, in pixels; descender is negative.
struct FaceMetrics {
  float ascender = 0.0f;
  float descender = 0.0f;
  float line_gap = 0.0f;
  float Line_height() const { return ascender - descender + line_gap; }
};

// One coverage bitmap. `left` is the offset from the pen to the first column,
// `top` the distance from the baseline UP to the first row; rows top to bottom.
struct GlyphBitmap {
  int width = 0;
  int height = 0;
  int left = 0;
  int top = 0;
  std::vector<uint8_t> pixels;
};

// A glyph out of the shaper, in pixels. `cluster` is the byte offset in the
// shaped UTF-8 text of the first code point this glyph stands for.
struct ShapedGlyph {
  FaceId face = -1;
  uint32_t glyph = 0;
  uint32_t cluster = 0;
  float x_advance = 0.0f;
  float x_offset = 0.0f;
  float y_offset = 0.0f;  // up
};

class FontLibrary {
 public:
  FontLibrary();
  ~FontLibrary();
  FontLibrary(const FontLibrary&) = delete;
  FontLibrary& operator=(const FontLibrary&) = delete;

  // Loads a face file. Returns its id, or -1 with a fixed diagnostic in `*error`
  // ("font file not readable: <path>" / "font file not a font: <path>").
  FaceId LoadFace(const std::string& path, std::string* error = nullptr);
  int Face_count() const;
  const std::string& Face_path(FaceId face) const;

  // Families: a name and, per weight, a chain of faces. A weight with no chain
  // uses the nearest defined weight. Returns the family id.
  int DefineFamily(std::string name);
  void SetChain(int family, FontWeight weight, std::vector<FaceId> chain);
  int FindFamily(std::string_view name) const;  // -1 when unknown
  int Family_count() const;

  // The first face of the font's chain, used for metrics; -1 if the family has none.
  FaceId PrimaryFace(Font font) const;
  // The face that draws `code_point` for `font`: the first in the chain with a
  // glyph for it, or the primary face (which then draws its missing-glyph box).
  FaceId ResolveFace(Font font, char32_t code_point) const;
  bool HasGlyph(FaceId face, char32_t code_point) const;

  FaceMetrics Metrics(FaceId face, int pixel_size) const;

  // Shapes text[begin, end) with one face, appending glyphs in visual order.
  // Clusters are byte offsets into `text` (the whole string, for context).
  void Shape(FaceId face, int pixel_size, std::string_view text, size_t begin, size_t end,
             std::vector<ShapedGlyph>& out);

  // Rasterises a glyph into an 8-bit coverage bitmap at exactly `pixel_size`.
  // Returns false (and an empty bitmap) if the face cannot render it.
  bool Rasterize(FaceId face, int pixel_size, uint32_t glyph, GlyphBitmap& out);

 private:
  struct Face;
  struct Family;
  hb_font_t* ShapingFont(FaceId face, int pixel_size);
  const std::vector<FaceId>* Chain(Font font) const;

  struct FreeTypeLibrary;
  std::unique_ptr<FreeTypeLibrary> freetype_;
  std::vector<std::unique_ptr<Face>> faces_;
  std::vector<Family> families_;
};

// Names of the stock families DefineStockFamilies creates.
inline constexpr std::string_view kTextFamily = "Inter";
inline constexpr std::string_view kIconFamily = "Material Icons";

// Folders searched for the stock font files, in order: $VELMORA_FONT_DIR, the
// copy in the build tree, then the Debian font folders.
std::vector<std::string> DefaultFontSearchPaths();

// Loads the stock faces from `search_paths` and defines the text family (Inter
// for every weight, falling back to Noto Sans) as family 0 and the icon family.
// Returns false with a fixed diagnostic naming the first missing file when the
// text font cannot be found; a missing fallback or icon face is not an error
// (those code points then draw missing-glyph boxes).
bool DefineStockFamilies(FontLibrary& library, const std::vector<std::string>& search_paths,
                         std::string* error = nullptr);

}  // namespace velmora::engine::ui
