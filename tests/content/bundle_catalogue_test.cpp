#include "content/bundle_catalogue.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/content/download_test_support.h"

namespace orvant::velmora {
namespace {

AssetBundlesGeneration Generation(std::string version) {
  AssetBundlesGeneration generation;
  generation.generation = std::move(version);
  generation.generation_remote_folder = generation.generation;
  return generation;
}

AssetBundleFileInfo Entry(std::string filename, int64_t length, AvatarType avatar,
                          FigureSkatingAction action, FigureSkatingFeature feature) {
  AssetBundleFileInfo info;
  info.Filename = std::move(filename);
  info.Length = length;
  info.Avatar_type = avatar;
  info.Action = action;
  info.Feature = feature;
  info.Spin = FigureSkatingSpin::Counterclockwise;
  return info;
}

TEST(BundleCatalogue, ArchiveNamesFollowTheGeneration) {
  const AssetBundlesGeneration current = Generation("1.00");
  EXPECT_EQ(current.GetAssetBundleZipFilename(AvatarType::Woman, FigureSkatingAction::Axel,
                                              FigureSkatingFeature::Jump_2_Turns,
                                              FigureSkatingOption::None),
            "Woman AXEL 2 Turns.zip");
  EXPECT_EQ(
      current.GetAssetBundleName(AvatarType::Woman, FigureSkatingAction::Axel,
                                 FigureSkatingFeature::Jump_2_Turns, FigureSkatingOption::Study),
      "Woman AXEL 2 Turns Study");
  AssetBundlesGeneration suffixed = current;
  suffixed.prefab_suffix = "HD";
  EXPECT_EQ(
      suffixed.GetAssetBundleName(AvatarType::Man, FigureSkatingAction::ToeLoop,
                                  FigureSkatingFeature::Jump_1_Turn, FigureSkatingOption::None),
      "Man TOE LOOP 1 Turn HD");
  EXPECT_TRUE(current.HasModelsThatShouldBeDownloadedAsAssetBundles(AvatarType::Dummy));

  const AssetBundlesGeneration old = Generation("0.90");
  EXPECT_EQ(
      old.GetAssetBundleZipFilename(AvatarType::Man, FigureSkatingAction::Lutz,
                                    FigureSkatingFeature::Jump_3_Turns, FigureSkatingOption::Study),
      "Man.zip");
  EXPECT_EQ(AssetBundlesGeneration::GetModelBaseName(AvatarType::Man, FigureSkatingAction::Lutz,
                                                     FigureSkatingFeature::Jump_3_Turns,
                                                     FigureSkatingOption::None),
            "Man LUTZ 3 Turns");
  EXPECT_FALSE(old.HasModelsThatShouldBeDownloadedAsAssetBundles(AvatarType::Dummy));
  EXPECT_TRUE(old.HasModelsThatShouldBeDownloadedAsAssetBundles(AvatarType::Man));

  EXPECT_EQ(
      AssetBundleRemoteUrl("https://cdn.test/base/", current, "Linux", "Woman AXEL 2 Turns.zip"),
      "https://cdn.test/base/AssetBundles/Linux/1.00/Woman%20AXEL%202%20Turns.zip");
}

TEST(BundleCatalogue, JsonReadsMembersWithTheirDefaultsAndKeepsTheListOnBadInput) {
  AssetBundlesInfoCollector collector;
  ASSERT_TRUE(collector.DeserializeAssetBundlesFromText(R"({"Asset_bundle_files_list": [
      {"Filename": "Man AXEL 1 Turn.zip", "Time": "2020-01-01T00:00:00Z", "Length": 5000000000,
       "Avatar_type": 1, "Action": 7, "Feature": 1, "Option": 0, "Spin": 1, "Sha256": "ab"},
      {"Filename": 5, "Extra": true}, 7]})"));
  ASSERT_EQ(collector.Asset_bundle_files().size(), 2u);
  const AssetBundleFileInfo& full = collector.Asset_bundle_files()[0];
  EXPECT_EQ(full.Length, 5000000000);
  EXPECT_EQ(full.Avatar_type, AvatarType::Man);
  EXPECT_EQ(full.Action, FigureSkatingAction::Axel);
  EXPECT_EQ(full.Sha256, "ab");
  const AssetBundleFileInfo& empty = collector.Asset_bundle_files()[1];
  EXPECT_EQ(empty.Filename, "");
  EXPECT_EQ(empty.Length, 0);
  EXPECT_EQ(empty.Feature, FigureSkatingFeature::None);
  EXPECT_EQ(empty.Avatar_type, AvatarType::Dummy);

  for (const char* bad :
       {"", "not json", "[1, 2]", "{\"Asset_bundle_files_list\": [", "\"text\""}) {
    EXPECT_FALSE(collector.DeserializeAssetBundlesFromText(bad)) << bad;
    EXPECT_EQ(collector.Asset_bundle_files().size(), 2u) << bad;
  }

  // Written and read back through a file; a missing file changes nothing.
  testing::TempFolder folder;
  const std::string path = folder.Path() + "/AssetBundlesList_Linux.json";
  collector.SerializeAssetBundlesToJson(path);
  AssetBundlesInfoCollector again;
  ASSERT_TRUE(again.DeserializeAssetBundlesFromJson(path));
  ASSERT_EQ(again.Asset_bundle_files().size(), 2u);
  EXPECT_EQ(again.Asset_bundle_files()[0].Filename, "Man AXEL 1 Turn.zip");
  EXPECT_EQ(again.Asset_bundle_files()[0].Sha256, "ab");
  EXPECT_FALSE(again.DeserializeAssetBundlesFromJson(folder.Path() + "/missing.json"));
  EXPECT_EQ(again.Asset_bundle_files().size(), 2u);
}

TEST(BundleCatalogue, PlanListsDeviceArchivesWhoseSizeDiffers) {
  const AssetBundlesGeneration generation = Generation("1.00");
  std::vector<AssetBundleFileInfo> catalogue = {
      Entry("Man AXEL 1 Turn.zip", 1000, AvatarType::Man, FigureSkatingAction::Axel,
            FigureSkatingFeature::Jump_1_Turn),
      Entry("Man LUTZ 2 Turns.zip", 2000, AvatarType::Man, FigureSkatingAction::Lutz,
            FigureSkatingFeature::Jump_2_Turns),
      // Its identity names another file: not trusted with this one.
      Entry("Woman FLIP 1 Turn.zip", 3000, AvatarType::Man, FigureSkatingAction::Axel,
            FigureSkatingFeature::Jump_1_Turn),
      Entry("Man LOOP 1 Turn.zip", 4000, AvatarType::Man, FigureSkatingAction::Loop,
            FigureSkatingFeature::Jump_1_Turn),
  };
  catalogue[0].Time = "2031-01-01T00:00:00Z";
  catalogue[1].Sha256 = std::string(64, 'c');
  const std::vector<DeviceArchiveFile> device = {
      {"Man AXEL 1 Turn.zip", 1000},   // same size, other time: up to date
      {"Man LUTZ 2 Turns.zip", 1999},  // differs
      {"Woman FLIP 1 Turn.zip", 1},    // its entry's identity does not name it
      {"Dummy AXEL 1 Turn.zip", 5},    // not in the catalogue
  };
  const auto plan = PlanAssetBundlesToUpdate(catalogue, generation, device);
  ASSERT_EQ(plan.size(), 1u);
  EXPECT_EQ(plan[0].Filename, "Man LUTZ 2 Turns.zip");
  EXPECT_EQ(plan[0].File_size_in_bytes, 2000);
  EXPECT_FLOAT_EQ(plan[0].File_size_in_megabytes, 0.002f);
  EXPECT_EQ(plan[0].Sha256, std::string(64, 'c'));
  EXPECT_EQ(plan[0].Spin, FigureSkatingSpin::Counterclockwise);
  EXPECT_TRUE(PlanAssetBundlesToUpdate({}, generation, device).empty());

  // The device folder lists only its .zip files.
  testing::TempFolder folder;
  testing::WriteFile(std::filesystem::path(folder.Path()) / "Man AXEL 1 Turn.zip", "abc");
  testing::WriteFile(std::filesystem::path(folder.Path()) / "Man AXEL 1 Turn.zip.part", "ab");
  testing::WriteFile(std::filesystem::path(folder.Path()) / "Man AXEL 1 Turn", "unpacked");
  const auto listed = ListDeviceArchives(folder.Path());
  ASSERT_EQ(listed.size(), 1u);
  EXPECT_EQ(listed[0].name, "Man AXEL 1 Turn.zip");
  EXPECT_EQ(listed[0].size, 3);
  EXPECT_TRUE(ListDeviceArchives(folder.Path() + "/missing").empty());
}

}  // namespace
}  // namespace orvant::velmora
