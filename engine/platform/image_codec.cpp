/*
 * Converts PNG and JPEG bytes to tightly packed RGB or RGBA pixels and back, in memory or through
 * files. Decoders check the signature, read the header and test the dimensions before they
 * allocate pixel storage, so a tiny input cannot demand a huge buffer. File variants only add a
 * whole-file read in front or an atomic write behind the memory variants. JPEG work is split in
 * two: an outer function owns the vectors and the error record, and an inner one holds the setjmp
 * point and the libjpeg state. Failures travel as result objects whose text starts with the
 * format's name.
 */
#include "engine/platform/image_codec.h"

#include <png.h>
// jpeglib.h needs FILE and size_t declared first.
#include <jerror.h>
#include <jpeglib.h>

#include <algorithm>
#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace velmora::engine::platform {

// Encoders walk the pixels by computed offsets, so the byte count must match exactly: 2 x 3 with 4
// channels needs 24 bytes. Widening before multiplying avoids int overflow.
bool Image::Valid() const {
  return width > 0 && height > 0 && (channels == 3 || channels == 4) &&
         pixels.size() == static_cast<std::size_t>(width) * static_cast<std::size_t>(height) *
                              static_cast<std::size_t>(channels);
}

namespace {

ImageResult ImageFailure(std::string message) { return {false, {}, std::move(message)}; }
BytesResult BytesFailure(std::string message) { return {false, {}, std::move(message)}; }

// The limit on each side is tested before the product, which then stays below 2^32 and cannot
// overflow int64_t.
bool SizeAllowed(int64_t width, int64_t height) {
  return width > 0 && height > 0 && width <= 65535 && height <= 65535 &&
         width * height <= kMaxDecodedPixels;
}

// The span given to `decode` points into the local `bytes`, so a decoder must not keep it past its
// return.
ImageResult ReadThen(const std::filesystem::path& path,
                     ImageResult (*decode)(std::span<const uint8_t>)) {
  int error = 0;
  const auto bytes = ReadWholeFile(path, &error);
  if (!bytes) return ImageFailure(std::string("cannot read image file: ") + std::strerror(error));
  return decode(*bytes);
}

// A failed encode returns before the path is touched, so a file already there stays as it was.
FileWriteResult WriteEncoded(const BytesResult& encoded, const std::filesystem::path& path) {
  if (!encoded) return {false, encoded.error};
  return WriteFileAtomically(path, encoded.bytes, 0644);
}

// --- JPEG -------------------------------------------------------------------------
// libjpeg reports fatal errors through error_exit, which must not return: it jumps back
// to the setjmp of the call in progress. Only plain data lives in the frames it crosses.
struct JpegError {
  // Must stay the first member: the handlers receive a pointer to this base and cast it back to
  // JpegError.
  jpeg_error_mgr base;
  std::jmp_buf jump;
  char message[JMSG_LENGTH_MAX];
  bool ended_early;
};

// The text is formatted before the jump because the landing code destroys `info`. The value 1
// makes setjmp take its failure branch.
[[noreturn]] void JpegErrorExit(j_common_ptr info) {
  auto* error = reinterpret_cast<JpegError*>(info->err);
  (*info->err->format_message)(info, error->message);
  std::longjmp(error->jump, 1);
}

// Negative levels are warnings. libjpeg survives truncated input by faking an end marker and only
// warning, so that case is flagged for the decode loop; other warnings are just counted and
// decoding goes on.
void JpegEmitMessage(j_common_ptr info, int level) {
  if (level >= 0) return;  // trace messages
  auto* error = reinterpret_cast<JpegError*>(info->err);
  if (info->err->msg_code == JWRN_JPEG_EOF) error->ended_early = true;
  ++info->err->num_warnings;
}

// The standard handler prints to stderr; this one keeps the library silent.
void JpegOutputMessage(j_common_ptr) {}

void InstallJpegErrors(JpegError& error) {
  // Fills the whole handler table, so it has to run before the overrides below.
  jpeg_std_error(&error.base);
  error.base.error_exit = JpegErrorExit;
  error.base.emit_message = JpegEmitMessage;
  error.base.output_message = JpegOutputMessage;
  error.message[0] = '\0';
  error.ended_early = false;
}

// Holds pointers only, so the image's vector belongs to a frame that the longjmp does not cross.
struct JpegDecodeJob {
  std::span<const uint8_t> input;
  Image* output;
  const char* failure;  // fixed text when the failure is ours rather than libjpeg's
};

// Returns false with job->failure or error->message set.
bool RunJpegDecode(JpegDecodeJob* job, JpegError* error) {
  jpeg_decompress_struct info;
  // Zeroed before setjmp so that an error inside jpeg_create_decompress still finds a state that
  // can be destroyed.
  std::memset(&info, 0, sizeof info);
  info.err = &error->base;
  if (setjmp(error->jump) != 0) {
    jpeg_destroy_decompress(&info);
    return false;
  }
  jpeg_create_decompress(&info);
  // The bytes are not copied; the input must outlive the decompression.
  jpeg_mem_src(&info, job->input.data(), static_cast<unsigned long>(job->input.size()));
  if (jpeg_read_header(&info, TRUE) != JPEG_HEADER_OK) {
    job->failure = "jpeg: no image in the data";
    jpeg_destroy_decompress(&info);
    return false;
  }
  if (!SizeAllowed(info.image_width, info.image_height)) {
    job->failure = "jpeg: image is too large";
    jpeg_destroy_decompress(&info);
    return false;
  }
  // Must follow jpeg_read_header, which sets the default. Greyscale is expanded to three channels;
  // a conversion libjpeg lacks, such as CMYK to RGB, ends in JpegErrorExit.
  info.out_color_space = JCS_RGB;
  jpeg_start_decompress(&info);
  if (info.output_components != 3) {
    job->failure = "jpeg: unsupported colour layout";
    jpeg_destroy_decompress(&info);
    return false;
  }
  Image& image = *job->output;
  image.width = static_cast<int>(info.output_width);
  image.height = static_cast<int>(info.output_height);
  image.channels = 3;
  image.pixels.resize(static_cast<std::size_t>(image.width) * image.height * 3);
  const std::size_t stride = static_cast<std::size_t>(image.width) * 3;
  while (info.output_scanline < info.output_height) {
    // jpeg_read_scanlines advances `output_scanline`, so the address is computed anew each time:
    // at width 100, row 2 starts at byte 600.
    JSAMPROW row = image.pixels.data() + stride * info.output_scanline;
    jpeg_read_scanlines(&info, &row, 1);
    if (error->ended_early) break;
  }
  // Destroys without finishing, since libjpeg treats a finish before the last row as an error. The
  // partly filled image is dropped by DecodeJpeg.
  if (error->ended_early) {
    job->failure = "jpeg: data ends before the image does";
    jpeg_destroy_decompress(&info);
    return false;
  }
  jpeg_finish_decompress(&info);
  jpeg_destroy_decompress(&info);
  return true;
}

struct JpegEncodeJob {
  const Image* input;
  int quality;
  // Starts as null, which makes jpeg_mem_dest allocate the buffer.
  unsigned char* output;
  unsigned long output_size;
};

bool RunJpegEncode(JpegEncodeJob* job, JpegError* error) {
  jpeg_compress_struct info;
  std::memset(&info, 0, sizeof info);
  info.err = &error->base;
  if (setjmp(error->jump) != 0) {
    jpeg_destroy_compress(&info);
    return false;
  }
  jpeg_create_compress(&info);
  jpeg_mem_dest(&info, &job->output, &job->output_size);
  const Image& image = *job->input;
  info.image_width = static_cast<JDIMENSION>(image.width);
  info.image_height = static_cast<JDIMENSION>(image.height);
  info.input_components = image.channels;
  // The fourth byte of each RGBA pixel is skipped, as JPEG stores no alpha. jpeg_set_defaults
  // derives its settings from this field, so it is set first.
  info.in_color_space = image.channels == 4 ? JCS_EXT_RGBA : JCS_RGB;
  jpeg_set_defaults(&info);
  jpeg_set_quality(&info, job->quality, TRUE);
  jpeg_start_compress(&info, TRUE);
  const std::size_t stride = static_cast<std::size_t>(image.width) * image.channels;
  while (info.next_scanline < info.image_height) {
    // libjpeg takes non-const rows but only reads them.
    JSAMPROW row = const_cast<uint8_t*>(image.pixels.data()) + stride * info.next_scanline;
    jpeg_write_scanlines(&info, &row, 1);
  }
  // Writes out the last bytes and stores the final buffer address and length in the job, so the
  // caller reads them only after success.
  jpeg_finish_compress(&info);
  jpeg_destroy_compress(&info);
  return true;
}

}  // namespace

// --- PNG --------------------------------------------------------------------------
// The simplified libpng interface keeps its setjmp handling inside libpng and reports
// through png_image::message.

ImageResult DecodePng(std::span<const uint8_t> bytes) {
  if (bytes.size() < 8 || png_sig_cmp(bytes.data(), 0, 8) != 0) {
    return ImageFailure("png: not a PNG file");
  }
  png_image png;
  std::memset(&png, 0, sizeof png);
  png.version = PNG_IMAGE_VERSION;
  if (png_image_begin_read_from_memory(&png, bytes.data(), bytes.size()) == 0) {
    std::string message = std::string("png: ") + png.message;
    png_image_free(&png);
    return ImageFailure(message);
  }
  if (!SizeAllowed(png.width, png.height)) {
    png_image_free(&png);
    return ImageFailure("png: image is too large");
  }
  // At this point `format` describes the file. Overwriting it requests 8-bit output, so palette,
  // grey and 16-bit images are converted too.
  const bool alpha = (png.format & PNG_FORMAT_FLAG_ALPHA) != 0;
  png.format = alpha ? PNG_FORMAT_RGBA : PNG_FORMAT_RGB;
  ImageResult result;
  result.image.width = static_cast<int>(png.width);
  result.image.height = static_cast<int>(png.height);
  result.image.channels = alpha ? 4 : 3;
  // The macro depends on the format just chosen: 10 x 4 in RGBA gives 160 bytes.
  result.image.pixels.resize(PNG_IMAGE_SIZE(png));
  // Stride 0 means packed rows from the top. No background colour is needed because alpha is
  // dropped only when the file has none.
  if (png_image_finish_read(&png, nullptr, result.image.pixels.data(), 0, nullptr) == 0) {
    std::string message = std::string("png: ") + png.message;
    png_image_free(&png);
    return ImageFailure(message);
  }
  png_image_free(&png);
  result.ok = true;
  return result;
}

ImageResult DecodePngFile(const std::filesystem::path& path) { return ReadThen(path, DecodePng); }

BytesResult EncodePng(const Image& image) {
  if (!image.Valid()) return BytesFailure("png: image has no pixels or a wrong pixel count");
  png_image png;
  std::memset(&png, 0, sizeof png);
  png.version = PNG_IMAGE_VERSION;
  png.width = static_cast<png_uint_32>(image.width);
  png.height = static_cast<png_uint_32>(image.height);
  png.format = image.channels == 4 ? PNG_FORMAT_RGBA : PNG_FORMAT_RGB;
  png_alloc_size_t size = 0;
  // With a null buffer this pass only measures the encoded size; the second one writes.
  if (png_image_write_to_memory(&png, nullptr, &size, 0, image.pixels.data(), 0, nullptr) == 0) {
    std::string message = std::string("png: ") + png.message;
    png_image_free(&png);
    return BytesFailure(message);
  }
  BytesResult result;
  result.bytes.resize(size);
  if (png_image_write_to_memory(&png, result.bytes.data(), &size, 0, image.pixels.data(), 0,
                                nullptr) == 0) {
    std::string message = std::string("png: ") + png.message;
    png_image_free(&png);
    return BytesFailure(message);
  }
  png_image_free(&png);
  // The second call replaced `size` with the bytes it really wrote.
  result.bytes.resize(size);
  result.ok = true;
  return result;
}

FileWriteResult EncodePngFile(const Image& image, const std::filesystem::path& path) {
  return WriteEncoded(EncodePng(image), path);
}

ImageResult DecodeJpeg(std::span<const uint8_t> bytes) {
  if (bytes.size() < 3 || bytes[0] != 0xFF || bytes[1] != 0xD8 || bytes[2] != 0xFF) {
    return ImageFailure("jpeg: not a JPEG file");
  }
  ImageResult result;
  JpegError error;
  InstallJpegErrors(error);
  JpegDecodeJob job{bytes, &result.image, nullptr};
  if (!RunJpegDecode(&job, &error)) {
    // A fixed text from the job wins; otherwise the failure came through JpegErrorExit, which
    // filled `message`.
    return ImageFailure(job.failure != nullptr ? job.failure
                                               : std::string("jpeg: ") + error.message);
  }
  result.ok = true;
  return result;
}

ImageResult DecodeJpegFile(const std::filesystem::path& path) { return ReadThen(path, DecodeJpeg); }

BytesResult EncodeJpeg(const Image& image, int quality) {
  if (!image.Valid()) return BytesFailure("jpeg: image has no pixels or a wrong pixel count");
  JpegError error;
  InstallJpegErrors(error);
  // Out-of-range qualities are pulled in rather than refused: 0 becomes 1 and 150 becomes 100.
  JpegEncodeJob job{&image, std::clamp(quality, 1, 100), nullptr, 0};
  const bool ok = RunJpegEncode(&job, &error);
  BytesResult result;
  if (ok) {
    result.bytes.assign(job.output, job.output + job.output_size);
    result.ok = true;
  } else {
    result.error = std::string("jpeg: ") + error.message;
  }
  std::free(job.output);  // allocated by jpeg_mem_dest, also on failure
  return result;
}

FileWriteResult EncodeJpegFile(const Image& image, const std::filesystem::path& path, int quality) {
  return WriteEncoded(EncodeJpeg(image, quality), path);
}

ImageResult DecodeImage(std::span<const uint8_t> bytes) {
  if (bytes.size() >= 8 && png_sig_cmp(bytes.data(), 0, 8) == 0) return DecodePng(bytes);
  // Two bytes are enough to choose JPEG, while DecodeJpeg also checks the third: FF D8 00
  // therefore fails as "jpeg: not a JPEG file".
  if (bytes.size() >= 3 && bytes[0] == 0xFF && bytes[1] == 0xD8) return DecodeJpeg(bytes);
  return ImageFailure("image: neither PNG nor JPEG data");
}

// The format is picked from the content; the file extension plays no part.
ImageResult DecodeImageFile(const std::filesystem::path& path) {
  return ReadThen(path, DecodeImage);
}

}  // namespace velmora::engine::platform
