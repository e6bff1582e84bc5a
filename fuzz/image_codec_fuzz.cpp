// Pictures from outside (PNG or JPEG, told apart by their first bytes) through the
// platform's decoders: a picture either decodes to the size it claims or fails.

#include <cstddef>
#include <cstdint>
#include <span>

#include "engine/platform/image_codec.h"
#include "fuzz/fuzz_input.h"

namespace platform = ::velmora::engine::platform;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const platform::ImageResult result = platform::DecodeImage(std::span(data, size));
  if (!result.ok) {
    if (result.error.empty()) velmora::fuzz::Fail("a refused picture without a reason");
    return 0;
  }
  const platform::Image& image = result.image;
  if (image.width <= 0 || image.height <= 0 ||
      image.pixels.size() != static_cast<std::size_t>(image.width) * image.height * image.channels)
    velmora::fuzz::Fail("a decoded picture of the wrong size");
  return 0;
}
