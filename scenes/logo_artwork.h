#pragma once

// The two marks of the introduction, drawn here from vector shapes: the company
// mark (an orbit ring broken by a moon) and the application mark (a skater's
// spiral take-off trace on a rounded tile). Rasterised on the CPU with analytic
// anti-aliasing into straight-alpha RGBA pixels, top row first.

#include <cstdint>
#include <vector>

namespace orvant::velmora::scenes {

struct LogoPicture {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> pixels;  // RGBA8, width × height × 4
};

// Square pictures of `size` pixels (at least 16).
LogoPicture DrawCompanyMark(int size);
LogoPicture DrawApplicationMark(int size);

}  // namespace orvant::velmora::scenes
