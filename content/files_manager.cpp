/*
 * Answers questions about content files on the device, deletes them and checks for free space,
 * mostly by taking paths from the World's FoldersManager and asking the file system through error
 * codes instead of exceptions. Without a FoldersManager the presence checks answer false and
 * element deletion does nothing. Deletion comes in two forms: a single immediate try, and a task
 * that spreads its attempts over time for files that are still busy. The space check turns bytes
 * into whole megabytes, compares them with the free amount and, when room is lacking, logs it and
 * raises a dialog without waiting for the answer.
 */
#include "content/files_manager.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <system_error>

#include "content/element_paths.h"
#include "content/folders_manager.h"
#include "core/element_names.h"
#include "engine/core/diagnostics.h"
#include "engine/platform/folders.h"
#include "presentation/localization_manager.h"
#include "ui/canvas_dialog.h"
#include "ui/canvas_fade.h"
#include "ui/canvas_progress.h"

namespace orvant::velmora {

namespace fs = std::filesystem;
namespace generic = modules::generic;

namespace {

// Failures worth another attempt a moment later: the file is held by someone else or the
// storage did not answer. Others (no permission, a read-only system, a folder in the way)
// will not change by waiting.
bool IsTransientFailure(const std::error_code& error) {
  return error == std::errc::device_or_resource_busy || error == std::errc::io_error ||
         error == std::errc::text_file_busy || error == std::errc::resource_unavailable_try_again ||
         error == std::errc::interrupted;
}

// The link itself is examined, not its target, so a dangling link still counts as a file to
// delete. A path whose status cannot be read counts as absent.
bool FileExists(const fs::path& path) {
  std::error_code error;
  return fs::exists(fs::symlink_status(path, error));
}

}  // namespace

const FoldersManager* FilesManager::Folders() const { return FoldersManager::Instance(World()); }

bool FilesManager::AssetBundleExistsOnDevice(AvatarType avatar_type, FigureSkatingAction action,
                                             FigureSkatingFeature feature,
                                             FigureSkatingOption option) const {
  const FoldersManager* folders = Folders();
  if (folders == nullptr) return false;
  const std::optional<fs::path> archive =
      folders->Element_paths().ArchivePath(avatar_type, action, feature, option);
  std::error_code error;
  // An element without an archive name gives no path and counts as absent, as does a folder that
  // bears the archive's name.
  return archive && fs::is_regular_file(*archive, error);
}

bool FilesManager::AssetBundleStudyExistsOnDevice(AvatarType avatar_type,
                                                  FigureSkatingAction action,
                                                  FigureSkatingFeature feature) const {
  return AssetBundleExistsOnDevice(avatar_type, action, feature, FigureSkatingOption::None);
}

bool FilesManager::AvatarExistsOnDevice(AvatarType avatar_type) const {
  const FoldersManager* folders = Folders();
  if (folders == nullptr) return false;
  // Generation 0.90 carries its Dummy models in the application.
  if (folders->bundle_naming.generation == "0.90" && avatar_type == AvatarType::Dummy) {
    return false;
  }
  const std::string_view avatar_name = ElementNames::AvatarTypeName(avatar_type);
  if (avatar_name.empty()) return false;
  std::error_code error;
  fs::directory_iterator entry(folders->GetAssetBundlesFolderOnDevice(), error);
  if (error) return false;
  // A failed increment turns the iterator into the end iterator, so a listing that breaks off
  // without a match answers false.
  for (const fs::directory_iterator end; entry != end; entry.increment(error)) {
    if (error) return false;
    const std::string name = entry->path().filename().string();
    if (name.size() <= kArchiveExtension.size() || !name.ends_with(kArchiveExtension)) continue;
    if (!name.starts_with(avatar_name)) continue;
    const std::string_view rest = std::string_view(name).substr(avatar_name.size());
    // The character after the avatar name decides, so that a longer name with the same beginning
    // does not match: for an avatar named "Ann", "Ann.zip" and "Ann 2.zip" count, but "Anna.zip"
    // does not.
    if (rest.front() == ' ' || rest == kArchiveExtension) return true;
  }
  return false;
}

std::string FilesManager::GetApplicationVersionFileName() const {
  const FoldersManager* folders = Folders();
  if (folders == nullptr) return {};
  return VersionFilenameFor(folders->platform_features, folders->running_platform);
}

void FilesManager::DeleteFile(const fs::path& path) {
  std::error_code error;
  // fs::remove would also delete an empty folder, hence the test. A link to a folder is not a
  // folder here, so the link is removed and its target stays.
  if (fs::is_directory(fs::symlink_status(path, error))) return;  // files only
  fs::remove(path, error);
}

engine::TaskHandle FilesManager::DeleteFileWithAttempts(const fs::path& path,
                                                        int32_t number_of_attempts) {
  return StartTask(TryToDeleteFile(path, number_of_attempts));
}

// The path is taken by value because the coroutine outlives the call that started it, and a
// reference could dangle after the first suspension. A negative number of attempts deletes
// nothing.
engine::Task FilesManager::TryToDeleteFile(fs::path path, int32_t number_of_attempts) {
  if (number_of_attempts == 0) number_of_attempts = try_to_delete_file_attempts;
  co_await engine::NextFrame();
  // Existence is tested again before each attempt, so a file removed by someone else ends the
  // task. With 3 attempts and 0.5 seconds, a busy file is tried at about 0, 0.5 and 1 second after
  // the first frame wait, and the task ends after one more pause, without a log entry.
  for (int32_t attempt = 0; FileExists(path) && attempt < number_of_attempts; ++attempt) {
    std::error_code error;
    if (fs::is_directory(fs::symlink_status(path, error))) co_return;  // files only
    if (remove_file) {
      error = remove_file(path);
    } else {
      fs::remove(path, error);
    }
    if (!error) co_return;
    // A lasting failure ends the task at once, with a warning only if the file is still there. If
    // it has vanished meanwhile, the loop condition ends the task after the pause.
    if (!IsTransientFailure(error) && FileExists(path)) {
      engine::Log(engine::Severity::Warning,
                  "a file could not be deleted and is left in place: " + error.message());
      co_return;
    }
    co_await engine::UnscaledSeconds(try_to_delete_file_timeout);
  }
}

void FilesManager::DeleteElementFiles(AvatarType avatar_type, FigureSkatingAction action,
                                      FigureSkatingFeature feature,
                                      FigureSkatingOption option) const {
  const FoldersManager* folders = Folders();
  if (folders == nullptr) return;
  const ElementPaths paths = folders->Element_paths();
  for (const std::optional<fs::path>& path :
       {paths.StripPath(avatar_type, action, feature, option),
        paths.BundlePath(avatar_type, action, feature, option),
        paths.ArchivePath(avatar_type, action, feature, option)}) {
    // An element may lack one of the names; that file is skipped and the others are still deleted.
    if (path) DeleteFile(*path);
  }
}

bool FilesManager::FileSizeIsCorrect(const fs::path& path, int64_t neccessary_file_size) {
  std::error_code error;
  const uintmax_t size = fs::file_size(path, error);
  // On failure file_size returns the largest unsigned value, which becomes -1 when cast. Testing
  // the error first keeps an expected size of -1 from matching a missing file.
  return !error && static_cast<int64_t>(size) == neccessary_file_size;
}

// True for a missing or unreadable file too, since GetFileSize() answers 0 for those.
bool FilesManager::FileSizeIsZero(const fs::path& path) { return GetFileSize(path) == 0; }

int64_t FilesManager::GetFileSize(const fs::path& path) {
  std::error_code error;
  const uintmax_t size = fs::file_size(path, error);
  return error ? 0 : static_cast<int64_t>(size);
}

int64_t FilesManager::SpaceNeededForArchive(int64_t archive_bytes, int64_t uncompressed_bytes) {
  // A negative size counts as 0, and the margin is rounded up: 101 bytes give 106.05, so 107. With
  // a declared unpacked size of 300 the result is 300; an unknown one, 0 or less, never wins.
  const double with_margin =
      std::ceil(static_cast<double>(std::max<int64_t>(archive_bytes, 0)) * kUnpackingSpaceRatio);
  return std::max(static_cast<int64_t>(with_margin), uncompressed_bytes);
}

int64_t FilesManager::NeededMegabytes(int64_t neccessary_space_in_bytes) {
  return std::max<int64_t>(neccessary_space_in_bytes, 0) / 1000000;
}

bool FilesManager::StorageSuffices(int64_t neccessary_space_in_bytes, int64_t free_megabytes) {
  // The strict comparison makes up for the truncation: 2,500,000 bytes count as 2 MB, so at least
  // 3 MB must be free. Even a need of 0 bytes asks for 1 free MB.
  return free_megabytes > NeededMegabytes(neccessary_space_in_bytes);
}

std::optional<int64_t> FilesManager::Free_storage_megabytes() const {
  // When set, the hook has the last word: its nullopt is passed on and the platform is not asked.
  if (free_storage_megabytes) return free_storage_megabytes();
  if (const FoldersManager* folders = Folders()) {
    return ::velmora::engine::platform::FreeStorageMegabytes(folders->persistent_data_folder);
  }
  return std::nullopt;
}

bool FilesManager::CheckForAvailableStorageSpace(int64_t neccessary_space_in_bytes) {
  const std::optional<int64_t> free_megabytes = Free_storage_megabytes();
  if (!free_megabytes) {
    engine::Log(engine::Severity::Warning,
                "the free storage space cannot be told; the download goes ahead");
    return true;
  }
  if (StorageSuffices(neccessary_space_in_bytes, *free_megabytes)) return true;

  engine::Log(
      engine::Severity::Warning,
      "not enough storage space: " + std::to_string(NeededMegabytes(neccessary_space_in_bytes)) +
          " MB needed, " + std::to_string(*free_megabytes) + " MB free");
  generic::CanvasDialog* dialog = generic::CanvasDialog::Instance(World());
  const generic::LocalizationManager* localization =
      generic::LocalizationManager::Instance(World());
  // The dialog is optional: without the canvas or its texts the answer is still false, and only
  // the log tells why.
  if (dialog != nullptr && localization != nullptr) {
    int order = 0;
    if (const auto* fade = generic::CanvasFade::Instance(World())) {
      order = std::max(order, generic::SortingOrderOf(*fade));
    }
    if (const auto* progress = CanvasProgress::Instance(World())) {
      order = std::max(order, generic::SortingOrderOf(*progress));
    }
    // One above the highest canvas found: with the fade at 10 and the progress at 25 the dialog
    // gets 26, and with neither it gets 1.
    dialog->Show(
        localization->Dialog_insufficient_space(),
        [dialog] {
          dialog->Dialog_state(generic::DialogState::Canceled);
          dialog->Hide();
        },
        {}, order + 1);
  }
  return false;
}

std::string FilesManager::GenerateLastWriteTimeString(const std::tm& date_time) {
  char text[96];
  // std::tm counts years from 1900 and months from 0, so tm_year 120 and tm_mon 0 print as
  // "2020-01".
  std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d", date_time.tm_year + 1900,
                date_time.tm_mon + 1, date_time.tm_mday, date_time.tm_hour, date_time.tm_min,
                date_time.tm_sec);
  return text;
}

std::string FilesManager::GenerateLastWriteTimeString(const fs::path& path) {
  std::error_code error;
  const fs::file_time_type written = fs::last_write_time(path, error);
  if (error) return {};
  // The file clock may have another epoch than the system clock, so the time is converted before
  // it becomes a time_t. The text depends on the device's time zone, so the same file can read
  // differently after a zone change.
  const std::time_t seconds = std::chrono::system_clock::to_time_t(
      std::chrono::time_point_cast<std::chrono::system_clock::duration>(
          std::chrono::file_clock::to_sys(written)));
  std::tm local{};
  if (::localtime_r(&seconds, &local) == nullptr) return {};
  return GenerateLastWriteTimeString(local);
}

}  // namespace orvant::velmora
