/*
 * Loads font files, groups them into families, and turns text into positioned glyphs and coverage
 * bitmaps. LoadFace opens one in-memory copy of the file in both FreeType and HarfBuzz and hands
 * out an index, which SetChain then ties to a family weight. Lookups go from a Font through Chain
 * to a face, which callers pass to Shape and Rasterize. HarfBuzz fonts are cached per pixel size,
 * while the single FT_Face of each face is switched between sizes as needed.
 */
#include "engine/ui/font_library.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include <hb-ot.h>
#include <hb.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <unordered_map>

#include "engine/core/check.h"

namespace velmora::engine::ui {

struct FontLibrary::FreeTypeLibrary {
  FT_Library library = nullptr;
  FreeTypeLibrary() {
    // A failed init leaves null, which LoadFace tests, so later loads return -1 instead of passing
    // a dead handle to FreeType.
    if (FT_Init_FreeType(&library) != 0) library = nullptr;
  }
  ~FreeTypeLibrary() {
    if (library != nullptr) FT_Done_FreeType(library);
  }
};

struct FontLibrary::Face {
  std::string path;
  std::vector<unsigned char> data;  // FreeType and HarfBuzz both read from here
  FT_Face ft_face = nullptr;
  hb_face_t* hb_face = nullptr;
  int ft_pixel_size = 0;                              // size the FT_Face is currently set to
  std::unordered_map<int, hb_font_t*> shaping_fonts;  // by pixel size

  // The HarfBuzz and FreeType objects go before the bytes they read, since data is freed only
  // after this body ends. FT_Done_Face also needs the FT_Library alive, which holds because
  // FontLibrary declares freetype_ before faces_ and members are destroyed in reverse.
  ~Face() {
    for (auto& [size, font] : shaping_fonts) hb_font_destroy(font);
    if (hb_face != nullptr) hb_face_destroy(hb_face);
    if (ft_face != nullptr) FT_Done_Face(ft_face);
  }
  void SetPixelSize(int pixel_size) {
    if (ft_pixel_size == pixel_size) return;
    FT_Set_Pixel_Sizes(ft_face, 0, static_cast<FT_UInt>(pixel_size));
    ft_pixel_size = pixel_size;
  }
};

struct FontLibrary::Family {
  std::string name;
  std::vector<FaceId> chains[kFontWeightCount];
};

FontLibrary::FontLibrary() : freetype_(std::make_unique<FreeTypeLibrary>()) {}
FontLibrary::~FontLibrary() = default;

FaceId FontLibrary::LoadFace(const std::string& path, std::string* error) {
  std::ifstream file(path, std::ios::binary);
  if (!file) {
    if (error != nullptr) *error = "font file not readable: " + path;
    return -1;
  }
  auto face = std::make_unique<Face>();
  face->path = path;
  face->data.assign(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
  if (freetype_->library == nullptr || face->data.empty() ||
      FT_New_Memory_Face(freetype_->library, face->data.data(),
                         static_cast<FT_Long>(face->data.size()), 0, &face->ft_face) != 0) {
    face->ft_face = nullptr;
    if (error != nullptr) *error = "font file not a font: " + path;
    return -1;
  }
  // The blob points into face->data without copying, so data must not change once loaded. hb_face
  // keeps its own reference to the blob, which is why ours is dropped right after.
  hb_blob_t* blob = hb_blob_create(reinterpret_cast<const char*>(face->data.data()),
                                   static_cast<unsigned>(face->data.size()),
                                   HB_MEMORY_MODE_READONLY, nullptr, nullptr);
  face->hb_face = hb_face_create(blob, 0);
  hb_blob_destroy(blob);
  // Ids are positions in this list and faces are never removed, so an id stays valid for the
  // library's life.
  faces_.push_back(std::move(face));
  return static_cast<FaceId>(faces_.size() - 1);
}

int FontLibrary::Face_count() const { return static_cast<int>(faces_.size()); }

const std::string& FontLibrary::Face_path(FaceId face) const {
  static const std::string kNoPath;
  VELMORA_CHECK_OR_RETURN(face >= 0 && face < Face_count(), kNoPath);
  return faces_[face]->path;
}

int FontLibrary::DefineFamily(std::string name) {
  const int existing = FindFamily(name);
  if (existing >= 0) return existing;
  families_.push_back(Family{std::move(name), {}});
  return static_cast<int>(families_.size() - 1);
}

void FontLibrary::SetChain(int family, FontWeight weight, std::vector<FaceId> chain) {
  VELMORA_CHECK_OR_RETURN(family >= 0 && family < Family_count());
  // All ids are checked before anything is stored, so a bad one leaves the old chain in place. An
  // empty chain is accepted and makes the weight undefined again.
  for (FaceId face : chain) VELMORA_CHECK_OR_RETURN(face >= 0 && face < Face_count());
  families_[family].chains[static_cast<int>(weight)] = std::move(chain);
}

int FontLibrary::FindFamily(std::string_view name) const {
  for (size_t i = 0; i < families_.size(); ++i) {
    if (families_[i].name == name) return static_cast<int>(i);
  }
  return -1;
}

int FontLibrary::Family_count() const { return static_cast<int>(families_.size()); }

// A non-null result is never an empty chain, which PrimaryFace and ResolveFace rely on when they
// call front(). With Regular (0) and Bold (3) defined, Semi_bold (2) tries 2, then 1, then 3 and
// gets Bold. The pointer goes into families_, so defining a family can invalidate it.
const std::vector<FaceId>* FontLibrary::Chain(Font font) const {
  if (font.family < 0 || font.family >= Family_count()) return nullptr;
  const Family& family = families_[font.family];
  const int wanted = static_cast<int>(font.weight);
  // Nearest defined weight, preferring the lighter one on a tie.
  for (int distance = 0; distance < kFontWeightCount; ++distance) {
    for (int w : {wanted - distance, wanted + distance}) {
      if (w >= 0 && w < kFontWeightCount && !family.chains[w].empty()) return &family.chains[w];
    }
  }
  return nullptr;
}

FaceId FontLibrary::PrimaryFace(Font font) const {
  const auto* chain = Chain(font);
  return chain == nullptr ? -1 : chain->front();
}

bool FontLibrary::HasGlyph(FaceId face, char32_t code_point) const {
  VELMORA_CHECK_OR_RETURN(face >= 0 && face < Face_count(), false);
  return FT_Get_Char_Index(faces_[face]->ft_face, code_point) != 0;
}

FaceId FontLibrary::ResolveFace(Font font, char32_t code_point) const {
  const auto* chain = Chain(font);
  if (chain == nullptr) return -1;
  for (FaceId face : *chain) {
    if (HasGlyph(face, code_point)) return face;
  }
  return chain->front();
}

FaceMetrics FontLibrary::Metrics(FaceId face, int pixel_size) const {
  VELMORA_CHECK_OR_RETURN(face >= 0 && face < Face_count(), FaceMetrics{});
  const FT_Face ft = faces_[face]->ft_face;
  // Design units to pixels: with 1000 units per em, 20 px gives a scale of 0.02. Working from
  // design units leaves the FT_Face's current size untouched.
  const float scale = static_cast<float>(pixel_size) / static_cast<float>(ft->units_per_EM);
  FaceMetrics metrics;
  metrics.ascender = static_cast<float>(ft->ascender) * scale;
  metrics.descender = static_cast<float>(ft->descender) * scale;
  // descender is negative, so 1200 - 900 - 250 leaves 50 units, or 1 px at a scale of 0.02. A
  // height smaller than ascender to descender would give a negative gap, hence the clamp.
  metrics.line_gap = static_cast<float>(ft->height - ft->ascender + ft->descender) * scale;
  if (metrics.line_gap < 0.0f) metrics.line_gap = 0.0f;
  return metrics;
}

hb_font_t* FontLibrary::ShapingFont(FaceId face, int pixel_size) {
  Face& f = *faces_[face];
  auto it = f.shaping_fonts.find(pixel_size);
  if (it != f.shaping_fonts.end()) return it->second;
  hb_font_t* font = hb_font_create(f.hb_face);
  hb_ot_font_set_funcs(font);
  // Scaling by 64 makes HarfBuzz report positions in 1/64 px, so fractions survive its integer
  // units; 16 px becomes 1024. Shape divides by the same 64, so the two must change together.
  hb_font_set_scale(font, pixel_size * 64, pixel_size * 64);
  f.shaping_fonts.emplace(pixel_size, font);
  return font;
}

void FontLibrary::Shape(FaceId face, int pixel_size, std::string_view text, size_t begin,
                        size_t end, std::vector<ShapedGlyph>& out) {
  VELMORA_CHECK_OR_RETURN(face >= 0 && face < Face_count());
  VELMORA_CHECK_OR_RETURN(begin <= end && end <= text.size());
  if (begin == end) return;
  hb_buffer_t* buffer = hb_buffer_create();
  // The whole text goes in with a begin and a length so that neighbours outside the range can
  // affect joining, and clusters count from the start of text: shaping bytes 3 to 5 yields
  // clusters from 3, not 0.
  hb_buffer_add_utf8(buffer, text.data(), static_cast<int>(text.size()),
                     static_cast<unsigned>(begin), static_cast<int>(end - begin));
  hb_buffer_guess_segment_properties(buffer);
  // Lines are laid out left to right; right-to-left scripts still shape but
  // keep logical order.
  hb_buffer_set_direction(buffer, HB_DIRECTION_LTR);
  hb_shape(ShapingFont(face, pixel_size), buffer, nullptr, 0);
  unsigned count = 0;
  const hb_glyph_info_t* infos = hb_buffer_get_glyph_infos(buffer, &count);
  const hb_glyph_position_t* positions = hb_buffer_get_glyph_positions(buffer, &count);
  out.reserve(out.size() + count);
  for (unsigned i = 0; i < count; ++i) {
    ShapedGlyph glyph;
    glyph.face = face;
    // After shaping, codepoint holds the glyph index in this face, no longer a Unicode value.
    glyph.glyph = infos[i].codepoint;
    glyph.cluster = infos[i].cluster;
    glyph.x_advance = static_cast<float>(positions[i].x_advance) / 64.0f;
    glyph.x_offset = static_cast<float>(positions[i].x_offset) / 64.0f;
    glyph.y_offset = static_cast<float>(positions[i].y_offset) / 64.0f;
    out.push_back(glyph);
  }
  hb_buffer_destroy(buffer);
}

bool FontLibrary::Rasterize(FaceId face, int pixel_size, uint32_t glyph, GlyphBitmap& out) {
  out = GlyphBitmap{};
  VELMORA_CHECK_OR_RETURN(face >= 0 && face < Face_count(), false);
  Face& f = *faces_[face];
  f.SetPixelSize(pixel_size);
  // Light hinting snaps vertical metrics to the pixel grid without distorting
  // advances, which keeps horizontal stems crisp at UI sizes.
  if (FT_Load_Glyph(f.ft_face, glyph, FT_LOAD_DEFAULT | FT_LOAD_TARGET_LIGHT) != 0) return false;
  if (FT_Render_Glyph(f.ft_face->glyph, FT_RENDER_MODE_NORMAL) != 0) return false;
  const FT_Bitmap& bitmap = f.ft_face->glyph->bitmap;
  if (bitmap.pixel_mode != FT_PIXEL_MODE_GRAY) return false;
  out.width = static_cast<int>(bitmap.width);
  out.height = static_cast<int>(bitmap.rows);
  out.left = f.ft_face->glyph->bitmap_left;
  out.top = f.ft_face->glyph->bitmap_top;
  out.pixels.resize(static_cast<size_t>(out.width) * static_cast<size_t>(out.height));
  for (int row = 0; row < out.height; ++row) {
    // pitch is the byte step between rows and can exceed the width, so rows are copied one at a
    // time into a tightly packed buffer.
    const unsigned char* src = bitmap.buffer + static_cast<ptrdiff_t>(row) * bitmap.pitch;
    std::copy(src, src + out.width, out.pixels.begin() + static_cast<ptrdiff_t>(row) * out.width);
  }
  return true;
}

std::vector<std::string> DefaultFontSearchPaths() {
  std::vector<std::string> paths;
  if (const char* dir = std::getenv("VELMORA_FONT_DIR"); dir != nullptr && *dir != '\0') {
    paths.emplace_back(dir);
  }
#ifdef VELMORA_UI_BUILD_FONT_DIR
  paths.emplace_back(VELMORA_UI_BUILD_FONT_DIR);
#endif
  paths.emplace_back("/usr/share/fonts/opentype/inter");
  paths.emplace_back("/usr/share/fonts/truetype/noto");
  paths.emplace_back("/usr/share/fonts/truetype/material-design-icons-iconfont");
  return paths;
}

namespace {

FaceId LoadFirstFound(FontLibrary& library, const std::vector<std::string>& search_paths,
                      const std::string& file_name) {
  for (const std::string& dir : search_paths) {
    const std::string path = dir + "/" + file_name;
    if (std::ifstream(path).good()) {
      const FaceId face = library.LoadFace(path);
      if (face >= 0) return face;
    }
  }
  return -1;
}

}  // namespace

bool DefineStockFamilies(FontLibrary& library, const std::vector<std::string>& search_paths,
                         std::string* error) {
  static constexpr const char* kInter[kFontWeightCount] = {"Inter-Regular.otf", "Inter-Medium.otf",
                                                           "Inter-SemiBold.otf", "Inter-Bold.otf"};
  // Defined first so that it gets id 0, which holds only if the library has no families yet.
  const int text = library.DefineFamily(std::string(kTextFamily));
  const FaceId noto_regular = LoadFirstFound(library, search_paths, "NotoSans-Regular.ttf");
  const FaceId noto_bold = LoadFirstFound(library, search_paths, "NotoSans-Bold.ttf");
  for (int w = 0; w < kFontWeightCount; ++w) {
    const FaceId inter = LoadFirstFound(library, search_paths, kInter[w]);
    if (inter < 0) {
      if (error != nullptr) *error = std::string("font not found: ") + kInter[w];
      return false;
    }
    std::vector<FaceId> chain{inter};
    // Semi_bold and Bold take the bold Noto face if it loaded, otherwise the regular one; Regular
    // and Medium get no fallback when only the bold file loaded.
    const FaceId noto =
        w >= static_cast<int>(FontWeight::Semi_bold) && noto_bold >= 0 ? noto_bold : noto_regular;
    if (noto >= 0) chain.push_back(noto);
    library.SetChain(text, static_cast<FontWeight>(w), std::move(chain));
  }
  const FaceId icons = LoadFirstFound(library, search_paths, "MaterialIcons-Regular.ttf");
  const int icon_family = library.DefineFamily(std::string(kIconFamily));
  // One weight is enough, since Chain sends the other weights to Regular. Without the file the
  // family still exists but has no chain, so PrimaryFace gives -1.
  if (icons >= 0) library.SetChain(icon_family, FontWeight::Regular, {icons});
  return true;
}

}  // namespace velmora::engine::ui
