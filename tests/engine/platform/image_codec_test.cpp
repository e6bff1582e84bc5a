/*
 * Exercises the PNG and JPEG encoders and decoders against images generated in memory. Pattern
 * builds an image whose pixels reveal swapped rows, channels or alpha; it goes through an encoder,
 * the bytes or file go through a decoder, and the result is compared with the source. PNG must
 * match byte for byte, while JPEG only has to stay under a mean error measured by
 * MeanAbsoluteRgbError. The remaining tests feed damaged bytes, malformed images and bad paths,
 * and expect a false result instead of a decoded picture.
 */
#include "engine/platform/image_codec.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "tests/engine/platform/test_folder.h"

namespace velmora::engine::platform {
namespace {

using testing::TestFolder;

// Gradients plus (optionally) a sharp blue checker, so row order, channel order and alpha
// all show. JPEG tests leave the checker out: chroma subsampling smears such edges.
Image Pattern(int width, int height, int channels, bool checker = true) {
  Image image{width, height, channels, {}};
  // The cast comes first so that the whole product is computed as size_t and not as int.
  image.pixels.resize(static_cast<std::size_t>(width) * height * channels);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      uint8_t* p = &image.pixels[(static_cast<std::size_t>(y) * width + x) * channels];
      // Scales the column to 0..255, so width and height must each be at least 2 or the division
      // is by zero. With width 37, x = 18 gives 127 and x = 36 gives 255.
      p[0] = static_cast<uint8_t>(x * 255 / (width - 1));
      p[1] = static_cast<uint8_t>(y * 255 / (height - 1));
      // Squares of 8 by 8 pixels: x = 8, y = 0 gives an odd sum and 200, while x = 8, y = 8 gives
      // 2 and so 30.
      p[2] = !checker ? 100 : ((x / 8 + y / 8) % 2) ? 200 : 30;
      if (channels == 4) p[3] = static_cast<uint8_t>(255 - (x + y) % 256);
    }
  }
  return image;
}

// Each image is stepped by its own channel count, so an RGBA source can be compared with an RGB
// result; alpha is ignored. The size comes from a alone, so b must have the same dimensions.
double MeanAbsoluteRgbError(const Image& a, const Image& b) {
  double sum = 0;
  const std::size_t count = static_cast<std::size_t>(a.width) * a.height;
  for (std::size_t i = 0; i < count; ++i) {
    for (int c = 0; c < 3; ++c) {
      sum += std::abs(int{a.pixels[i * a.channels + c]} - int{b.pixels[i * b.channels + c]});
    }
  }
  return sum / static_cast<double>(count * 3);
}

TEST(ImageCodec, PngRoundTripIsExact) {
  for (int channels : {3, 4}) {
    const Image original = Pattern(37, 20, channels);  // odd width: no row padding assumed
    const auto encoded = EncodePng(original);
    ASSERT_TRUE(encoded) << encoded.error;
    // ASSERT rather than EXPECT, because the pixel checks below make no sense on a failed result.
    const auto decoded = DecodePng(encoded.bytes);
    ASSERT_TRUE(decoded) << decoded.error;
    EXPECT_EQ(decoded.image.width, 37);
    EXPECT_EQ(decoded.image.height, 20);
    EXPECT_EQ(decoded.image.channels, channels);
    EXPECT_EQ(decoded.image.pixels, original.pixels) << channels << " channels";
  }
}

TEST(ImageCodec, JpegRoundTripIsClose) {
  const Image rgb = Pattern(64, 48, 3, false);
  const auto encoded = EncodeJpeg(rgb, 95);
  ASSERT_TRUE(encoded) << encoded.error;
  const auto decoded = DecodeJpeg(encoded.bytes);
  ASSERT_TRUE(decoded) << decoded.error;
  EXPECT_EQ(decoded.image.width, 64);
  EXPECT_EQ(decoded.image.height, 48);
  EXPECT_EQ(decoded.image.channels, 3);
  // Mean difference per colour value on the 0..255 scale. JPEG is lossy even at quality 95, so
  // equality cannot be asked for.
  EXPECT_LT(MeanAbsoluteRgbError(rgb, decoded.image), 2.0);

  // Alpha is dropped, colour kept; lower quality gives a smaller file.
  const Image rgba = Pattern(64, 48, 4, false);
  const auto from_rgba = DecodeJpeg(EncodeJpeg(rgba, 95).bytes);
  ASSERT_TRUE(from_rgba) << from_rgba.error;
  EXPECT_EQ(from_rgba.image.channels, 3);
  // Alpha runs from 255 down to 145 in this image, so blending it into the colours instead of
  // dropping it would push the error well past the limit.
  EXPECT_LT(MeanAbsoluteRgbError(rgba, from_rgba.image), 2.0);
  EXPECT_LT(EncodeJpeg(rgb, 10).bytes.size(), encoded.bytes.size());
}

TEST(ImageCodec, DamagedDataFailsWithMessage) {
  const auto png = EncodePng(Pattern(40, 40, 4)).bytes;
  const auto jpeg = EncodeJpeg(Pattern(40, 40, 3), 90).bytes;
  ASSERT_FALSE(png.empty());
  ASSERT_FALSE(jpeg.empty());
  // The length must not exceed bytes.size(), since the end iterator is computed without a check.
  const auto cut = [](const std::vector<uint8_t>& bytes, std::size_t length) {
    return std::vector<uint8_t>(bytes.begin(), bytes.begin() + static_cast<long>(length));
  };
  struct Case {
    const char* name;
    std::vector<uint8_t> bytes;
  };
  // A PNG starts with an 8-byte signature, and the IHDR chunk adds 25 bytes, which makes 33. The
  // closing IEND chunk takes 12 bytes, so cutting 14 also removes two of the four checksum bytes
  // before it.
  std::vector<Case> cases = {
      {"empty", {}},
      {"garbage", {'h', 'e', 'l', 'l', 'o', ' ', 'w', 'o', 'r', 'l', 'd', '!'}},
      {"png signature only", cut(png, 8)},
      {"png header only", cut(png, 33)},
      {"png cut in half", cut(png, png.size() / 2)},
      // Losing only the closing IEND chunk leaves every pixel intact and is accepted.
      {"png cut inside the image data checksum", cut(png, png.size() - 14)},
      {"jpeg start marker only", cut(jpeg, 3)},
      {"jpeg header only", cut(jpeg, 200)},
      {"jpeg cut in half", cut(jpeg, jpeg.size() / 2)},
      {"jpeg without end marker", cut(jpeg, jpeg.size() - 2)},
  };
  // A flipped byte inside the compressed PNG data breaks its checksum.
  std::vector<uint8_t> flipped = png;
  // XOR with a nonzero mask changes the byte whatever its value was.
  flipped[png.size() / 2] ^= 0x55;
  cases.push_back({"png with a flipped byte", flipped});

  for (const auto& c : cases) {
    const auto result = DecodeImage(c.bytes);
    EXPECT_FALSE(result) << c.name;
    EXPECT_FALSE(result.error.empty()) << c.name;
  }
  EXPECT_FALSE(DecodePng(jpeg));  // each decoder refuses the other format
  EXPECT_FALSE(DecodeJpeg(png));
}

TEST(ImageCodec, InvalidImagesAreNotEncoded) {
  Image wrong_size = Pattern(8, 8, 4);
  // One byte short: 255 instead of 8 * 8 * 4 = 256.
  wrong_size.pixels.pop_back();
  Image wrong_channels = Pattern(8, 8, 4);
  wrong_channels.channels = 2;
  for (const Image& image : {wrong_size, wrong_channels, Image{}}) {
    EXPECT_FALSE(EncodePng(image));
    EXPECT_FALSE(EncodeJpeg(image));
  }
}

TEST(ImageCodec, FilesRoundTripAndTruncatedFileFails) {
  TestFolder folder;
  const Image original = Pattern(16, 16, 4);
  ASSERT_TRUE(EncodePngFile(original, folder / "picture.png"));
  ASSERT_TRUE(EncodeJpegFile(original, folder / "picture.jpg", 90));
  const auto png = DecodeImageFile(folder / "picture.png");
  ASSERT_TRUE(png) << png.error;
  EXPECT_EQ(png.image.pixels, original.pixels);
  const auto jpeg = DecodeImageFile(folder / "picture.jpg");
  ASSERT_TRUE(jpeg) << jpeg.error;
  EXPECT_EQ(jpeg.image.channels, 3);

  // Shortens the file that decoded correctly above, so the failure can only come from the lost
  // half.
  std::filesystem::resize_file(folder / "picture.png",
                               std::filesystem::file_size(folder / "picture.png") / 2);
  EXPECT_FALSE(DecodePngFile(folder / "picture.png"));
  const auto missing = DecodePngFile(folder / "missing.png");
  EXPECT_FALSE(missing);
  EXPECT_NE(missing.error.find("cannot read"), std::string::npos) << missing.error;
  // The parent folders do not exist, and the encoder is expected to report that instead of
  // creating them.
  EXPECT_FALSE(EncodePngFile(original, folder / "no/such/folder.png"));
}

}  // namespace
}  // namespace velmora::engine::platform
