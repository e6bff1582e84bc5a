/*
 * Caches rasterised glyphs and packs them into fixed-size pages. Get looks up the key; on a miss
 * it rasterises, asks Place for a spot, copies the pixels in and widens the page's dirty rows,
 * which stay marked until MarkUploaded. Place tries pages in order and adds one when none has
 * room.
 */
#include "engine/ui/glyph_atlas.h"

#include <algorithm>

#include "engine/core/check.h"

namespace velmora::engine::ui {

namespace {
constexpr int kPadding = 1;  // empty pixels between glyphs so linear sampling never bleeds

// Face and size keep 16 bits each, so both must stay below 65536 to be distinct: face 1, size 24,
// glyph 5 gives 0x0001001800000005.
uint64_t Key(FaceId face, int pixel_size, uint32_t glyph) {
  return (static_cast<uint64_t>(static_cast<uint32_t>(face) & 0xFFFFu) << 48) |
         (static_cast<uint64_t>(static_cast<uint32_t>(pixel_size) & 0xFFFFu) << 32) | glyph;
}
}  // namespace

GlyphAtlas::GlyphAtlas(int page_size) : page_size_(std::max(page_size, 64)) {
  VELMORA_CHECK(page_size >= 64);
}

const AtlasGlyph& GlyphAtlas::Get(FontLibrary& fonts, FaceId face, int pixel_size, uint32_t glyph) {
  const uint64_t key = Key(face, pixel_size, glyph);
  if (auto it = glyphs_.find(key); it != glyphs_.end()) return it->second;

  AtlasGlyph placed;
  GlyphBitmap bitmap;
  if (fonts.Rasterize(face, pixel_size, glyph, bitmap) && bitmap.width > 0 && bitmap.height > 0) {
    // A glyph larger than a page is cropped to it: only absurd sizes get there.
    const int width = std::min(bitmap.width, page_size_ - 2 * kPadding);
    const int height = std::min(bitmap.height, page_size_ - 2 * kPadding);
    int page = 0;
    int x = 0;
    int y = 0;
    if (Place(width, height, page, x, y)) {
      Page& p = pages_[page];
      for (int row = 0; row < height; ++row) {
        std::copy_n(bitmap.pixels.begin() + static_cast<ptrdiff_t>(row) * bitmap.width, width,
                    p.pixels.begin() + static_cast<ptrdiff_t>(y + row) * page_size_ + x);
      }
      if (p.Dirty()) {
        p.dirty_begin = std::min(p.dirty_begin, y);
        p.dirty_end = std::max(p.dirty_end, y + height);
      } else {
        // A clean page holds 0 to 0, and taking the minimum with that would drag the range up to
        // row 0.
        p.dirty_begin = y;
        p.dirty_end = y + height;
      }
      placed = AtlasGlyph{page, x, y, width, height, bitmap.left, bitmap.top};
    }
  }
  // Blank and failed glyphs are stored too, with width 0, so they aren't rasterised again.
  // References into the map survive later inserts.
  return glyphs_.emplace(key, placed).first->second;
}

void GlyphAtlas::MarkUploaded(int index) {
  pages_[index].dirty_begin = 0;
  pages_[index].dirty_end = 0;
}

// A glyph 10 px high needs h = 11 and takes shelves 11 to 22 high; with none, a new shelf opens
// below the last.
bool GlyphAtlas::PlaceOnPage(int page, int width, int height, int& x, int& y) {
  PageShelves& packing = packing_[page];
  const int w = width + kPadding;
  const int h = height + kPadding;
  // Best fit: the lowest shelf tall enough that would not waste more than half of it.
  Shelf* best = nullptr;
  for (Shelf& shelf : packing.shelves) {
    if (shelf.height >= h && shelf.height <= 2 * h && shelf.x + w <= page_size_ &&
        (best == nullptr || shelf.height < best->height)) {
      best = &shelf;
    }
  }
  if (best == nullptr) {
    if (packing.next_y + h + kPadding > page_size_) return false;
    packing.shelves.push_back(Shelf{packing.next_y + kPadding, h, kPadding});
    packing.next_y += h;
    best = &packing.shelves.back();
  }
  x = best->x;
  y = best->y;
  best->x += w;
  return true;
}

bool GlyphAtlas::Place(int width, int height, int& page, int& x, int& y) {
  for (int i = 0; i < Page_count(); ++i) {
    if (PlaceOnPage(i, width, height, x, y)) {
      page = i;
      return true;
    }
  }
  pages_.push_back(
      Page{std::vector<uint8_t>(static_cast<size_t>(page_size_) * page_size_, 0), 0, 0});
  packing_.emplace_back();
  page = Page_count() - 1;
  // This fits on the fresh page because Get crops glyphs to leave padding on both sides.
  return PlaceOnPage(page, width, height, x, y);
}

}  // namespace velmora::engine::ui
