/*
 * Checks that SetUpContent wires the folders, files, downloads, asset bundle manager and loader
 * into a World, using real files in a temporary folder. The fixture lays out a published tree, a
 * configuration and an outdated data folder. Each test then turns the configuration text into an
 * ApplicationConfiguration, passes it to SetUpContent, and runs world frames where it needs work
 * to progress. The first test makes two starts on one data folder, with and without a server, so
 * the catalogue saved by the first is what the second depends on. The other compares the paths
 * that different generations give the manager and the loader.
 */
#include "content/content_setup.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <string>
#include <tuple>
#include <vector>

#include "content/asset_bundle_prefab_loader.h"
#include "content/asset_bundles_manager.h"
#include "content/downloading_manager.h"
#include "content/files_manager.h"
#include "content/folders_manager.h"
#include "engine/core/diagnostics.h"
#include "engine/core/scene_object.h"
#include "tests/content/download_test_support.h"

namespace orvant::velmora {
namespace {

namespace fs = std::filesystem;

struct Published {
  AvatarType avatar;
  FigureSkatingAction action;
  FigureSkatingFeature feature;
  FigureSkatingOption option;
  std::size_t size;
};
// Only the first and third entries have an older copy in the data folder. The Study archive has
// none, which is why the catalogue holds three files while the list to update holds two.
const Published kPublished[] = {
    {AvatarType::Woman, FigureSkatingAction::Axel, FigureSkatingFeature::Jump_2_Turns,
     FigureSkatingOption::None, 3000},
    {AvatarType::Woman, FigureSkatingAction::Axel, FigureSkatingFeature::Jump_2_Turns,
     FigureSkatingOption::Study, 4000},
    {AvatarType::Man, FigureSkatingAction::Lutz, FigureSkatingFeature::Jump_3_Turns,
     FigureSkatingOption::None, 5000},
};

// A content tree as the content build publishes it (generation 1.00) with its catalogue,
// the private files of a configuration, and a data folder holding older copies of two of
// the archives.
class ContentSetupTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const AssetBundlesGeneration generation = DefaultAssetBundlesGeneration();
    const fs::path remote = fs::path(Tree()) / "AssetBundles/Linux/1.00";
    AssetBundlesInfoCollector catalogue;
    for (const Published& p : kPublished) {
      // The file name on disk and the name in the catalogue come from the same generation, so the
      // two cannot drift apart if the naming changes.
      const std::string name =
          generation.GetAssetBundleZipFilename(p.avatar, p.action, p.feature, p.option);
      testing::WriteFile(remote / name, testing::PatternBytes(p.size));
      AssetBundleFileInfo info;
      info.Filename = name;
      info.Length = static_cast<int64_t>(p.size);
      info.Avatar_type = p.avatar;
      info.Action = p.action;
      info.Feature = p.feature;
      info.Option = p.option;
      catalogue.Asset_bundle_files_list.push_back(info);
    }
    catalogue.SerializeAssetBundlesToJson(remote / "AssetBundlesList_Linux.json");
    // The walk has to come after the catalogue is written, because it changes only entries that
    // already exist. It fixes the modes whatever the umask was, so a server under another account
    // can read the tree.
    for (auto it = fs::recursive_directory_iterator(Tree());
         it != fs::recursive_directory_iterator(); ++it)
      ::chmod(it->path().c_str(), it->is_directory() ? 0755 : 0644);

    // These copies hold 5 and 9 bytes against the published 3000 and 5000, so they differ from the
    // catalogue in length as well as in content.
    testing::WriteFile(Data() / "AssetBundles/Woman AXEL 2 Turns.zip", "older");
    testing::WriteFile(Data() / "AssetBundles/Man LUTZ 3 Turns.zip", "older too");
    fs::create_directories(folder / "app-content");
    // The file ends in a newline, yet the tests expect the password to be "archive-secret" without
    // it.
    Private("archive-password", "archive-secret\n");
  }

  std::string Tree() const { return folder / "tree"; }
  fs::path Data() const { return fs::path(folder / "data"); }
  // Returns the full path, so a call can stand directly where a path is needed, as in
  // Configuration.
  std::string Private(const std::string& name, const std::string& text) const {
    folder.Write(name, text, 0600);
    return folder / name;
  }
  // The configuration file naming `server_url`, read as the application reads it.
  ApplicationConfiguration Configuration(const std::string& server_url) const {
    // The password file and the app-content folder named here are created by SetUp, so they exist
    // before the configuration is read.
    const std::string path =
        Private("velmora.conf", "content_server_url=" + server_url +
                                    "\narchive_password_file=" + (folder / "archive-password") +
                                    "\napp_content_dir=" + (folder / "app-content") + "\n");
    ApplicationConfigurationResult read = ReadApplicationConfiguration(path);
    EXPECT_TRUE(read.configuration) << read.error;
    // ASSERT macros need a function returning void, so a failed read is recorded by the EXPECT
    // above and the test goes on with a default configuration.
    return read.configuration ? std::move(*read.configuration) : ApplicationConfiguration{};
  }

  // The file names of the list to update, sorted.
  static std::vector<std::string> Plan(const AssetBundlesManager& manager) {
    std::vector<std::string> names;
    for (const AssetBundleDownloadingData& entry : manager.Asset_bundles_to_update())
      names.push_back(entry.Filename);
    // Sorting keeps the comparison independent of the order in which the manager lists its
    // entries.
    std::sort(names.begin(), names.end());
    return names;
  }

  testing::TempFolder folder;
};

TEST_F(ContentSetupTest, FetchesTheCatalogueAtStartAndASecondStartWithoutServerKeepsIt) {
  // The macro can return from the enclosing function to skip or fail, so it must stand in the test
  // body itself.
  VELMORA_START_CONTENT_SERVER(server, Tree());
  const std::vector<std::string> expected = {"Man LUTZ 3 Turns.zip", "Woman AXEL 2 Turns.zip"};
  ::velmora::engine::CaptureSink log;
  const ApplicationConfiguration configuration = Configuration(server.Url(""));
  {
    ::velmora::engine::World world;
    ::velmora::engine::World::Scope scope{world};
    // This World lives in an inner block, so the first start is completely torn down before the
    // log is examined and the second start begins.
    const ContentSetup content = SetUpContent(world, configuration, Data());
    ASSERT_NE(content.asset_bundles, nullptr);
    EXPECT_EQ(FoldersManager::Instance(world), content.folders);
    EXPECT_EQ(FilesManager::Instance(world), content.files);
    EXPECT_EQ(DownloadingManager::Instance(world), content.downloads);
    EXPECT_EQ(AssetBundlesManager::Instance(world), content.asset_bundles);
    // The folders name files as the catalogue's generation does.
    EXPECT_EQ(content.folders->bundle_naming.generation, "1.00");
    EXPECT_EQ(content.asset_bundles->Catalogue_device_path(),
              Data() / "AssetBundles/AssetBundlesList_Linux.json");

    // Both conditions are needed: the checking flag is also down when no check is running yet, and
    // a non-empty list alone could be seen in the middle of a check.
    ASSERT_TRUE(testing::RunFramesUntil(world, [&] {
      return !content.asset_bundles->Asset_bundles_are_checking() &&
             !content.asset_bundles->Asset_bundles_to_update().empty();
    }));
    EXPECT_EQ(content.asset_bundles->All_asset_bundles_info_collector().Asset_bundle_files().size(),
              3u);
    EXPECT_EQ(Plan(*content.asset_bundles), expected);
    EXPECT_TRUE(fs::exists(content.asset_bundles->Catalogue_device_path()));

    // The archive password for whoever opens the archives, unscrambled at each call.
    const AssetBundlesManager::PasswordSource password = content.asset_bundles->Password_source();
    EXPECT_EQ(password().View(), "archive-secret");
  }
  // Neither the address nor the password went to the log.
  for (const auto& record : log.Records()) {
    // The sink was created before the World and the records are read after it is gone, so messages
    // from start, check and teardown are all covered.
    EXPECT_EQ(record.text.find(server.Url("")), std::string::npos) << record.text;
    EXPECT_EQ(record.text.find("archive-secret"), std::string::npos) << record.text;
  }

  // The next start finds no server: the device copy still tells what is published.
  const std::string closed = "http://127.0.0.1:" + std::to_string(testing::FreeLocalPort());
  const ApplicationConfiguration offline = Configuration(closed);
  ::velmora::engine::World world;
  ::velmora::engine::World::Scope scope{world};
  // Data() is the same folder as before, now holding the catalogue that the first start saved.
  const ContentSetup content = SetUpContent(world, offline, Data());
  ASSERT_TRUE(testing::RunFramesUntil(world, [&] {
    return !content.asset_bundles->Asset_bundles_are_checking() &&
           !content.asset_bundles->Asset_bundles_to_update().empty();
  }));
  // No server answers at this address, so the three entries can only come from the device copy.
  EXPECT_EQ(content.asset_bundles->All_asset_bundles_info_collector().Asset_bundle_files().size(),
            3u);
  EXPECT_EQ(Plan(*content.asset_bundles), expected);
}

TEST_F(ContentSetupTest, TheCurrentGenerationNamesTheDeviceFilesAndThePasswordEndsWithTheManager) {
  AssetBundlesGeneration old_generation = DefaultAssetBundlesGeneration();
  old_generation.generation = "0.90";
  old_generation.asset_bundles_folder = "AssetBundles_090";
  AssetBundlesGeneration suffixed = DefaultAssetBundlesGeneration();
  suffixed.generation = "1.10";
  suffixed.asset_bundles_folder = "AssetBundles_110";
  suffixed.prefab_suffix = "HD";
  ContentSetupOptions options;
  // The list runs from oldest to newest. An empty current generation, or "2.00" which is not
  // listed, selects the last entry, "1.10"; "0.90" selects the first.
  options.generations = {old_generation, suffixed};
  // Without a check at start no catalogue is needed, so the test can name an address where it runs
  // no server.
  options.check_on_start = false;

  ModelElement study;
  study.Avatar_type = AvatarType::Woman;
  study.Action = FigureSkatingAction::Axel;
  study.Feature = FigureSkatingFeature::Jump_2_Turns;
  study.Option = FigureSkatingOption::Study;
  // The generation, its device folder, its archive name and the loader's generations.
  for (const auto& [current, folder_name, archive, opened] :
       {std::tuple{"0.90", "AssetBundles_090", "Woman.zip", std::vector<std::string>{"0.90"}},
        std::tuple{"", "AssetBundles_110", "Woman AXEL 2 Turns Study HD.zip",
                   std::vector<std::string>{"1.10", "0.90"}},
        std::tuple{"2.00", "AssetBundles_110", "Woman AXEL 2 Turns Study HD.zip",
                   std::vector<std::string>{"1.10", "0.90"}}}) {
    ::velmora::engine::World world;
    ::velmora::engine::World::Scope scope{world};
    options.current_generation = current;
    const ContentSetup content =
        SetUpContent(world, Configuration("http://127.0.0.1:9"), Data(), options);
    // For "0.90" the Study jump maps to AssetBundles_090/Woman.zip, one archive for the avatar.
    // For "1.10" it maps to AssetBundles_110 with the suffix: "Woman AXEL 2 Turns Study HD.zip".
    const ElementPaths paths = content.asset_bundles->Element_paths();
    EXPECT_EQ(paths.Asset_bundles_folder().string(), (Data() / folder_name).string()) << current;
    EXPECT_EQ(paths.ArchivePath(AvatarType::Woman, FigureSkatingAction::Axel,
                                FigureSkatingFeature::Jump_2_Turns, FigureSkatingOption::Study),
              Data() / folder_name / archive)
        << current;
    EXPECT_EQ(content.folders->Element_paths().Naming().generation,
              content.asset_bundles->Current_asset_bundle_generation()->generation);
    // The loader opens the archive the downloads write, and tries older generations' names.
    EXPECT_EQ(content.loader->ArchivePath(study), *paths.ArchivePath(study)) << current;
    EXPECT_EQ(content.loader->UnpackedPath(study), *paths.BundlePath(study)) << current;
    std::vector<std::string> loader_generations;
    for (const BundleGenerationNaming& naming : content.loader->generations)
      loader_generations.push_back(naming.generation);
    // The order matters: the loader starts at the current generation and goes back to older ones.
    // With "0.90" current, the newer "1.10" must not appear.
    EXPECT_EQ(loader_generations, opened) << current;

    // The source is taken before the manager is destroyed and called again afterwards, so it must
    // cope with outliving its manager and then yield an empty text.
    AssetBundlesManager::PasswordSource password = content.asset_bundles->Password_source();
    EXPECT_EQ(password().View(), "archive-secret");
    world.Destroy(&content.asset_bundles->Object());
    world.Frame(1.0f / 60.0f);
    EXPECT_TRUE(password().Empty()) << current;
  }
}

}  // namespace
}  // namespace orvant::velmora
