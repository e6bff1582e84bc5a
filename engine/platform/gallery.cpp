/*
 * Turns pictures into files under the pictures folder and opens the folder of a saved file for the
 * user. The image overload of SavePicture picks the encoding from the cleaned name and passes the
 * encoded bytes to the other overload, which creates the album folder, claims a free name and
 * writes. Both clean names with SanitiseFileName, so album and file name each stay a single path
 * component. A failure comes back as text in the result.
 */
#include "engine/platform/gallery.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "engine/platform/atomic_file.h"
#include "engine/platform/folders.h"

namespace velmora::engine::platform {

namespace fs = std::filesystem;

namespace {

// Bounds the search for a free name: after "name (9999).png" the save fails.
constexpr int kMaxNumberedCopies = 9999;

// Takes an unsigned char so that UTF-8 bytes from 0x80 up do not turn negative and count as
// control characters.
bool Refused(unsigned char c) {
  return c < 0x20 || c == 0x7f || c == '/' || c == '\\' || c == '<' || c == '>' || c == ':' ||
         c == '"' || c == '|' || c == '?' || c == '*';
}

bool IsTrimmed(char c) { return c == ' ' || c == '.'; }

// Cuts `text` to at most `max_bytes` without splitting a UTF-8 sequence.
std::string CutUtf8(std::string_view text, std::size_t max_bytes) {
  if (text.size() <= max_bytes) return std::string(text);
  // text[end] is the first byte dropped; while it is a continuation byte the cut moves back. "aé"
  // (61 C3 A9) cut to 2 bytes steps from A9 to C3 and gives "a".
  std::size_t end = max_bytes;
  while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) --end;
  return std::string(text.substr(0, end));
}

// "name.png" → {"name", ".png"}; a name without a dot has no extension.
std::pair<std::string, std::string> SplitExtension(const std::string& name) {
  const std::size_t dot = name.rfind('.');
  if (dot == std::string::npos || dot == 0) return {name, ""};
  return {name.substr(0, dot), name.substr(dot)};
}

std::string Lower(std::string text) {
  // The cast matters: std::tolower is undefined for negative char values.
  for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

}  // namespace

std::string SanitiseFileName(std::string_view name, std::size_t max_bytes) {
  std::string clean;
  clean.reserve(name.size());
  for (const char ch : name) clean += Refused(static_cast<unsigned char>(ch)) ? '_' : ch;
  std::size_t start = 0;
  while (start < clean.size() && IsTrimmed(clean[start])) ++start;
  std::size_t end = clean.size();
  while (end > start && IsTrimmed(clean[end - 1])) --end;
  clean = clean.substr(start, end - start);
  if (clean.size() <= max_bytes) return clean;
  auto [stem, extension] = SplitExtension(clean);
  // With the default 200, a tail of 100 bytes or more after the last dot is treated as part of the
  // name.
  if (extension.size() >= max_bytes / 2) extension.clear();  // not a real extension
  // A 250-byte name ending in ".jpeg" keeps 195 bytes of stem plus 5 of extension, 200 in all.
  std::string cut = CutUtf8(extension.empty() ? clean : stem, max_bytes - extension.size());
  while (!cut.empty() && IsTrimmed(cut.back())) cut.pop_back();
  return cut + extension;
}

Gallery::Gallery(fs::path pictures_folder, std::string opener)
    : pictures_folder_(std::move(pictures_folder)), launcher_(std::move(opener)) {}

PictureSaveResult Gallery::SavePicture(const Image& image, std::string_view album,
                                       std::string_view file_name) {
  std::string name = SanitiseFileName(file_name);
  if (name.empty()) name = "Picture";
  const std::string extension = Lower(SplitExtension(name).second);
  BytesResult encoded;
  if (extension == ".jpg" || extension == ".jpeg") {
    encoded = EncodeJpeg(image, 92);
  } else {
    // "photo.bmp" becomes "photo.bmp.png". Cutting to 196 leaves room for the 4 bytes of ".png",
    // so the second cleaning does not cut the name again.
    if (extension != ".png") name = SanitiseFileName(name, 196) + ".png";
    encoded = EncodePng(image);
  }
  if (!encoded) return {false, {}, encoded.error};
  return SavePicture(encoded.bytes, album, name);
}

PictureSaveResult Gallery::SavePicture(std::span<const uint8_t> encoded, std::string_view album,
                                       std::string_view file_name) {
  std::string name = SanitiseFileName(file_name);
  if (name.empty()) name = "Picture";
  fs::path folder = pictures_folder_;
  const std::string album_name = SanitiseFileName(album);
  if (!album_name.empty()) folder /= album_name;
  if (!CreateFolders(folder, 0777)) return {false, {}, "cannot create the picture folder"};

  const auto [stem, extension] = SplitExtension(name);
  // The plain name first, then "name (2).png", "name (3).png", …
  for (int copy = 1; copy <= kMaxNumberedCopies; ++copy) {
    const fs::path candidate =
        folder / (copy == 1 ? name : stem + " (" + std::to_string(copy) + ")" + extension);
    // O_EXCL makes taking the name and creating the file one step: a file that appears
    // meanwhile, from us or anyone, is never overwritten.
    const int fd = ::open(candidate.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd < 0) {
      // Only a taken name is worth another number; other errors end the save.
      if (errno == EEXIST) continue;
      return {false, {}, std::string("cannot create the picture file: ") + std::strerror(errno)};
    }
    bool written = WriteAllToDescriptor(fd, encoded) && ::fsync(fd) == 0;
    // Kept now, because close and unlink may overwrite errno.
    int error = written ? 0 : errno;
    if (::close(fd) != 0 && written) {
      written = false;
      error = errno;
    }
    if (!written) {
      ::unlink(candidate.c_str());
      return {false, {}, std::string("cannot write the picture file: ") + std::strerror(error)};
    }
    return {true, candidate, {}};
  }
  return {false, {}, "too many pictures with this name"};
}

bool Gallery::ShareFile(const fs::path& path) {
  std::error_code error;
  if (!fs::is_regular_file(path, error)) return false;
  // Made absolute first, since a bare "a.png" has an empty parent path.
  const fs::path folder = fs::absolute(path, error).parent_path();
  if (error) return false;
  return launcher_.Launch(folder.string());
}

}  // namespace velmora::engine::platform
