/*
 * Decides where the program's data, configuration, pictures and temporary files go, and creates
 * those folders on request. The constructor only computes paths, either all below one given root
 * or from the environment and the user's home; nothing is created until Ensure is called. Ensure
 * also records that the temporary folder exists, and that flag decides whether the destructor
 * deletes it. Moving a Folders hands the flag over, so one object at a time is responsible for the
 * deletion. PathInside and CreateFolders work on any folder and keep no state.
 */
#include "engine/platform/folders.h"

#include <pwd.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <utility>

#include "engine/platform/atomic_file.h"
#include "engine/platform/crypto.h"

namespace velmora::engine::platform {

namespace fs = std::filesystem;

EnvironmentLookup ProcessEnvironment() {
  // The value is copied at once, because the pointer from getenv may not survive a later change of
  // the environment.
  return [](const char* name) -> std::optional<std::string> {
    const char* value = std::getenv(name);
    if (value == nullptr) return std::nullopt;
    return std::string(value);
  };
}

namespace {

constexpr std::string_view kAppFolder = "velmora";

// XDG variables count only when they hold an absolute path.
std::optional<fs::path> AbsoluteVariable(const EnvironmentLookup& environment, const char* name) {
  const auto value = environment(name);
  if (!value || value->empty() || (*value)[0] != '/') return std::nullopt;
  return fs::path(*value);
}

// Tries HOME, then the user database, then falls back to /tmp, so the result is always an absolute
// path.
fs::path HomeFolder(const EnvironmentLookup& environment) {
  if (auto home = AbsoluteVariable(environment, "HOME")) return *home;
  // The strings in entry point into this buffer, so it must live until pw_dir has been copied into
  // a path.
  std::string buffer(16384, '\0');
  passwd entry{};
  passwd* result = nullptr;
  if (getpwuid_r(getuid(), &entry, buffer.data(), buffer.size(), &result) == 0 &&
      result != nullptr && result->pw_dir != nullptr && result->pw_dir[0] == '/') {
    return fs::path(result->pw_dir);
  }
  return fs::path("/tmp");
}

std::string TemporaryName() {
  std::array<uint8_t, 4> random{};
  RandomBytes(random);
  // Four random bytes add 8 hex digits, as in velmora-1234-0a1b2c3d, so a reused pid is unlikely
  // to meet an old folder's name.
  return "velmora-" + std::to_string(getpid()) + "-" + HexLower(random);
}

// The kind is used directly as a slot of folders_; the move operations copy slots 0 to 3.
int Index(FolderKind kind) { return static_cast<int>(kind); }

}  // namespace

std::optional<fs::path> PicturesFolderFromUserDirs(std::string_view text, const fs::path& home) {
  constexpr std::string_view kKey = "XDG_PICTURES_DIR=";
  std::optional<fs::path> found;
  std::size_t pos = 0;
  // Without a final newline, end is the text's size and pos moves one past it, which ends the
  // loop. With one, a last empty line is looked at and skipped.
  while (pos <= text.size()) {
    std::size_t end = text.find('\n', pos);
    if (end == std::string_view::npos) end = text.size();
    std::string_view line = text.substr(pos, end - pos);
    pos = end + 1;
    while (!line.empty() && (line.front() == ' ' || line.front() == '\t')) line.remove_prefix(1);
    while (!line.empty() && (line.back() == ' ' || line.back() == '\t' || line.back() == '\r')) {
      line.remove_suffix(1);
    }
    if (!line.starts_with(kKey)) continue;
    std::string_view value = line.substr(kKey.size());
    // A malformed assignment also cancels a good one above it, because the last assignment decides
    // even when it is unusable.
    if (value.size() < 2 || value.front() != '"' || value.back() != '"') {
      found.reset();
      continue;
    }
    value = value.substr(1, value.size() - 2);
    fs::path candidate;
    if (value == "$HOME" || value == "$HOME/") {
      found.reset();  // set to the home folder: the user disabled it
      continue;
    }
    if (value.starts_with("$HOME/")) {
      // With home /home/me, "$HOME/Images" becomes /home/me/Images; 6 is the length of "$HOME/".
      candidate = home / std::string(value.substr(6));
    } else if (value.starts_with("/")) {
      candidate = fs::path(std::string(value));
    } else {
      // Neither below $HOME nor absolute, so there is no folder it could be resolved against.
      found.reset();
      continue;
    }
    found = candidate.lexically_normal();  // the last assignment wins, as in a shell
  }
  return found;
}

Folders::Folders(const fs::path& data_dir, const EnvironmentLookup& environment) {
  if (!data_dir.empty()) {
    // Made absolute now, so a later change of the working folder does not move the files. The
    // environment is not consulted on this path.
    const fs::path root = fs::absolute(data_dir).lexically_normal();
    folders_[Index(FolderKind::Data)] = root / "data";
    folders_[Index(FolderKind::Config)] = root / "config";
    folders_[Index(FolderKind::Pictures)] = root / "pictures";
    folders_[Index(FolderKind::Temporary)] = root / "tmp" / TemporaryName();
    return;
  }
  const fs::path home = HomeFolder(environment);
  const fs::path data_home =
      AbsoluteVariable(environment, "XDG_DATA_HOME").value_or(home / ".local" / "share");
  const fs::path config_home =
      AbsoluteVariable(environment, "XDG_CONFIG_HOME").value_or(home / ".config");
  folders_[Index(FolderKind::Data)] = data_home / kAppFolder;
  folders_[Index(FolderKind::Config)] = config_home / kAppFolder;

  // Stays in force when the file cannot be read, has no usable entry or disables the folder.
  fs::path pictures = home / "Pictures";
  // The file lies directly in the configuration home, beside the program's own folder and not in
  // it.
  if (const auto text = ReadWholeFile(config_home / "user-dirs.dirs")) {
    const std::string_view view(reinterpret_cast<const char*>(text->data()), text->size());
    if (auto from_file = PicturesFolderFromUserDirs(view, home)) pictures = *from_file;
  }
  folders_[Index(FolderKind::Pictures)] = pictures;

  const fs::path temporary_root = AbsoluteVariable(environment, "TMPDIR").value_or("/tmp");
  folders_[Index(FolderKind::Temporary)] = temporary_root / TemporaryName();
}

Folders::~Folders() {
  // A folder that Ensure never made is not touched.
  if (!created_temporary_) return;
  // The error_code overload is used because a destructor must not throw over a failed deletion.
  std::error_code ignored;
  fs::remove_all(folders_[Index(FolderKind::Temporary)], ignored);
}

// Clearing the other object's flag keeps it from deleting the folder this one now uses. The paths
// are copied, so the source still answers Folder().
Folders::Folders(Folders&& other) noexcept
    : created_temporary_(std::exchange(other.created_temporary_, false)) {
  for (int i = 0; i < 4; ++i) folders_[i] = other.folders_[i];
}

Folders& Folders::operator=(Folders&& other) noexcept {
  if (this == &other) return *this;
  // Our own temporary folder must go before its path is overwritten below; afterwards nothing
  // would remember it.
  if (created_temporary_) {
    std::error_code ignored;
    fs::remove_all(folders_[Index(FolderKind::Temporary)], ignored);
  }
  for (int i = 0; i < 4; ++i) folders_[i] = other.folders_[i];
  created_temporary_ = std::exchange(other.created_temporary_, false);
  return *this;
}

const fs::path& Folders::Folder(FolderKind kind) const { return folders_[Index(kind)]; }

bool Folders::Ensure(FolderKind kind) {
  // Pictures get the usual permissions, narrowed by the umask; the other folders are for the user
  // alone.
  const unsigned mode = kind == FolderKind::Pictures ? 0777 : 0700;
  const bool ok = CreateFolders(Folder(kind), mode);
  if (ok && kind == FolderKind::Temporary) created_temporary_ = true;
  return ok;
}

std::optional<fs::path> Folders::PathIn(FolderKind kind, std::string_view relative) const {
  return PathInside(Folder(kind), relative);
}

std::optional<int64_t> Folders::Free_storage_megabytes() const {
  return FreeStorageMegabytes(Data_folder());
}

std::optional<int64_t> FreeStorageMegabytes(const fs::path& folder) {
  fs::path probe = folder;
  for (;;) {
    struct statvfs info {};
    if (::statvfs(probe.c_str(), &info) == 0) {
      // f_bavail counts the blocks open to ordinary users, in units of f_frsize: 250000 blocks of
      // 4096 bytes are 1024000000 bytes, or 1024 megabytes. Widened first so that the product is
      // not computed in a narrower type.
      const auto bytes = static_cast<unsigned long long>(info.f_bavail) * info.f_frsize;
      return static_cast<int64_t>(bytes / 1000000ull);
    }
    // A folder not yet created has no file system to ask, so its nearest existing parent answers
    // for it. Any other error, or running out of parents, gives nullopt.
    if (errno != ENOENT || !probe.has_relative_path()) return std::nullopt;
    probe = probe.parent_path();
  }
}

std::optional<fs::path> PathInside(const fs::path& folder, std::string_view relative) {
  // Joining a path that starts with "/" would discard the folder altogether.
  if (relative.empty() || relative.front() == '/') return std::nullopt;
  // System calls end a path at the first NUL, so they would see a different name from the one
  // checked here.
  if (relative.find('\0') != std::string_view::npos) return std::nullopt;
  const fs::path name{std::string(relative)};
  for (const auto& part : name) {
    // Compares whole parts: "a..b" is accepted, while "a/../b" is refused although it would stay
    // inside.
    if (part == "..") return std::nullopt;
  }
  return (folder / name).lexically_normal();
}

bool CreateFolders(const fs::path& folder, unsigned mode) {
  if (folder.empty()) return false;
  fs::path current;
  // Builds the path one part at a time, parents first, since mkdir creates a single level. A
  // trailing slash yields an empty last part, which is skipped.
  for (const auto& part : folder.lexically_normal()) {
    current /= part;
    if (part.empty() || part == "/") continue;
    struct stat info {};
    if (::stat(current.c_str(), &info) == 0) {
      if (!S_ISDIR(info.st_mode)) return false;
      // A folder that already exists keeps its permissions; mode applies only to the new ones.
      continue;
    }
    // EEXIST means someone else created the name after the stat above. The second stat then makes
    // sure that it is a folder and not a file.
    if (::mkdir(current.c_str(), static_cast<mode_t>(mode)) != 0 && errno != EEXIST) return false;
    if (::stat(current.c_str(), &info) != 0 || !S_ISDIR(info.st_mode)) return false;
  }
  return true;
}

}  // namespace velmora::engine::platform
