#pragma once

// Writes 8-bit RGB pictures as PNG files.

#include <cstdint>
#include <string>
#include <vector>

namespace velmora::studio {

// False (and no file, or a partial one removed) when the file cannot be written.
bool WritePng(const std::string& path, int width, int height, const std::vector<uint8_t>& rgb);

}  // namespace velmora::studio
