/*
 * Checks how FoldersManager turns folder names, platform table entries and skating elements into
 * path strings, and how it creates folders on disk. The fixture sets the data folder and platform
 * by hand, so expected values do not depend on the machine. The manager reads its public fields
 * anew at each call, which lets a test change the image type, platform or table halfway through
 * and see the next path follow. Folder creation is static and is tried on a real temporary folder
 * instead.
 */
#include "content/folders_manager.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "engine/core/scene_object.h"
#include "engine/core/world.h"

namespace orvant::velmora {
namespace {

namespace engine = ::velmora::engine;
namespace fs = std::filesystem;

TEST(StreamHelper, BackslashesBecomeSlashesOnlyWhereTheyAreSeparators) {
  for (RuntimePlatform platform : {RuntimePlatform::Android, RuntimePlatform::IPhone,
                                   RuntimePlatform::Windows_editor, RuntimePlatform::Windows_player,
                                   RuntimePlatform::Mac_editor, RuntimePlatform::Mac_player}) {
    EXPECT_EQ(StreamHelper::ArrangeSlashes("a\\b/c", platform), "a/b/c");
  }
  // On Linux a backslash is an ordinary character in a file name, so replacing it would name a
  // different file.
  for (RuntimePlatform platform : {RuntimePlatform::Linux_editor, RuntimePlatform::Linux_player}) {
    EXPECT_EQ(StreamHelper::ArrangeSlashes("a\\b/c", platform), "a\\b/c");
  }
  EXPECT_EQ(StreamHelper::ArrangeSlashes("", RuntimePlatform::Android), "");
}

class FoldersManagerTest : public ::testing::Test {
 protected:
  FoldersManagerTest() {
    // An invented folder: the expected values are compared as text, and the tests using this
    // fixture create no files in it.
    manager->persistent_data_folder = "/home/ann/.local/share/velmora";
    manager->running_platform = RuntimePlatform::Linux_player;
  }
  engine::World world;
  engine::World::Scope scope{world};
  FoldersManager* manager = world.CreateObject("Folders Manager")->AddComponent<FoldersManager>();
};

TEST_F(FoldersManagerTest, TheDeviceLayoutLiesUnderTheDataFolder) {
  const std::string base = "/home/ann/.local/share/velmora/";
  // The component is found through its world; the test does nothing to register it.
  EXPECT_EQ(FoldersManager::Instance(world), manager);
  EXPECT_EQ(manager->GetAssetBundlesFolderOnDevice(), base + "AssetBundles");
  EXPECT_EQ(manager->GetAssetBundlesFolderOnDevice("AssetBundles_2"), base + "AssetBundles_2");
  EXPECT_EQ(manager->GetSliderTexturesFolderOnDevice(), base + "Sliders");
  EXPECT_EQ(manager->GetVersionFolderOnDevice(), base + "Version");
  EXPECT_EQ(manager->GetThemesFolderOnDevice(), base + "Themes");
  EXPECT_EQ(manager->GetTutorialsFolderOnDevice(), base + "Tutorials");
  // The file name comes from the platform table, so the expected text is built with the same
  // lookup and does not repeat the name.
  EXPECT_EQ(
      manager->GetAssetBundlesListPathOnDevice(),
      base + "AssetBundles/" +
          AssetBundlesJsonFilenameFor(manager->platform_features, RuntimePlatform::Linux_player) +
          ".json");
  EXPECT_EQ(manager->GetVersionFilePathOnDevice(),
            base + "Version/" +
                VersionFilenameFor(manager->platform_features, RuntimePlatform::Linux_player) +
                ".txt");
  EXPECT_EQ(manager->MakeApplicationDataPathForDevice("Themes", "Dark.json"),
            base + "Themes/Dark.json");
  // A part that starts with a separator stays below the data folder.
  EXPECT_EQ(manager->MakeApplicationDataFolderForDevice("/etc"), base + "/etc");

  EXPECT_EQ(manager->GetSliderTexturePathOnDevice(AvatarType::Woman, FigureSkatingAction::Axel,
                                                  FigureSkatingFeature::Jump_2_Turns,
                                                  FigureSkatingOption::Study),
            base + "Sliders/Woman AXEL 2 Turns Study.jpg");
  // The image type decides only the extension: the strip path above ended in .jpg and the next one
  // ends in .png.
  manager->slider_texture_encoding_file_type = FileEncodingType::PNG;
  EXPECT_EQ(manager->GetSliderTexturePathOnDevice(AvatarType::Woman, FigureSkatingAction::Axel,
                                                  FigureSkatingFeature::Jump_2_Turns,
                                                  FigureSkatingOption::None),
            base + "Sliders/Woman AXEL 2 Turns.png");
  // Idle without a feature has no strip. The result is an empty text, not a folder followed by a
  // bare extension, so callers can test for it.
  EXPECT_EQ(
      manager->GetSliderTexturePathOnDevice(AvatarType::Woman, FigureSkatingAction::Idle,
                                            FigureSkatingFeature::None, FigureSkatingOption::None),
      "");
  // Windows-style parts are arranged where backslashes are separators.
  manager->running_platform = RuntimePlatform::Android;
  // The doubled backslash is a single one in the string. On Android it becomes a slash, so Dark
  // turns into a folder below Themes.
  EXPECT_EQ(manager->MakeApplicationDataPathForDevice("Themes\\Dark", "a.json"),
            base + "Themes/Dark/a.json");
}

TEST_F(FoldersManagerTest, PlatformTableLookups) {
  EXPECT_EQ(manager->GetFolderForPlatform(RuntimePlatform::Android), "Android");
  EXPECT_EQ(manager->GetFolderForRunningPlatform(), "Linux");
  // Without a table the folder falls back to the platform's own name. The store name and both file
  // paths have no such fallback and come back empty, so no path ends in a nameless file.
  manager->platform_features.clear();
  EXPECT_EQ(manager->GetFolderForRunningPlatform(), "LinuxPlayer");
  EXPECT_EQ(manager->GetStoreName(), "");
  EXPECT_EQ(manager->GetVersionFilePathOnDevice(), "");
  EXPECT_EQ(manager->GetAssetBundlesListPathOnDevice(), "");
}

// The argument is the path of a file to come: its parents are created, but the last part is not.
TEST(FoldersManagerCreateFolder, MakesTheMissingParentsOfAPathPrivately) {
  const fs::path root =
      fs::temp_directory_path() / ("velmora_folders_" + std::to_string(::getpid()));
  fs::remove_all(root);
  FoldersManager::CreateFolder(root / "AssetBundles" / "deep" / "file.zip");
  EXPECT_TRUE(fs::is_directory(root / "AssetBundles" / "deep"));
  EXPECT_FALSE(fs::exists(root / "AssetBundles" / "deep" / "file.zip"));
  struct stat status {};
  // Looks at the upper folder, not the deepest one, so the permissions are checked on a parent
  // made along the way.
  ASSERT_EQ(::stat((root / "AssetBundles").c_str(), &status), 0);
  // The mask keeps the permission bits and drops the file type. 0700 gives access to the owner
  // alone, where the common umask 022 would otherwise leave 0755.
  EXPECT_EQ(status.st_mode & 0777, 0700u);
  // A file in the way is ignored, never a failure.
  std::FILE* blocker = std::fopen((root / "blocker").c_str(), "w");
  // Must stop the test here, since closing a null stream is undefined.
  ASSERT_NE(blocker, nullptr);
  std::fclose(blocker);
  // No folder can be made below a regular file. The call has to return normally and leave that
  // file as it was.
  FoldersManager::CreateFolder(root / "blocker" / "x" / "y");
  EXPECT_TRUE(fs::is_regular_file(root / "blocker"));
  fs::remove_all(root);
}

}  // namespace
}  // namespace orvant::velmora
