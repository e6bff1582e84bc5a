#pragma once

// PNG files of read-back frames (screenshots).

#include <cstdint>
#include <span>
#include <string>

namespace velmora::engine::host {

// Writes 8-bit RGBA pixels, row 0 at the top, rows tightly packed. False with
// `error` set when the file cannot be written or the size does not match.
bool WritePngRgba(const std::string& path, int width, int height, std::span<const uint8_t> pixels,
                  std::string* error);

}  // namespace velmora::engine::host
