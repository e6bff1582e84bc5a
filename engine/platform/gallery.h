#pragma once

// Saving pictures where the user keeps photos, and showing a saved file to the user.
// An album is a sub-folder of the pictures folder. A saved picture never replaces an
// existing file: "name.png" taken gives "name (2).png", then "name (3).png", … (the
// second picture of a name is its number 2, as file managers count copies).

#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <string_view>

#include "engine/platform/image_codec.h"
#include "engine/platform/launcher.h"

namespace velmora::engine::platform {

struct PictureSaveResult {
  bool ok = false;
  std::filesystem::path path;  // the file actually written
  std::string error;
  explicit operator bool() const { return ok; }
};

// A name made safe to be one file or folder name: separators, control characters and
// characters other file systems refuse (<>:"|?*) become "_", leading and trailing spaces
// and dots are dropped, and the result is cut to `max_bytes` (at a UTF-8 character
// boundary, keeping an extension). Empty when nothing usable is left.
std::string SanitiseFileName(std::string_view name, std::size_t max_bytes = 200);

class Gallery {
 public:
  // `opener` starts the program that shows folders (the desktop's file manager).
  explicit Gallery(std::filesystem::path pictures_folder, std::string opener = "xdg-open");

  // Encodes by the extension of `file_name`: ".jpg"/".jpeg" as JPEG (quality 92), ".png"
  // as PNG; any other name gets ".png" appended. An empty album saves straight into the
  // pictures folder; an empty file name becomes "Picture". Folders are created as needed.
  PictureSaveResult SavePicture(const Image& image, std::string_view album,
                                std::string_view file_name);
  // Stores already encoded bytes under the sanitised name as given.
  PictureSaveResult SavePicture(std::span<const uint8_t> encoded, std::string_view album,
                                std::string_view file_name);

  // Shows the file to the user: on the desktop, opens its folder in the file manager.
  // False when the file does not exist or the opener cannot be started.
  bool ShareFile(const std::filesystem::path& path);

  const std::filesystem::path& Pictures_folder() const { return pictures_folder_; }
  Launcher& Opener() { return launcher_; }

 private:
  std::filesystem::path pictures_folder_;
  Launcher launcher_;
};

}  // namespace velmora::engine::platform
