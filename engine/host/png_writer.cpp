/*
 * Encodes a tightly packed RGBA buffer to a PNG file through libpng, in one call that opens,
 * writes and closes. Failures return false through the fail helper, once the encoder and file
 * opened so far are released.
 */
#include "engine/host/png_writer.h"

#include <png.h>

#include <cstdio>
#include <vector>

namespace velmora::engine::host {

bool WritePngRgba(const std::string& path, int width, int height, std::span<const uint8_t> pixels,
                  std::string* error) {
  auto fail = [&](std::string message) {
    if (error != nullptr) *error = std::move(message);
    return false;
  };
  // A 2x3 picture needs exactly 24 bytes. Widening to size_t before multiplying keeps large sizes
  // from overflowing int.
  if (width <= 0 || height <= 0 ||
      pixels.size() != static_cast<size_t>(width) * static_cast<size_t>(height) * 4u) {
    return fail("screenshot has no pixels or a size that does not match its pixels");
  }
  FILE* file = std::fopen(path.c_str(), "wb");
  if (file == nullptr) return fail("cannot open '" + path + "' for writing");

  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png != nullptr ? png_create_info_struct(png) : nullptr;
  if (png == nullptr || info == nullptr) {
    // Also handles a half-made encoder: libpng accepts a null png or info here.
    png_destroy_write_struct(&png, &info);
    std::fclose(file);
    return fail("cannot start a PNG encoder");
  }
  std::vector<png_bytep> rows(static_cast<size_t>(height));
  for (int y = 0; y < height; ++y) {
    // Rows point into the caller's pixels without copying; with width 2, row 1 starts at byte 8.
    // The row type is not const, but writing only reads them.
    rows[static_cast<size_t>(y)] =
        const_cast<png_bytep>(pixels.data() + static_cast<size_t>(y) * static_cast<size_t>(width) * 4u);
  }
  // libpng reports failures by longjmp; nothing with a destructor is created past this point.
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    std::fclose(file);
    return fail("cannot write PNG '" + path + "'");
  }
  png_init_io(png, file);
  png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 8,
               PNG_COLOR_TYPE_RGBA, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
               PNG_FILTER_TYPE_DEFAULT);
  png_set_compression_level(png, 3);  // screenshots are written at quit; keep it quick
  png_write_info(png, info);
  png_write_image(png, rows.data());
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  // fclose flushes buffered data, so a full disk may show up only here.
  if (std::fclose(file) != 0) return fail("cannot finish writing '" + path + "'");
  return true;
}

}  // namespace velmora::engine::host
