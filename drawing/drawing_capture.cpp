/*
 * Takes the pixels of the window to a capture file and on to a picture in the gallery. Saving runs
 * in stages (name, encode, write, gallery), and the first failing stage ends it with its error, so
 * the flags in the result tell how far it came.
 */
#include "drawing/drawing_capture.h"

#include <chrono>
#include <system_error>
#include <utility>

#include "engine/platform/atomic_file.h"

namespace orvant::velmora::modules::drawing {

namespace platform = ::velmora::engine::platform;

platform::Image CapturedPicture(::velmora::engine::render::Image window) {
  platform::Image picture;
  if (window.Empty()) return picture;
  picture.width = window.width;
  picture.height = window.height;
  picture.channels = 4;
  picture.pixels = std::move(window.pixels);
  // Alpha is the fourth byte of each pixel: a picture of two pixels has 8 bytes, and those at 3
  // and 7 become 255.
  for (std::size_t i = 3; i < picture.pixels.size(); i += 4) picture.pixels[i] = 255;
  return picture;
}

std::string ScreenshotFileName(std::string_view file_name, ScreenshotEncoding encoding) {
  const std::string_view extension = encoding == ScreenshotEncoding::PNG ? "png" : "jpg";
  std::string name(file_name);
  const std::size_t dot = name.rfind('.');
  // A dot in first place does not start an extension: ".shot" becomes ".shot.png", while
  // "a.b.jpeg" as JPG becomes "a.b.jpg".
  if (dot != std::string::npos && dot > 0) name.erase(dot);
  return name + "." + std::string(extension);
}

std::string GalleryPictureName(std::string_view capture_file_name, int year) {
  std::string name;
  for (char c : capture_file_name) {
    if (c == '.') {
      name += "-" + std::to_string(year) + "-.";
    } else {
      name += c;
    }
  }
  return name;
}

int CurrentYear() {
  // The system clock counts in UTC, so around New Year this can differ from the local year.
  const auto today = std::chrono::floor<std::chrono::days>(std::chrono::system_clock::now());
  return static_cast<int>(std::chrono::year_month_day(today).year());
}

CaptureSaveResult WriteCapture(const platform::Image& picture, ScreenshotEncoding encoding,
                               const std::filesystem::path& data_folder, std::string_view file_name,
                               platform::Gallery* gallery, std::string_view album, int year) {
  CaptureSaveResult result;
  if (!picture.Valid()) {
    result.error = "the screen could not be read back";
    return result;
  }
  const std::string name = ScreenshotFileName(file_name, encoding);
  result.capture_path = data_folder / name;
  std::error_code ignored;
  std::filesystem::create_directories(data_folder, ignored);
  // Encoding comes before the old file is removed, so a picture that cannot be encoded leaves the
  // previous capture in place.
  const platform::BytesResult encoded = encoding == ScreenshotEncoding::PNG
                                            ? platform::EncodePng(picture)
                                            : platform::EncodeJpeg(picture, kScreenshotJpegQuality);
  if (!encoded.ok) {
    result.error = encoded.error;
    return result;
  }
  std::filesystem::remove(result.capture_path, ignored);
  const platform::FileWriteResult written =
      platform::WriteFileAtomically(result.capture_path, encoded.bytes, 0644);
  if (!written.ok) {
    result.error = written.error;
    return result;
  }
  result.written = true;
  // Without a gallery the capture file still counts as written; callers have to look at both flags
  // and not at the error alone.
  if (gallery == nullptr) {
    result.error = "no gallery";
    return result;
  }
  const platform::PictureSaveResult saved =
      gallery->SavePicture(encoded.bytes, album, GalleryPictureName(name, year));
  if (!saved.ok) {
    result.error = saved.error;
    return result;
  }
  result.saved = true;
  result.gallery_path = saved.path;
  return result;
}

}  // namespace orvant::velmora::modules::drawing
