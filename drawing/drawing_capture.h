#pragma once

// The capture of the drawing screen as plain steps: the window's pixels as read
// back become the picture (top row first, every pixel opaque, the size of the
// window at the moment of the capture), the picture is written as the capture
// file in the data folder (JPEG at quality 75 or PNG) and then saved into the
// gallery album under its gallery name. The controller runs them at the end of
// a frame and shows the dialogs.

#include <filesystem>
#include <string>
#include <string_view>

#include "engine/platform/gallery.h"
#include "engine/platform/image_codec.h"
#include "engine/render/render_types.h"

namespace orvant::velmora::modules::drawing {

enum class ScreenshotEncoding { JPG = 0, PNG = 1 };
enum class ScreenshotAction { Share = 0, Save = 1 };

inline constexpr int kScreenshotJpegQuality = 75;

// The read-back window (rows from the top, as Renderer::ReadPixels gives them)
// as an RGBA picture with alpha forced to 255: the window's alpha is whatever
// blending left behind. Empty when the read back was.
::velmora::engine::platform::Image CapturedPicture(::velmora::engine::render::Image window);

// The capture file's name: the encoding's extension ("jpg", "png") replaces the
// name's own, or is appended when it has none.
std::string ScreenshotFileName(std::string_view file_name, ScreenshotEncoding encoding);
// The gallery's name of the capture file: each "." becomes "-<year>-."
// ("Velmora Screenshot.jpg" in 2026 gives "Velmora Screenshot-2026-.jpg").
std::string GalleryPictureName(std::string_view capture_file_name, int year);
int CurrentYear();

struct CaptureSaveResult {
  bool written = false;  // the capture file was written
  bool saved = false;    // and the gallery holds it
  std::filesystem::path capture_path;
  std::filesystem::path gallery_path;
  std::string error;
};

// Replaces the capture file in `data_folder`; on success saves its bytes into
// `album` of the gallery (never over an existing picture: the gallery picks a
// free name).
CaptureSaveResult WriteCapture(const ::velmora::engine::platform::Image& picture,
                               ScreenshotEncoding encoding,
                               const std::filesystem::path& data_folder, std::string_view file_name,
                               ::velmora::engine::platform::Gallery* gallery,
                               std::string_view album, int year);

}  // namespace orvant::velmora::modules::drawing
