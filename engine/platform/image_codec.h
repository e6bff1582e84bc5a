#pragma once

// PNG and JPEG encoding and decoding of 8-bit RGB / RGBA images. Damaged or unsupported
// data gives a failed result with a fixed message; nothing throws, aborts or prints.

#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <vector>

#include "engine/platform/atomic_file.h"

namespace velmora::engine::platform {

// Rows from the top, left to right, `channels` bytes per pixel (3: RGB, 4: RGBA with
// straight alpha); pixels.size() == width × height × channels.
struct Image {
  int width = 0;
  int height = 0;
  int channels = 4;
  std::vector<uint8_t> pixels;

  bool Valid() const;
};

struct ImageResult {
  bool ok = false;
  Image image;
  std::string error;
  explicit operator bool() const { return ok; }
};

struct BytesResult {
  bool ok = false;
  std::vector<uint8_t> bytes;
  std::string error;
  explicit operator bool() const { return ok; }
};

// Decoders refuse images over this many pixels (a guard against hostile headers).
inline constexpr int64_t kMaxDecodedPixels = int64_t{1} << 26;

// PNG keeps alpha when the file has any (also palette transparency): 4 channels, else 3.
// Grey and palette files are expanded to RGB; 16-bit files are reduced to 8 bits.
ImageResult DecodePng(std::span<const uint8_t> bytes);
ImageResult DecodePngFile(const std::filesystem::path& path);
BytesResult EncodePng(const Image& image);
FileWriteResult EncodePngFile(const Image& image, const std::filesystem::path& path);

// JPEG decodes to 3 channels. Encoding drops alpha. `quality` 1..100 (clamped).
// A file that ends early is a failure, not a grey-filled picture.
ImageResult DecodeJpeg(std::span<const uint8_t> bytes);
ImageResult DecodeJpegFile(const std::filesystem::path& path);
BytesResult EncodeJpeg(const Image& image, int quality = 90);
FileWriteResult EncodeJpegFile(const Image& image, const std::filesystem::path& path,
                               int quality = 90);

// Either format, told apart by the first bytes.
ImageResult DecodeImage(std::span<const uint8_t> bytes);
ImageResult DecodeImageFile(const std::filesystem::path& path);

}  // namespace velmora::engine::platform
