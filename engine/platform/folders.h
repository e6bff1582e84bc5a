#pragma once

// Where the program keeps its files on this device. Resolved once from the environment
// (XDG base directories) or, with the --data-dir option, all under one folder:
//
//   folder      default                                     with --data-dir DIR
//   data        $XDG_DATA_HOME/velmora (~/.local/share/…)   DIR/data
//   config      $XDG_CONFIG_HOME/velmora (~/.config/…)      DIR/config
//   pictures    XDG_PICTURES_DIR of user-dirs.dirs,         DIR/pictures
//               else ~/Pictures
//   temporary   $TMPDIR/velmora-<pid>-<random>              DIR/tmp/velmora-<pid>-<random>
//
// Nothing is created until Ensure() asks for it. The temporary folder belongs to this
// process and is removed with everything in it when the Folders object that created it dies.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace velmora::engine::platform {

enum class FolderKind { Data, Config, Pictures, Temporary };

// Reads one environment variable; nullopt when unset. Injectable so tests need not touch
// the process environment.
using EnvironmentLookup = std::function<std::optional<std::string>(const char* name)>;
EnvironmentLookup ProcessEnvironment();

class Folders {
 public:
  // `data_dir` is the --data-dir option (empty: use the environment); a relative one is
  // taken from the current folder.
  explicit Folders(const std::filesystem::path& data_dir = {},
                   const EnvironmentLookup& environment = ProcessEnvironment());
  ~Folders();
  Folders(const Folders&) = delete;
  Folders& operator=(const Folders&) = delete;
  Folders(Folders&& other) noexcept;
  Folders& operator=(Folders&& other) noexcept;

  const std::filesystem::path& Folder(FolderKind kind) const;
  const std::filesystem::path& Data_folder() const { return Folder(FolderKind::Data); }
  const std::filesystem::path& Config_folder() const { return Folder(FolderKind::Config); }
  const std::filesystem::path& Pictures_folder() const { return Folder(FolderKind::Pictures); }
  const std::filesystem::path& Temporary_folder() const { return Folder(FolderKind::Temporary); }

  // Creates the folder and any missing parents. Folders created for data, configuration and
  // temporary files are readable by the user only (0700); pictures follow the umask.
  // False when it cannot be created or a non-folder is in the way.
  bool Ensure(FolderKind kind);

  // A file or folder inside one of the folders; see PathInside for what is refused.
  std::optional<std::filesystem::path> PathIn(FolderKind kind, std::string_view relative) const;

  // Free space for the user of the storage holding the data folder (or its nearest existing
  // parent), in decimal megabytes (1 MB = 1,000,000 bytes) truncated; nullopt when the
  // system cannot tell.
  std::optional<int64_t> Free_storage_megabytes() const;

 private:
  std::filesystem::path folders_[4];
  bool created_temporary_ = false;
};

// Free space for the user of the storage holding `folder` (or its nearest existing parent),
// in decimal megabytes truncated; nullopt when the system cannot tell.
std::optional<int64_t> FreeStorageMegabytes(const std::filesystem::path& folder);

// `folder` joined with the relative name `relative`, or nullopt when the name is empty,
// absolute, holds a ".." component or a NUL byte: a name from outside can only point inside
// `folder`.
std::optional<std::filesystem::path> PathInside(const std::filesystem::path& folder,
                                                std::string_view relative);

// XDG_PICTURES_DIR from the text of a user-dirs.dirs file ("$HOME/…" or an absolute path);
// nullopt when absent, malformed, or set to the home folder itself (which means "disabled").
std::optional<std::filesystem::path> PicturesFolderFromUserDirs(std::string_view text,
                                                                const std::filesystem::path& home);

// mkdir -p giving `mode` to every folder it creates. False when a part is not a folder or
// cannot be created.
bool CreateFolders(const std::filesystem::path& folder, unsigned mode);

}  // namespace velmora::engine::platform
