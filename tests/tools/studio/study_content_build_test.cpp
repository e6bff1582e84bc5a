/*
 * Checks that study sequences go through the content build under the names the application looks
 * for. The first two tests compare names and parse keys without writing anything. The last builds
 * two elements into a temporary folder and follows the published data as a reader would: from the
 * catalogue file to its entry, from the entry's name to the archive, and from the archive's bytes
 * to a loaded bundle. Later steps there use what earlier ones returned, so their preconditions are
 * assertions that end the test.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <string>

#include "content/bundle_catalogue.h"
#include "content/element_paths.h"
#include "engine/bundle/bundle_loader.h"
#include "engine/platform/atomic_file.h"
#include "engine/platform/zip_archive.h"
#include "tools/studio/content_build.h"
#include "tools/studio/study_sequence.h"

namespace velmora::studio {

namespace {

namespace fs = std::filesystem;
namespace platform = ::velmora::engine::platform;

constexpr const char* kPassword = "edges-from-above";

}  // namespace

// The whole content has one study sequence a jump, named like the application
// names a study element's archive.
TEST(StudyContent, WholeContentHasTheSixStudySequences) {
  std::vector<ElementId> studies;
  for (const ElementId& element : AllContentElements()) {
    if (element.option == FigureSkatingOption::Study) studies.push_back(element);
  }
  // An exact count catches surplus or repeated studies, which the search in the loop below would
  // not notice.
  ASSERT_EQ(studies.size(), 6u);
  const orvant::velmora::BundleNaming naming;
  for (FigureSkatingAction action : StudyActions()) {
    const ElementId element = StudyElement(action);
    EXPECT_NE(std::find(studies.begin(), studies.end(), element), studies.end());
    EXPECT_EQ(BundleName(element, {}),
              orvant::velmora::BundleName(naming, element.avatar, element.action, element.feature,
                                          element.option));
  }
  // A spelled-out name fixes the format itself: the comparison above would still hold if both name
  // builders changed in the same way.
  EXPECT_EQ(BundleName(StudyElement(FigureSkatingAction::ToeLoop), {}),
            "Dummy TOE LOOP 1 Turn Study");
}

TEST(StudyContent, KeysNameElementsOrStudySequences) {
  struct Case {
    const char* key;
    bool known;
    FigureSkatingOption option;
  };
  // Lower-case keys parse too. Each unknown key differs in one part from a study that exists:
  // another avatar, two turns or a misspelt suffix. Their option is not compared, since no element
  // comes back.
  for (const Case& c :
       {Case{"Dummy-Lutz-1-Study", true, FigureSkatingOption::Study},
        Case{"dummy-toeloop-1-study", true, FigureSkatingOption::Study},
        Case{"Man-Axel-3", true, FigureSkatingOption::None}, Case{"Man-Lutz-1-Study", false, {}},
        Case{"Dummy-Lutz-2-Study", false, {}}, Case{"Dummy-Lutz-1-Studies", false, {}}}) {
    const auto element = ParseContentKey(c.key);
    ASSERT_EQ(element.has_value(), c.known) << c.key;
    if (element) {
      EXPECT_EQ(element->option, c.option) << c.key;
    }
  }
}

// A build with a study sequence publishes its archive beside the element's, and
// the application reads it all: its catalogue reader takes the entry, its path
// builder names the same archive, the archive opens with the password and its
// bundle loads with the study root.
TEST(StudyContent, BuildPublishesAStudyArchiveTheApplicationReads) {
  // The process id keeps test processes that run at the same time out of each other's folders.
  const fs::path root =
      fs::temp_directory_path() / ("velmora_study_content_" + std::to_string(::getpid()));
  fs::remove_all(root);
  ContentBuildOptions options;
  options.out = root;
  options.password = kPassword;
  options.app_version = "0.1.0";
  options.elements = {*ParseContentKey("Dummy-Axel-1"), StudyElement(FigureSkatingAction::Lutz)};
  options.threads = 2;
  const ContentBuildResult result = BuildContent(options);
  ASSERT_TRUE(result.ok) << result.error;
  ASSERT_EQ(result.catalogue.size(), 2u);

  const fs::path folder = root / "AssetBundles" / "Linux" / "1.00";
  orvant::velmora::AssetBundlesInfoCollector catalogue;
  ASSERT_TRUE(catalogue.DeserializeAssetBundlesFromJson(folder / "AssetBundlesList_Linux.json"));
  ASSERT_EQ(catalogue.Asset_bundle_files().size(), 2u);
  // Index 1 is the study because the catalogue is expected to keep the order of options.elements,
  // even with two threads building.
  const orvant::velmora::AssetBundleFileInfo& entry = catalogue.Asset_bundle_files()[1];
  EXPECT_EQ(entry.Filename, "Dummy LUTZ 1 Turn Study.zip");
  EXPECT_EQ(entry.Avatar_type, AvatarType::Dummy);
  EXPECT_EQ(entry.Action, FigureSkatingAction::Lutz);
  EXPECT_EQ(entry.Feature, FigureSkatingFeature::Jump_1_Turn);
  EXPECT_EQ(entry.Option, FigureSkatingOption::Study);
  EXPECT_EQ(entry.Spin, FigureSkatingSpin::Counterclockwise);
  EXPECT_EQ(static_cast<uint64_t>(entry.Length), fs::file_size(folder / entry.Filename));
  EXPECT_LE(entry.Length, 400'000) << "a study archive within the download budget";

  const orvant::velmora::ElementPaths paths(root / "device", root / "strips", {});
  EXPECT_EQ(paths.Archive_filename(entry.Avatar_type, entry.Action, entry.Feature, entry.Option),
            entry.Filename);

  platform::ZipStatus status{};
  const auto reader = platform::ZipReader::Open(folder / entry.Filename, &status);
  ASSERT_NE(reader, nullptr);
  // The entry inside the archive carries the archive's own name without ".zip".
  const auto bytes = reader->ReadEntry("Dummy LUTZ 1 Turn Study", kPassword, &status);
  ASSERT_TRUE(bytes.has_value());
  const auto loaded = engine::bundle::BundleLoader::LoadBytes(*bytes);
  ASSERT_TRUE(loaded.Ok()) << loaded.error;
  EXPECT_EQ(loaded.file->Default_template()->name, "Study Base");
  fs::remove_all(root);
}

}  // namespace velmora::studio
