/*
 * Checks the names and paths that an element's archive, unpacked bundle and picture strip get on
 * the device. Avatar, action, feature and option make up one base name; the archive adds ".zip",
 * the strip adds its own extension in another folder, and the spin plays no part. A naming rule,
 * made of a generation and a suffix, can change the archive's name. An element for which a part
 * has no text gets no path at all, and neither does one whose name could not be a single file
 * name. The tests compare fixed examples first and then walk through all combinations to find
 * names used twice.
 */
#include "content/element_paths.h"

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <tuple>
#include <vector>

namespace orvant::velmora {
namespace {

namespace fs = std::filesystem;

// These lists are written out by hand because C++ cannot loop over an enum. A new enum value must
// be added here, and the expected counts below change with it. Values without a text, such as
// Auto, are included on purpose to show that they yield no file.
const AvatarType kAvatars[] = {AvatarType::Auto,  AvatarType::Dummy, AvatarType::Man,
                               AvatarType::Woman, AvatarType::Boy,   AvatarType::Girl};
const FigureSkatingAction kActions[] = {
    FigureSkatingAction::None,    FigureSkatingAction::Idle, FigureSkatingAction::Lutz,
    FigureSkatingAction::ToeLoop, FigureSkatingAction::Flip, FigureSkatingAction::Salchow,
    FigureSkatingAction::Loop,    FigureSkatingAction::Axel, FigureSkatingAction::Walk};
const FigureSkatingFeature kFeatures[] = {
    FigureSkatingFeature::None,         FigureSkatingFeature::Jump_1_Turn,
    FigureSkatingFeature::Jump_2_Turns, FigureSkatingFeature::Jump_3_Turns,
    FigureSkatingFeature::Jump_4_Turns, FigureSkatingFeature::Waltz_jump,
    FigureSkatingFeature::Standard};
const FigureSkatingOption kOptions[] = {FigureSkatingOption::None, FigureSkatingOption::Study,
                                        FigureSkatingOption::Muscles};
// The spin is walked through as well, to prove that it leaves the name alone.
const FigureSkatingSpin kSpins[] = {FigureSkatingSpin::None, FigureSkatingSpin::Counterclockwise,
                                    FigureSkatingSpin::Clockwise};

// The naming is the generation followed by the suffix, as in {"1.00", "HD"}. The default gives
// each element a name of its own without a suffix.
ElementPaths Paths(BundleNaming naming = {}) {
  return ElementPaths("/data/AssetBundles", "/data/Sliders", std::move(naming), "jpg");
}

// Sets the five fields the loops vary; the others keep their defaults.
ModelElement Element(AvatarType avatar, FigureSkatingAction action, FigureSkatingFeature feature,
                     FigureSkatingOption option, FigureSkatingSpin spin) {
  ModelElement element;
  element.Avatar_type = avatar;
  element.Action = action;
  element.Feature = feature;
  element.Option = option;
  element.Spin = spin;
  return element;
}

TEST(ElementPaths, NamesMatchTheContentServers) {
  struct Case {
    AvatarType avatar;
    FigureSkatingAction action;
    FigureSkatingFeature feature;
    FigureSkatingOption option;
    const char* name;
  };
  // The rows cover the irregular spots: "1 Turn" is singular, "TOE LOOP" has a space that the enum
  // name lacks, the waltz jump has no number, and the option None adds nothing, not even a space.
  const Case cases[] = {
      {AvatarType::Woman, FigureSkatingAction::Axel, FigureSkatingFeature::Jump_2_Turns,
       FigureSkatingOption::None, "Woman AXEL 2 Turns"},
      {AvatarType::Woman, FigureSkatingAction::Axel, FigureSkatingFeature::Jump_2_Turns,
       FigureSkatingOption::Study, "Woman AXEL 2 Turns Study"},
      {AvatarType::Man, FigureSkatingAction::ToeLoop, FigureSkatingFeature::Jump_1_Turn,
       FigureSkatingOption::None, "Man TOE LOOP 1 Turn"},
      {AvatarType::Dummy, FigureSkatingAction::Axel, FigureSkatingFeature::Waltz_jump,
       FigureSkatingOption::None, "Dummy AXEL Waltz Jump"},
  };
  const ElementPaths paths = Paths();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(paths.Bundle_name(c.avatar, c.action, c.feature, c.option), c.name);
    EXPECT_EQ(paths.Archive_filename(c.avatar, c.action, c.feature, c.option),
              std::string(c.name) + ".zip");
    // An optional path equals a plain path only when it holds a value, so these comparisons also
    // prove that the element has files.
    EXPECT_EQ(paths.ArchivePath(c.avatar, c.action, c.feature, c.option),
              fs::path("/data/AssetBundles") / (std::string(c.name) + ".zip"));
    // The unpacked bundle lies beside its archive under the same name without ".zip".
    EXPECT_EQ(paths.BundlePath(c.avatar, c.action, c.feature, c.option),
              fs::path("/data/AssetBundles") / c.name);
    // The strip keeps the name's case; only the extension is lower case.
    EXPECT_EQ(paths.StripPath(c.avatar, c.action, c.feature, c.option),
              fs::path("/data/Sliders") / (std::string(c.name) + ".jpg"));
  }
}

TEST(ElementPaths, EveryElementWithContentHasItsOwnSafeNameAndBothSpinsShareIt) {
  const ElementPaths paths = Paths();
  // Bundle name → the element (without spin) that first took it.
  std::map<std::string, std::tuple<int, int, int, int>> owners;
  // Counts elements, not spins: of the 6 × 9 × 7 × 3 = 1134 combinations, 540 must end up with a
  // name.
  int named = 0;
  for (AvatarType avatar : kAvatars) {
    for (FigureSkatingAction action : kActions) {
      for (FigureSkatingFeature feature : kFeatures) {
        for (FigureSkatingOption option : kOptions) {
          // The key leaves out the spin, just as the name does.
          const std::tuple<int, int, int, int> key{int(avatar), int(action), int(feature),
                                                   int(option)};
          // Collects the names over the three spins. It stays empty for an element without files
          // and holds one name when the spin has no influence.
          std::set<std::string> spin_names;
          for (FigureSkatingSpin spin : kSpins) {
            const ModelElement element = Element(avatar, action, feature, option, spin);
            const auto archive = paths.ArchivePath(element);
            const auto bundle = paths.BundlePath(element);
            const auto strip = paths.StripPath(element);
            // The three paths exist together or not at all, so testing the archive alone is enough
            // from here on.
            ASSERT_EQ(archive.has_value(), bundle.has_value());
            ASSERT_EQ(archive.has_value(), strip.has_value());
            if (!archive) continue;
            // One file name inside its folder: nothing can reach out of it.
            EXPECT_EQ(archive->parent_path(), fs::path("/data/AssetBundles"));
            EXPECT_EQ(bundle->parent_path(), fs::path("/data/AssetBundles"));
            EXPECT_EQ(strip->parent_path(), fs::path("/data/Sliders"));
            // The bundle's name is the bare base name without an extension, so the name rules are
            // tested on it.
            const std::string name = bundle->filename().string();
            EXPECT_TRUE(IsSafeFileName(name)) << name;
            EXPECT_EQ(name.find('/'), std::string::npos);
            EXPECT_EQ(name.find(".."), std::string::npos);
            spin_names.insert(name);
          }
          if (spin_names.empty()) continue;
          EXPECT_EQ(spin_names.size(), 1u) << "the spin changed the name";
          ++named;
          // emplace does not replace an existing entry, so a name that is already taken comes back
          // with inserted false, which means that two elements would overwrite each other's files.
          const auto [owner, inserted] = owners.emplace(*spin_names.begin(), key);
          EXPECT_TRUE(inserted) << "two elements share " << *spin_names.begin();
        }
      }
    }
  }
  // 5 avatars (Auto has none) × 6 jumps (Idle, Walk and None have no text) × 6 features
  // (None has none) × 3 options.
  EXPECT_EQ(named, 5 * 6 * 6 * 3);
}

TEST(ElementPaths, ElementsWithoutTextsHaveNoFiles) {
  const ElementPaths paths = Paths();
  // Each case takes away one text: Idle and Walk have no jump name, and None has no feature name.
  EXPECT_FALSE(paths.ArchivePath(AvatarType::Man, FigureSkatingAction::Idle,
                                 FigureSkatingFeature::Standard, FigureSkatingOption::None));
  EXPECT_FALSE(paths.ArchivePath(AvatarType::Man, FigureSkatingAction::Walk,
                                 FigureSkatingFeature::Jump_1_Turn, FigureSkatingOption::None));
  EXPECT_FALSE(paths.ArchivePath(AvatarType::Man, FigureSkatingAction::Axel,
                                 FigureSkatingFeature::None, FigureSkatingOption::None));
  // A number outside the enum must give no path, rather than a name made from a missing text.
  EXPECT_FALSE(paths.ArchivePath(static_cast<AvatarType>(42), FigureSkatingAction::Axel,
                                 FigureSkatingFeature::Jump_1_Turn, FigureSkatingOption::None));
}

TEST(ElementPaths, GenerationRulesAndSuffixes) {
  // Generation 0.90: one archive per avatar, whatever the element.
  const ElementPaths old = Paths({"0.90", ""});
  EXPECT_EQ(old.Archive_filename(AvatarType::Man, FigureSkatingAction::Axel,
                                 FigureSkatingFeature::Jump_3_Turns, FigureSkatingOption::Study),
            "Man.zip");
  // Idle without a feature has no archive under the default naming, but here the avatar alone
  // decides.
  EXPECT_EQ(old.Archive_filename(AvatarType::Man, FigureSkatingAction::Idle,
                                 FigureSkatingFeature::None, FigureSkatingOption::None),
            "Man.zip");
  // ModelBaseName takes no naming rule, so it gives the element's full name in every generation.
  EXPECT_EQ(ModelBaseName(AvatarType::Man, FigureSkatingAction::Axel,
                          FigureSkatingFeature::Jump_3_Turns, FigureSkatingOption::None),
            "Man AXEL 3 Turns");
  // ... but every element keeps a strip of its own, or all of the avatar's
  // elements would read one another's pictures.
  EXPECT_EQ(old.StripPath(AvatarType::Man, FigureSkatingAction::Axel,
                          FigureSkatingFeature::Jump_3_Turns, FigureSkatingOption::None),
            fs::path("/data/Sliders/Man AXEL 3 Turns.jpg"));
  // Gathers the strips of one avatar. All of these elements share "Woman.zip", yet no strip may
  // appear twice.
  std::set<fs::path> strips;
  for (FigureSkatingAction action : kActions) {
    for (FigureSkatingFeature feature : kFeatures) {
      for (FigureSkatingOption option : kOptions) {
        // Combinations without a text give no strip and are passed over.
        if (const auto strip = old.StripPath(AvatarType::Woman, action, feature, option)) {
          EXPECT_EQ(strip->parent_path(), fs::path("/data/Sliders"));
          // The second value of insert is false when the path was already in the set.
          EXPECT_TRUE(strips.insert(*strip).second) << "shared strip " << *strip;
        }
      }
    }
  }
  // 6 jumps × 6 features × 3 options make 108 strips, which also shows that the loop above did not
  // skip everything.
  EXPECT_EQ(strips.size(), 6u * 6u * 3u);

  // The suffix follows the base name after a space and stands before the extension.
  const ElementPaths suffixed = Paths({"1.00", "HD"});
  EXPECT_EQ(
      suffixed.Archive_filename(AvatarType::Girl, FigureSkatingAction::Loop,
                                FigureSkatingFeature::Jump_4_Turns, FigureSkatingOption::None),
      "Girl LOOP 4 Turns HD.zip");
  // A suffix that would leave the folder names no file.
  for (const char* suffix : {"x/../../etc", "a\\b", "tab\there", "/"}) {
    SCOPED_TRACE(suffix);
    // The whole path is refused instead of the suffix being cleaned. With "x/../../etc" the two
    // steps up would cancel the name and the AssetBundles folder and end at "/data/etc.zip". The
    // tab is refused as a control character.
    EXPECT_FALSE(Paths({"1.00", suffix})
                     .ArchivePath(AvatarType::Girl, FigureSkatingAction::Loop,
                                  FigureSkatingFeature::Jump_4_Turns, FigureSkatingOption::None));
  }
}

TEST(ElementPaths, SafeFileNames) {
  // Spaces and dots are allowed, even leading dots: only the exact names "." and ".." mean a
  // folder.
  for (const char* good : {"Woman AXEL 2 Turns", "a.b", "...x"}) EXPECT_TRUE(IsSafeFileName(good));
  // The backslash is refused although Linux allows it in a name, and so are control characters,
  // here the line feed and DEL (0x7f). An empty name would mean the folder itself.
  for (const char* bad : {"", ".", "..", "a/b", "a\\b", "a\nb", "\x7f"}) {
    EXPECT_FALSE(IsSafeFileName(bad)) << bad;
  }
}

}  // namespace
}  // namespace orvant::velmora
