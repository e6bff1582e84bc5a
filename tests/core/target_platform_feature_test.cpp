/*
 * Pins the table that maps each runtime platform to its folder, version file, bundle list and
 * store name, and the lookups that search it. The first test fixes both the content and the order
 * of the default rows, and the lookup test relies on that order when it erases rows by index. The
 * last test ties the platform the program runs on to its row.
 */
#include "core/target_platform_feature.h"

#include <gtest/gtest.h>

namespace orvant::velmora {
namespace {

TEST(TargetPlatformFeature, DefaultRowsInOrderWithLinuxRows) {
  struct Row {
    RuntimePlatform platform;
    const char* folder;
    const char* version;
    const char* catalogue;
    const char* store;
  };
  const Row expected[] = {
      {RuntimePlatform::Android, "Android", "AppVersion_Android", "AssetBundlesList_Android",
       "Google Play Market"},
      {RuntimePlatform::IPhone, "iOS", "AppVersion_iOS", "AssetBundlesList_iOS", "Apple App Store"},
      {RuntimePlatform::Windows_editor, "Windows", "AppVersion_Windows", "AssetBundlesList_Windows",
       "Microsoft Store"},
      {RuntimePlatform::Windows_player, "Windows", "AppVersion_Windows", "AssetBundlesList_Windows",
       "Microsoft Store"},
      {RuntimePlatform::Mac_editor, "macOS", "AppVersion_macOS", "AssetBundlesList_macOS",
       "Apple App Store"},
      {RuntimePlatform::Mac_player, "macOS", "AppVersion_macOS", "AssetBundlesList_macOS",
       "Apple App Store"},
      {RuntimePlatform::Linux_editor, "Linux", "AppVersion_Linux", "AssetBundlesList_Linux", ""},
      {RuntimePlatform::Linux_player, "Linux", "AppVersion_Linux", "AssetBundlesList_Linux", ""},
  };
  const auto rows = DefaultTargetPlatformFeatures();
  // Stops here on a different size, since the loop below indexes expected by the row count of the
  // other table.
  ASSERT_EQ(rows.size(), std::size(expected));
  for (std::size_t i = 0; i < rows.size(); ++i) {
    // Adds the row index to a failure message, as several rows share the same texts.
    SCOPED_TRACE(i);
    EXPECT_EQ(rows[i].Target_platform, expected[i].platform);
    EXPECT_EQ(rows[i].Runtime_folder, expected[i].folder);
    EXPECT_EQ(rows[i].Version_filename, expected[i].version);
    EXPECT_EQ(rows[i].Asset_bundles_json_filename, expected[i].catalogue);
    EXPECT_EQ(rows[i].Store_name, expected[i].store);
    EXPECT_EQ(rows[i].Store_reference, "");
  }
}

TEST(TargetPlatformFeature, RecordDefaultsAreTheWindowsEditor) {
  const TargetPlatformFeature record;
  EXPECT_EQ(record.Target_platform, RuntimePlatform::Windows_editor);
  EXPECT_EQ(record.Runtime_folder, "Windows");
  EXPECT_EQ(record.Version_filename, "");
}

TEST(TargetPlatformFeature, LookupTakesFirstRowAndFallsBackToPlatformName) {
  std::vector<TargetPlatformFeature> rows = DefaultTargetPlatformFeatures();
  // A second Android row behind the default one: a lookup that took the last match would return
  // "Second".
  TargetPlatformFeature shadow;
  shadow.Target_platform = RuntimePlatform::Android;
  shadow.Runtime_folder = "Second";
  rows.push_back(shadow);
  EXPECT_EQ(RuntimeFolderFor(rows, RuntimePlatform::Android), "Android");

  // Indexes 6 and 7 are the two Linux rows; the end of the range is exclusive, so the shadow row
  // at index 8 stays.
  rows.erase(rows.begin() + 6, rows.begin() + 8);  // no Linux rows
  // Without a row the folder falls back to the platform's own name, "LinuxPlayer" and not the
  // table's "Linux", while the other lookups below give an empty text.
  EXPECT_EQ(RuntimeFolderFor(rows, RuntimePlatform::Linux_player), "LinuxPlayer");
  EXPECT_EQ(VersionFilenameFor(rows, RuntimePlatform::Linux_player), "");
  EXPECT_EQ(AssetBundlesJsonFilenameFor(rows, RuntimePlatform::Linux_player), "");
  EXPECT_EQ(StoreNameFor(rows, RuntimePlatform::Linux_player), "");
  EXPECT_EQ(StoreNameFor(rows, RuntimePlatform::Mac_player), "Apple App Store");
}

TEST(TargetPlatformFeature, DesktopLinuxRunsAsLinuxPlayer) {
  EXPECT_EQ(RuntimePlatformOf(::velmora::engine::platform::PlatformId::Linux),
            RuntimePlatform::Linux_player);
  // Depends on the machine: it holds only where the tests run on Linux.
  EXPECT_EQ(RuntimeFolderFor(DefaultTargetPlatformFeatures(), CurrentRuntimePlatform()), "Linux");
}

}  // namespace
}  // namespace orvant::velmora
