#pragma once

// Glyph coverage cache: 8-bit pages (R8 textures on the GPU) filled by shelf
// packing, keyed by face, pixel size and glyph. A full page opens a new page, so
// the atlas never re-packs and a glyph's place never moves once handed out.
// The atlas is CPU-side; whoever owns the textures uploads each page's dirty rows.

#include <cstdint>
#include <unordered_map>
#include <vector>

#include "engine/ui/font_library.h"

namespace velmora::engine::ui {

// A glyph's place in the atlas. x, y, width, height in page pixels (row 0 at the
// top); `left`/`top` as in GlyphBitmap. A blank glyph (space) has width 0.
struct AtlasGlyph {
  int page = 0;
  int x = 0;
  int y = 0;
  int width = 0;
  int height = 0;
  int left = 0;
  int top = 0;
};

class GlyphAtlas {
 public:
  struct Page {
    std::vector<uint8_t> pixels;  // page_size * page_size, row 0 at the top
    // Rows [dirty_begin, dirty_end) changed since the last MarkUploaded.
    int dirty_begin = 0;
    int dirty_end = 0;
    bool Dirty() const { return dirty_end > dirty_begin; }
  };

  explicit GlyphAtlas(int page_size = 1024);

  // The glyph's place, rasterising and packing it on first use.
  const AtlasGlyph& Get(FontLibrary& fonts, FaceId face, int pixel_size, uint32_t glyph);

  int Page_size() const { return page_size_; }
  int Page_count() const { return static_cast<int>(pages_.size()); }
  const Page& GetPage(int index) const { return pages_[index]; }
  void MarkUploaded(int index);
  size_t Glyph_count() const { return glyphs_.size(); }

 private:
  struct Shelf {
    int y = 0;
    int height = 0;
    int x = 0;  // next free column
  };
  struct PageShelves {
    std::vector<Shelf> shelves;
    int next_y = 0;
  };
  bool Place(int width, int height, int& page, int& x, int& y);
  bool PlaceOnPage(int page, int width, int height, int& x, int& y);

  int page_size_;
  std::vector<Page> pages_;
  std::vector<PageShelves> packing_;
  std::unordered_map<uint64_t, AtlasGlyph> glyphs_;
};

}  // namespace velmora::engine::ui
