/*
 * Runs FilesManager against a real folder on disk: presence checks of archives, deletion at once
 * and over several frames, file sizes, free-space decisions and time stamps. FoldersManager is
 * pointed at a temporary data folder, so a request for an avatar or element turns into a path
 * below it, where the tests place files by hand. Some tests swap the callables remove_file and
 * free_storage_megabytes to force a busy file or a chosen amount of space. Retried deletions
 * advance only while the scene runs frames, so those tests start a deletion, step the frames, and
 * then look at the disk.
 */
#include "content/files_manager.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>
#include <vector>

#include "content/folders_manager.h"
#include "engine/core/scene_object.h"
#include "engine/ui/button.h"
#include "presentation/localization_manager.h"
#include "tests/ui/ui_test_world.h"
#include "ui/canvas_dialog.h"
#include "ui/canvas_fade.h"
#include "ui/canvas_progress.h"
#include "ui/overlay_builder.h"

namespace orvant::velmora {
namespace {

namespace engine = ::velmora::engine;
namespace fs = std::filesystem;
using modules::generic::CanvasDialog;
using modules::generic::DialogState;

// Creates the missing parents first, since an output stream cannot open a file in a folder that
// does not exist. The stream is a temporary that closes at the end of the statement, so the full
// size is on disk on return. An existing file is truncated and replaced.
void WriteFile(const fs::path& path, std::size_t bytes) {
  fs::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary) << std::string(bytes, 'z');
}

class FilesManagerTest : public ::testing::Test {
 protected:
  // The member initializers below have run before this body starts, so both components already
  // exist and are only given their settings here.
  FilesManagerTest() {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    // Process id and test name together keep tests that run in parallel processes out of each
    // other's folder.
    data_ = fs::temp_directory_path() /
            ("velmora_files_" + std::to_string(::getpid()) + "_" + info->name());
    // Clears what an interrupted run with the same process id may have left; stale archives would
    // upset the presence checks.
    fs::remove_all(data_);
    fs::create_directories(data_);
    folders->persistent_data_folder = data_;
    folders->running_platform = RuntimePlatform::Linux_player;
  }
  ~FilesManagerTest() override { fs::remove_all(data_); }

  fs::path Bundles() const { return data_ / "AssetBundles"; }

  fs::path data_;
  // Members are initialized in the order of declaration. The world reference needs the scene, and
  // the scope and both components need the world, so this order must stay.
  testing::UiTestWorld scene;
  engine::World& world = scene.world;
  engine::World::Scope scope{world};
  FoldersManager* folders = world.CreateObject("Folders Manager")->AddComponent<FoldersManager>();
  FilesManager* files = world.CreateObject("Files Manager")->AddComponent<FilesManager>();
};

TEST_F(FilesManagerTest, PresenceOfAnElementsArchiveAndOfAnAvatar) {
  EXPECT_FALSE(files->AvatarExistsOnDevice(AvatarType::Woman));  // no folder yet
  WriteFile(Bundles() / "Woman AXEL 2 Turns.zip", 10);
  WriteFile(Bundles() / "Woman AXEL 2 Turns", 10);     // an unpacked bundle is no archive
  WriteFile(Bundles() / "Manly LOOP 1 Turn.zip", 10);  // begins with "Man" but is not his
  EXPECT_TRUE(files->AssetBundleExistsOnDevice(AvatarType::Woman, FigureSkatingAction::Axel,
                                               FigureSkatingFeature::Jump_2_Turns,
                                               FigureSkatingOption::None));
  // The study question is answered yes from the plain archive alone, while asking for the Study
  // option below looks for an archive of its own, which was not written.
  EXPECT_TRUE(files->AssetBundleStudyExistsOnDevice(AvatarType::Woman, FigureSkatingAction::Axel,
                                                    FigureSkatingFeature::Jump_2_Turns));
  EXPECT_FALSE(files->AssetBundleExistsOnDevice(AvatarType::Woman, FigureSkatingAction::Axel,
                                                FigureSkatingFeature::Jump_2_Turns,
                                                FigureSkatingOption::Study));
  EXPECT_TRUE(files->AvatarExistsOnDevice(AvatarType::Woman));
  EXPECT_FALSE(files->AvatarExistsOnDevice(AvatarType::Man));

  // Generation 0.90: "<avatar>.zip", and Dummy is part of the application.
  folders->bundle_naming.generation = "0.90";
  WriteFile(Bundles() / "Man.zip", 10);
  // Written on purpose: even with this archive on disk, the answer for Dummy stays false.
  WriteFile(Bundles() / "Dummy.zip", 10);
  EXPECT_TRUE(files->AvatarExistsOnDevice(AvatarType::Man));
  EXPECT_FALSE(files->AvatarExistsOnDevice(AvatarType::Dummy));
  // In this generation one archive stands for the whole avatar, so a flip with three turns is
  // found although just Man.zip exists.
  EXPECT_TRUE(files->AssetBundleExistsOnDevice(AvatarType::Man, FigureSkatingAction::Flip,
                                               FigureSkatingFeature::Jump_3_Turns,
                                               FigureSkatingOption::None));
}

TEST_F(FilesManagerTest, DeletingAnElementRemovesTheFilesItsDownloadMade) {
  const ElementPaths paths = folders->Element_paths();
  const auto element = [](FigureSkatingOption option) {
    return std::tuple{AvatarType::Man, FigureSkatingAction::Lutz,
                      FigureSkatingFeature::Jump_3_Turns, option};
  };
  const auto [avatar, action, feature, option] = element(FigureSkatingOption::None);
  const fs::path archive = *paths.ArchivePath(avatar, action, feature, option);
  const fs::path bundle = *paths.BundlePath(avatar, action, feature, option);
  const fs::path strip = *paths.StripPath(avatar, action, feature, option);
  // Same avatar, action and feature with another option. It differs from the deleted element in
  // the option alone, so it would catch a deletion that matches too broadly.
  const fs::path study = *paths.ArchivePath(avatar, action, feature, FigureSkatingOption::Study);
  for (const fs::path& path : {archive, bundle, strip, study}) WriteFile(path, 3);
  // The strip lies outside the bundles folder, so the deletion has to reach into two folders.
  EXPECT_EQ(strip.parent_path(), data_ / "Sliders");

  files->DeleteElementFiles(avatar, action, feature, option);
  EXPECT_FALSE(fs::exists(archive));
  EXPECT_FALSE(fs::exists(bundle));
  EXPECT_FALSE(fs::exists(strip));
  EXPECT_TRUE(fs::exists(study));  // another element
  // Deleting what is not there, or a folder, is no failure and removes nothing else.
  files->DeleteElementFiles(avatar, action, feature, option);
  // The folder is empty by now, because its strip was deleted above. The standard fs::remove would
  // delete an empty folder, so this shows that DeleteFile spares folders itself.
  FilesManager::DeleteFile(data_ / "Sliders");
  EXPECT_TRUE(fs::is_directory(data_ / "Sliders"));
}

TEST_F(FilesManagerTest, RetriedDeletionWaitsOutABusyFileAndGivesUpOnOtherFailures) {
  const fs::path path = Bundles() / "Woman AXEL 2 Turns.zip";
  WriteFile(path, 100);
  std::vector<double> attempt_times;
  int busy_attempts = 2;
  // Stands in for the file system: it notes the time of each attempt, reports busy while the
  // counter is above zero, then really removes the file. With 2 at the start, calls one and two
  // fail and call three succeeds. It holds references to locals of this test, so it must not run
  // after the test body ends.
  files->remove_file = [&](const fs::path& target) {
    attempt_times.push_back(world.Time().Unscaled_time());
    if (busy_attempts-- > 0) return std::make_error_code(std::errc::device_or_resource_busy);
    std::error_code error;
    fs::remove(target, error);
    return error;
  };
  // Three attempts with two waits of half a second take a little over one second, which fits in
  // the two seconds of frames run below.
  files->try_to_delete_file_timeout = 0.5f;
  files->DeleteFileWithAttempts(path);  // 0: three attempts
  EXPECT_TRUE(attempt_times.empty());   // the first attempt waits one frame
  scene.Frames(20);                     // 2 seconds
  EXPECT_FALSE(fs::exists(path));
  ASSERT_EQ(attempt_times.size(), 3u);
  // A frame lasts 0.1 seconds and a wait can end only on a frame, so a gap may come out as 0.5 or
  // 0.6. The tolerance covers one frame and some rounding.
  EXPECT_NEAR(attempt_times[1] - attempt_times[0], 0.5, 0.11);
  EXPECT_NEAR(attempt_times[2] - attempt_times[1], 0.5, 0.11);

  // Still busy after every attempt: the file stays.
  WriteFile(path, 100);
  attempt_times.clear();
  // Far more failures than attempts, so the replaced remover never gets to remove the file.
  busy_attempts = 100;
  files->DeleteFileWithAttempts(path, 2);
  // Runs well past the second attempt, so a third one would be seen if it were made.
  scene.Frames(20);
  EXPECT_EQ(attempt_times.size(), 2u);
  EXPECT_TRUE(fs::exists(path));

  // A failure that waiting cannot mend stops at once.
  attempt_times.clear();
  files->remove_file = [&](const fs::path&) {
    attempt_times.push_back(world.Time().Unscaled_time());
    return std::make_error_code(std::errc::permission_denied);
  };
  files->DeleteFileWithAttempts(path, 5);
  scene.Frames(20);
  // Five attempts were allowed, yet only a busy file is worth another one.
  EXPECT_EQ(attempt_times.size(), 1u);
  EXPECT_TRUE(fs::exists(path));

  // A file that does not exist ends without an attempt.
  attempt_times.clear();
  // The replaced remover still notes every call, so an empty list proves it was not called at all.
  files->DeleteFileWithAttempts(data_ / "missing.zip", 5);
  scene.Frames(3);
  EXPECT_TRUE(attempt_times.empty());
}

TEST_F(FilesManagerTest, RetriedDeletionRemovesTheFileWithTheRealFileSystem) {
  const fs::path path = Bundles() / "partial.zip";
  WriteFile(path, 100);
  files->DeleteFileWithAttempts(path);
  // The call only schedules the work. The file is still there until the next frame makes the first
  // attempt.
  EXPECT_TRUE(fs::exists(path));
  scene.Frame();
  EXPECT_FALSE(fs::exists(path));
}

TEST_F(FilesManagerTest, Sizes) {
  const fs::path path = data_ / "a.zip";
  // A missing file reports 0, the same as an empty one. A plain comparison with 0 would therefore
  // accept a missing file, which is why FileSizeIsCorrect is checked for it separately below.
  EXPECT_EQ(FilesManager::GetFileSize(path), 0);
  EXPECT_TRUE(FilesManager::FileSizeIsZero(path));
  EXPECT_FALSE(FilesManager::FileSizeIsCorrect(path, 0));  // a missing file has no size
  WriteFile(path, 0);
  EXPECT_TRUE(FilesManager::FileSizeIsZero(path));
  WriteFile(path, 1234);
  EXPECT_EQ(FilesManager::GetFileSize(path), 1234);
  EXPECT_FALSE(FilesManager::FileSizeIsZero(path));
  EXPECT_TRUE(FilesManager::FileSizeIsCorrect(path, 1234));
  EXPECT_FALSE(FilesManager::FileSizeIsCorrect(path, 1233));
}

// The rule behind the table: bytes are divided by 1,000,000, the fraction is dropped, and the
// result must be strictly less than the free megabytes. So 250,999,999 bytes count as 250, which
// fails against 250 free and passes against 251.
TEST(FilesManagerStorage, NumbersOfTheSpaceCheck) {
  struct Case {
    int64_t bytes;
    int64_t free_megabytes;
    bool suffices;
  };
  const Case cases[] = {
      {999'999, 1, true},                                   // under a megabyte counts as 0
      {999'999, 0, false},                                  // nothing free is never enough
      {1'000'000, 1, false},                                // equal is not enough
      {1'000'000, 2, true},     {250'999'999, 250, false},  // 250 MB truncated
      {250'999'999, 251, true}, {0, 1, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.bytes);
    EXPECT_EQ(FilesManager::StorageSuffices(c.bytes, c.free_megabytes), c.suffices);
  }
  EXPECT_EQ(FilesManager::NeededMegabytes(1'999'999), 1);
  // The larger of 1.05 × the archive and its unpacked size.
  EXPECT_EQ(FilesManager::SpaceNeededForArchive(1'000'000, 0), 1'050'000);
  // One byte below the 1,050,000 that the archive size yields, so the archive's share still
  // decides.
  EXPECT_EQ(FilesManager::SpaceNeededForArchive(1'000'000, 1'049'999), 1'050'000);
  EXPECT_EQ(FilesManager::SpaceNeededForArchive(1'000'000, 3'000'000), 3'000'000);
  // 1.05 × 1,000,001 is 1,050,001.05, which becomes 1,050,002. The unpacked size of -1 loses the
  // comparison and has no effect.
  EXPECT_EQ(FilesManager::SpaceNeededForArchive(1'000'001, -1), 1'050'002);  // rounded up
}

// Follows one dialog through several checks. A failed check returns false immediately and leaves
// the dialog open, so the caller never waits for the user's answer.
TEST_F(FilesManagerTest, ShortStorageShowsTheDialogAboveFadeAndProgressAndAnswersAtOnce) {
  world.CreateObject("Localization")
      ->AddComponent<modules::generic::LocalizationManager>(modules::generic::LocalizationTable{});
  CanvasDialog* dialog = BuildDialogCanvas(world);
  CanvasProgress* progress = BuildProgressCanvas(world);
  modules::generic::CanvasFade* fade = BuildFadeCanvas(world);
  modules::generic::SetSortingOrder(*fade, 30);
  modules::generic::SetSortingOrder(*progress, 40);
  int64_t free_megabytes = 5;
  // Reads the local variable at each call, in place of asking the system.
  files->free_storage_megabytes = [&] { return std::optional<int64_t>(free_megabytes); };

  // 4,999,999 bytes count as 4 megabytes, which is less than the 5 that are free, so no dialog
  // appears.
  EXPECT_TRUE(files->CheckForAvailableStorageSpace(4'999'999));
  EXPECT_FALSE(dialog->Is_active());
  // 4.5 MB of archive unpack into 4.725 MB: room; a declared 5 MB do not fit.
  EXPECT_TRUE(files->CheckForAvailableStorageSpaceForArchive(4'500'000, 0));
  EXPECT_FALSE(dialog->Is_active());
  EXPECT_FALSE(files->CheckForAvailableStorageSpaceForArchive(4'500'000, 5'000'000));
  EXPECT_TRUE(dialog->Is_active());
  // Hidden by hand so that the next active dialog can come only from the next check.
  dialog->Hide();

  EXPECT_FALSE(files->CheckForAvailableStorageSpace(5'000'000));
  EXPECT_TRUE(dialog->Is_active());
  EXPECT_EQ(dialog->Dialog_state(), DialogState::Waiting);
  // One above the higher of the two canvases: fade 30 and progress 40 give 41.
  EXPECT_EQ(modules::generic::SortingOrderOf(*dialog), 41);
  // Its one button cancels and hides.
  dialog->action_images[0]->GetComponentInChildren<engine::ui::Button>(true)->Press();
  // Checked without running a frame, so the press has to take effect before it returns.
  EXPECT_EQ(dialog->Dialog_state(), DialogState::Canceled);
  EXPECT_FALSE(dialog->Is_active());

  // Above the fade when it is the higher one.
  modules::generic::SetSortingOrder(*fade, 50);
  EXPECT_FALSE(files->CheckForAvailableStorageSpace(5'000'000));
  EXPECT_EQ(modules::generic::SortingOrderOf(*dialog), 51);
  dialog->Hide();

  // Unknown free space lets the work go ahead.
  files->free_storage_megabytes = [] { return std::optional<int64_t>(); };
  // A million megabytes are asked for, but an empty optional is not read as zero free space.
  EXPECT_TRUE(files->CheckForAvailableStorageSpace(1'000'000'000'000));
}

// Leaves free_storage_megabytes as it is, so the default query runs.
TEST_F(FilesManagerTest, TheSystemsFreeSpaceIsAskedForTheDataFolder) {
  // A real statvfs answer: some free space, and never a terabyte-sized need.
  EXPECT_TRUE(files->CheckForAvailableStorageSpace(0));
  // About 4.6 × 10^18 bytes, beyond the capacity of real disks, yet still within a signed 64-bit
  // integer.
  EXPECT_FALSE(files->CheckForAvailableStorageSpace(int64_t{1} << 62));
}

// Uses fixed dates because the field widths can then be compared exactly. The tm structure counts
// years from 1900 and months from 0, so month 0 must print as 01 and month 11 as 12.
TEST(FilesManagerDates, LastWriteTimeText) {
  std::tm date{};
  date.tm_year = 2020 - 1900;
  date.tm_mon = 0;
  // Single digits show that each field is padded to two places.
  date.tm_mday = 5;
  date.tm_hour = 7;
  date.tm_min = 3;
  date.tm_sec = 9;
  EXPECT_EQ(FilesManager::GenerateLastWriteTimeString(date), "2020-01-05 07:03:09");
  date.tm_mon = 11;
  date.tm_mday = 31;
  date.tm_hour = 23;
  date.tm_min = 59;
  date.tm_sec = 58;
  EXPECT_EQ(FilesManager::GenerateLastWriteTimeString(date), "2020-12-31 23:59:58");
  // A path whose time cannot be read yields an empty text.
  EXPECT_EQ(FilesManager::GenerateLastWriteTimeString(fs::path("/nonexistent/velmora")), "");
  const std::string now = FilesManager::GenerateLastWriteTimeString(fs::temp_directory_path());
  // Ten characters of date, a space and eight of time. Only the length is compared, since the
  // folder's time changes from run to run.
  EXPECT_EQ(now.size(), 19u);
}

}  // namespace
}  // namespace orvant::velmora
