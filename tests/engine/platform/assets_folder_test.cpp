#include "engine/platform/assets_folder.h"

#include <gtest/gtest.h>

#include <map>

#include "tests/engine/platform/fake_environment.h"
#include "tests/engine/platform/test_folder.h"

namespace velmora::engine::platform {
namespace {

namespace fs = std::filesystem;
using testing::FakeEnvironment;
using testing::TestFolder;
using testing::WriteText;

// One tree with every place the lookup knows:
//   root/prefix/bin/velmora  + root/prefix/share/velmora      (installed)
//   root/build/apps/velmora/velmora + root/build/velmora-assets-dir.txt -> root/source/assets
//   root/override                                              ($VELMORA_ASSETS_DIR)
class AssetsFolderTree : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const char* folder : {"prefix/bin", "prefix/share/velmora", "build/apps/velmora",
                               "source/assets", "override", "bare/bin"}) {
      fs::create_directories(root_ / folder);
    }
    WriteText(root_ / "build" / kBuildTreeAssetsFile,
              (root_.Path() / "source/assets").string() + "\n");
  }
  fs::path P(const char* relative) const { return root_.Path() / relative; }
  TestFolder root_;
};

TEST_F(AssetsFolderTree, TheOverrideThenTheInstalledLayoutThenTheBuildTree) {
  struct Case {
    const char* executable;
    std::map<std::string, std::string> environment;
    const char* expected;  // relative to the tree
  };
  const std::string override_folder = P("override").string();
  const Case cases[] = {
      {"prefix/bin/velmora", {}, "prefix/share/velmora"},
      {"prefix/bin/velmora", {{kAssetsFolderVariable, override_folder}}, "override"},
      {"prefix/bin/velmora", {{kAssetsFolderVariable, ""}}, "prefix/share/velmora"},
      {"build/apps/velmora/velmora", {}, "source/assets"},
      {"build/apps/velmora/velmora", {{kAssetsFolderVariable, override_folder}}, "override"},
      // A test program deeper in the build tree finds the same file.
      {"build/tests/engine/platform/some_tests", {}, "source/assets"},
  };
  for (const Case& c : cases) {
    const AssetsFolderLookup lookup =
        FindAssetsFolder(P(c.executable), FakeEnvironment(c.environment));
    EXPECT_EQ(lookup.folder, P(c.expected)) << c.executable << " " << lookup.error;
    EXPECT_TRUE(lookup.error.empty()) << lookup.error;
  }
}

TEST_F(AssetsFolderTree, TheInstalledLayoutWinsOverABuildTreeAroundIt) {
  // An install into a folder of the build tree must not read the source tree.
  fs::create_directories(P("build/stage/bin"));
  fs::create_directories(P("build/stage/share/velmora"));
  EXPECT_EQ(FindAssetsFolder(P("build/stage/bin/velmora"), FakeEnvironment({})).folder,
            P("build/stage/share/velmora"));
}

TEST_F(AssetsFolderTree, ARelativeBuildTreeEntryIsTakenFromItsOwnFolder) {
  WriteText(P("build") / kBuildTreeAssetsFile, "../source/assets\r\n");
  EXPECT_EQ(FindAssetsFolder(P("build/apps/velmora/velmora"), FakeEnvironment({})).folder,
            P("source/assets"));
}

TEST_F(AssetsFolderTree, NothingFoundNamesThePlacesTried) {
  const AssetsFolderLookup bare = FindAssetsFolder(P("bare/bin/velmora"), FakeEnvironment({}));
  EXPECT_TRUE(bare.folder.empty());
  EXPECT_NE(bare.error.find(P("bare/share/velmora").string()), std::string::npos) << bare.error;
  EXPECT_NE(bare.error.find(kAssetsFolderVariable), std::string::npos) << bare.error;

  // The build tree's file names a folder that is gone.
  fs::remove_all(P("source"));
  const AssetsFolderLookup built =
      FindAssetsFolder(P("build/apps/velmora/velmora"), FakeEnvironment({}));
  EXPECT_TRUE(built.folder.empty());
  EXPECT_NE(built.error.find(P("source/assets").string()), std::string::npos) << built.error;

  // A wrong override is reported, not passed over for the installed folder.
  const AssetsFolderLookup wrong = FindAssetsFolder(
      P("prefix/bin/velmora"), FakeEnvironment({{kAssetsFolderVariable, P("missing").string()}}));
  EXPECT_TRUE(wrong.folder.empty());
  EXPECT_NE(wrong.error.find(P("missing").string()), std::string::npos) << wrong.error;

  EXPECT_TRUE(FindAssetsFolder({}, FakeEnvironment({})).folder.empty());
}

TEST(AssetsFolder, ThisTestProgramFindsTheSourceTreeAssets) {
  // The test runs from the build tree, where velmora-assets-dir.txt leads to the source tree.
  EXPECT_EQ(ProcessAssetsFolder().error, "");
  EXPECT_TRUE(fs::is_directory(AssetsFolder() / "localization")) << AssetsFolder();
  EXPECT_EQ(ExecutablePath().filename(), "velmora_engine_platform_tests");
}

}  // namespace
}  // namespace velmora::engine::platform
