#pragma once

// FilesManager: file handling of the content on this device: presence of an element's
// archive, deletion (also retried over frames for a file still held open), sizes, the
// free-space check before a download or an unpacking, and the date text of a file.
// Failures of file operations are never reported to the caller; only the storage check
// talks to the user, through the dialog canvas. One live instance per World; paths come
// from the World's FoldersManager.

#include <chrono>
#include <cstdint>
#include <ctime>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <system_error>

#include "core/enumerations.h"
#include "engine/core/instance_component.h"
#include "engine/core/task.h"

namespace orvant::velmora {

namespace engine = ::velmora::engine;

class FoldersManager;

class FilesManager : public engine::InstanceComponent<FilesManager> {
 public:
  // --- configured in the scene ---
  // Seconds between deletion attempts.
  float try_to_delete_file_timeout = 0.5f;
  // Attempts when the caller passes 0.
  int32_t try_to_delete_file_attempts = 3;
  // Free decimal megabytes of the storage holding the data folder; nullopt when the system
  // cannot tell. Empty: statvfs of FoldersManager's persistent data folder.
  std::function<std::optional<int64_t>()> free_storage_megabytes;
  // Deletes one file for the retrying deletion and returns its failure. Empty: the file
  // system's removal. Replaced by tests that need a file that stays busy.
  std::function<std::error_code(const std::filesystem::path&)> remove_file;

  // Space an archive needs to be unpacked, as a multiple of its size.
  static constexpr double kUnpackingSpaceRatio = 1.05;

  // --- presence ---
  bool AssetBundleExistsOnDevice(AvatarType avatar_type, FigureSkatingAction action,
                                 FigureSkatingFeature feature, FigureSkatingOption option) const;
  bool AssetBundleStudyExistsOnDevice(AvatarType avatar_type, FigureSkatingAction action,
                                      FigureSkatingFeature feature) const;
  // False when the current generation has nothing to download for the avatar or its device
  // folder does not exist; else whether the folder holds an archive of that avatar type (a
  // ".zip" file named "<avatar>.zip" or "<avatar> …zip").
  bool AvatarExistsOnDevice(AvatarType avatar_type) const;
  // Version_filename of the running platform's row; empty when none.
  std::string GetApplicationVersionFileName() const;

  // --- deletion ---
  // Deletes the file if it exists; failures are ignored.
  static void DeleteFile(const std::filesystem::path& path);
  // Starts the deletion task and returns at once. 0 attempts means
  // try_to_delete_file_attempts.
  engine::TaskHandle DeleteFileWithAttempts(const std::filesystem::path& path,
                                            int32_t number_of_attempts = 0);
  // Deletes the element's picture strip, unpacked bundle and archive (in that order), the
  // same files ElementPaths names for creating them. Failures are ignored.
  void DeleteElementFiles(AvatarType avatar_type, FigureSkatingAction action,
                          FigureSkatingFeature feature, FigureSkatingOption option) const;

  // --- sizes ---
  static bool FileSizeIsCorrect(const std::filesystem::path& path, int64_t neccessary_file_size);
  static bool FileSizeIsZero(const std::filesystem::path& path);
  // Bytes; 0 when the file does not exist.
  static int64_t GetFileSize(const std::filesystem::path& path);

  // --- storage ---
  // The bytes an archive needs before it is fetched and unpacked: the larger of 1.05 × its
  // size and its declared unpacked size (0 or less when unknown).
  static int64_t SpaceNeededForArchive(int64_t archive_bytes, int64_t uncompressed_bytes);
  // Decimal megabytes, truncated: 999,999 bytes are 0 MB.
  static int64_t NeededMegabytes(int64_t neccessary_space_in_bytes);
  // True when `free_megabytes` is strictly greater than the needed megabytes.
  static bool StorageSuffices(int64_t neccessary_space_in_bytes, int64_t free_megabytes);
  // Free decimal megabytes of the storage holding the data folder (free_storage_megabytes,
  // else the platform's answer for FoldersManager's persistent data folder); nullopt when
  // the system cannot tell or there is no FoldersManager.
  std::optional<int64_t> Free_storage_megabytes() const;
  // True when the storage has room; otherwise shows the insufficient-space dialog above the
  // fade and progress canvases (its button answers Canceled and hides it) and returns false
  // at once. When the system cannot tell the free space, logs a warning and returns true:
  // a download that then runs out of space fails as such.
  bool CheckForAvailableStorageSpace(int64_t neccessary_space_in_bytes);
  // The check for fetching and unpacking one archive (SpaceNeededForArchive).
  bool CheckForAvailableStorageSpaceForArchive(int64_t archive_bytes, int64_t uncompressed_bytes) {
    return CheckForAvailableStorageSpace(SpaceNeededForArchive(archive_bytes, uncompressed_bytes));
  }

  // --- dates ---
  // "2020-01-05 07:03:09": year, month and day joined by "-", a space, 24-hour hour,
  // minute and second joined by ":", every part but the year two digits.
  static std::string GenerateLastWriteTimeString(const std::tm& date_time);
  // The same for a file's last write time, in local time; empty when it has none.
  static std::string GenerateLastWriteTimeString(const std::filesystem::path& path);

 private:
  engine::Task TryToDeleteFile(std::filesystem::path path, int32_t number_of_attempts);
  const FoldersManager* Folders() const;
};

}  // namespace orvant::velmora
