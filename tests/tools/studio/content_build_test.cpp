/*
 * Runs the content build on a small set of elements in temporary folders and reads the output back
 * through the zip reader, a JSON parser and the hash function, so the files are checked as a
 * client would meet them. Tests that only read share one build through a fixture; tests that vary
 * the options build their own trees and compare them as maps from path to bytes. The remaining
 * tests cover the rules the build rests on: bundle names, companion keys, version text, the
 * archive writer and where the password comes from.
 */
#include "tools/studio/content_build.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <random>
#include <string>

#include "core/enumerations.h"
#include "engine/platform/atomic_file.h"
#include "engine/platform/crypto.h"
#include "engine/platform/zip_archive.h"
#include "tools/studio/app_content.h"
#include "tools/studio/archive_writer.h"
#include "tools/studio/avatar.h"
#include "tools/studio/jump_bundle.h"
#include "tools/studio/jump_synthesis.h"
#include "tools/studio/version_file.h"

namespace velmora::studio {

namespace {

namespace fs = std::filesystem;
namespace platform = ::velmora::engine::platform;

// The shared build seals its archives with this, and the archive test opens them with it. That
// test also tries a variant with only the last letter's case changed, so change both together.
constexpr const char* kPassword = "ice-and-edges";

// The process id keeps test runs that go on side by side apart. Within one process the name alone
// tells folders apart, so asking again for a name still in use wipes that folder.
fs::path FreshFolder(const std::string& name) {
  const fs::path folder = fs::temp_directory_path() /
                          ("velmora_content_test_" + std::to_string(::getpid()) + "_" + name);
  // remove_all accepts a path that does not exist, so a first use and leftovers of an earlier run
  // take the same route.
  fs::remove_all(folder);
  fs::create_directories(folder);
  return folder;
}

// A failed read is recorded as a test failure, but the caller carries on with an empty vector,
// because a fatal assertion cannot be used in a function that returns a value.
std::vector<uint8_t> ReadBytes(const fs::path& path) {
  auto bytes = platform::ReadWholeFile(path);
  EXPECT_TRUE(bytes.has_value()) << path;
  return bytes.value_or(std::vector<uint8_t>{});
}

std::string ReadText(const fs::path& path) {
  const std::vector<uint8_t> bytes = ReadBytes(path);
  return {bytes.begin(), bytes.end()};
}

// The defaults, no option and counterclockwise, are what the catalogue test expects as Option 0
// and Spin 1.
ElementId Element(AvatarType avatar, FigureSkatingAction action, FigureSkatingFeature feature,
                  FigureSkatingOption option = FigureSkatingOption::None,
                  FigureSkatingSpin spin = FigureSkatingSpin::Counterclockwise) {
  return {avatar, action, feature, option, spin};
}

// Three elements that differ in every catalogue member that can differ.
std::vector<ElementId> Subset() {
  // The order matters: catalogue entries are compared with this list index by index, and tests
  // pick the Axel as element 0, the Toe loop as 1 and the Waltz jump as 2.
  return {
      Element(AvatarType::Man, FigureSkatingAction::Axel, FigureSkatingFeature::Jump_2_Turns),
      Element(AvatarType::Woman, FigureSkatingAction::ToeLoop, FigureSkatingFeature::Jump_1_Turn),
      Element(AvatarType::Dummy, FigureSkatingAction::Axel, FigureSkatingFeature::Waltz_jump)};
}

// Leaves app_content and the progress callbacks unset; tests that need the companion bundles set
// them on the returned options.
ContentBuildOptions SubsetOptions(const fs::path& out, unsigned threads) {
  ContentBuildOptions options;
  options.out = out;
  options.password = kPassword;
  options.app_version = "0.1.0";
  options.elements = Subset();
  options.threads = threads;
  return options;
}

// Every regular file under `root`, by relative path.
std::map<std::string, std::vector<uint8_t>> TreeOf(const fs::path& root) {
  // The map sorts by path, so the order in which the directory iterator happens to visit files
  // does not affect a comparison of two trees.
  std::map<std::string, std::vector<uint8_t>> files;
  for (const auto& entry : fs::recursive_directory_iterator(root)) {
    if (entry.is_regular_file()) {
      // Paths relative to the root let trees in differently named folders compare equal.
      files[fs::relative(entry.path(), root).string()] = ReadBytes(entry.path());
    }
  }
  return files;
}

// One build of the subset, shared by the tests that only read it.
class ContentBuildTree : public ::testing::Test {
 protected:
  // Runs once, before the first test of the suite. A failed build is not reported here, so the
  // tests using the result first assert that it is ok, which also prints the build's error.
  static void SetUpTestSuite() {
    root_ = new fs::path(FreshFolder("tree"));
    result_ = new ContentBuildResult(BuildContent(SubsetOptions(*root_, 2)));
  }
  // The folder has to be removed while root_ still points at its path, so the deletes come last.
  static void TearDownTestSuite() {
    fs::remove_all(*root_);
    delete result_;
    delete root_;
  }
  static fs::path Folder(const std::string& platform_folder) {
    return *root_ / "AssetBundles" / platform_folder / "1.00";
  }
  // Null until SetUpTestSuite has run; both objects are owned by the suite and freed in
  // TearDownTestSuite.
  static fs::path* root_;
  static ContentBuildResult* result_;
};
fs::path* ContentBuildTree::root_ = nullptr;
ContentBuildResult* ContentBuildTree::result_ = nullptr;

TEST(BundleNaming, FollowsGenerationRules) {
  ContentGeneration current;
  ContentGeneration first;
  first.generation = "0.90";
  ContentGeneration suffixed;
  suffixed.prefab_suffix = "HD";
  const ElementId woman_axel_2 =
      Element(AvatarType::Woman, FigureSkatingAction::Axel, FigureSkatingFeature::Jump_2_Turns);
  // Each case points at one of the generations declared above, which therefore have to outlive the
  // table.
  struct Case {
    ElementId element;
    const ContentGeneration* generation;
    std::string name;
  } cases[] = {
      {woman_axel_2, &current, "Woman AXEL 2 Turns"},
      {Element(AvatarType::Woman, FigureSkatingAction::Axel, FigureSkatingFeature::Jump_2_Turns,
               FigureSkatingOption::Study),
       &current, "Woman AXEL 2 Turns Study"},
      // Options other than Study contribute an empty text after the space.
      {Element(AvatarType::Woman, FigureSkatingAction::Axel, FigureSkatingFeature::Jump_2_Turns,
               FigureSkatingOption::Muscles),
       &current, "Woman AXEL 2 Turns "},
      // One archive serves both spins.
      {Element(AvatarType::Woman, FigureSkatingAction::Axel, FigureSkatingFeature::Jump_2_Turns,
               FigureSkatingOption::None, FigureSkatingSpin::Clockwise),
       &current, "Woman AXEL 2 Turns"},
      {Element(AvatarType::Man, FigureSkatingAction::ToeLoop, FigureSkatingFeature::Jump_1_Turn),
       &current, "Man TOE LOOP 1 Turn"},
      {Element(AvatarType::Dummy, FigureSkatingAction::Axel, FigureSkatingFeature::Waltz_jump),
       &current, "Dummy AXEL Waltz Jump"},
      {woman_axel_2, &first, "Woman"},
      {woman_axel_2, &suffixed, "Woman AXEL 2 Turns HD"},
  };
  for (const Case& c : cases) EXPECT_EQ(BundleName(c.element, *c.generation), c.name);
}

TEST_F(ContentBuildTree, WritesEveryPlatformFolder) {
  ASSERT_TRUE(result_->ok) << result_->error;
  const std::vector<std::string> folders = {"Android", "iOS", "Windows", "macOS", "Linux"};
  // The loop indexes the platform list by the positions of the expected folders, so the sizes must
  // agree first.
  ASSERT_EQ(ContentPlatforms().size(), folders.size());
  for (size_t i = 0; i < folders.size(); ++i) {
    const ContentPlatform& row = ContentPlatforms()[i];
    EXPECT_EQ(row.runtime_folder, folders[i]);
    // The version files lie at the root of the tree, outside AssetBundles, one for each platform.
    EXPECT_EQ(ReadText(*root_ / ("AppVersion_" + folders[i] + ".txt")), "0.1.0");
    const fs::path folder = Folder(folders[i]);
    EXPECT_TRUE(fs::is_regular_file(folder / ("AssetBundlesList_" + folders[i] + ".json")));
    for (const ElementId& element : Subset()) {
      // The empty braces stand for a default generation, the one the build options leave in place.
      const fs::path archive = folder / (BundleName(element, {}) + ".zip");
      // The same archive bytes in every folder: one build serves all platforms.
      EXPECT_EQ(ReadBytes(archive), ReadBytes(Folder("Linux") / archive.filename())) << archive;
    }
  }
}

TEST_F(ContentBuildTree, CatalogueMatchesTheFormatMemberByMember) {
  ASSERT_TRUE(result_->ok) << result_->error;
  const std::string text = ReadText(Folder("Android") / "AssetBundlesList_Android.json");
  // Only the file name carries the platform; the catalogue text is the same.
  EXPECT_EQ(ReadText(Folder("Linux") / "AssetBundlesList_Linux.json"), text);
  // ordered_json keeps members in file order.
  const nlohmann::ordered_json catalogue = nlohmann::ordered_json::parse(text);
  ASSERT_TRUE(catalogue.is_object());
  ASSERT_EQ(catalogue.size(), 1u);
  const auto& list = catalogue.at("Asset_bundle_files_list");
  ASSERT_TRUE(list.is_array());
  // Guards the loop below, which pairs each entry with the element at the same index.
  ASSERT_EQ(list.size(), Subset().size());
  const std::vector<std::string> order = {"Filename", "Time",   "Length", "Avatar_type", "Action",
                                          "Feature",  "Option", "Spin",   "Sha256"};
  for (size_t i = 0; i < list.size(); ++i) {
    const auto& entry = list[i];
    const ElementId element = Subset()[i];
    std::vector<std::string> names;
    for (const auto& member : entry.items()) names.push_back(member.key());
    // Comparing the key lists checks three things at once: no member is missing, none is extra,
    // and the order is kept. A plain nlohmann::json would have sorted the keys by name and hidden
    // a change of order.
    EXPECT_EQ(names, order);
    // Reading a member as a string throws when it holds another type, so the types are asserted
    // before the values are read.
    ASSERT_TRUE(entry["Filename"].is_string());
    ASSERT_TRUE(entry["Time"].is_string());
    ASSERT_TRUE(entry["Sha256"].is_string());
    for (const char* integer : {"Length", "Avatar_type", "Action", "Feature", "Option", "Spin"}) {
      // A number written with a fraction, such as 5.0, parses as floating point and fails this.
      EXPECT_TRUE(entry[integer].is_number_integer()) << integer;
    }
    const std::string filename = entry["Filename"].get<std::string>();
    EXPECT_EQ(filename, BundleName(element, {}) + ".zip");
    const fs::path archive = Folder("Android") / filename;
    // Length and Sha256 describe the zip file as it is served, not the bundle inside it.
    EXPECT_EQ(entry["Length"].get<uint64_t>(), fs::file_size(archive));
    EXPECT_EQ(entry["Sha256"].get<std::string>(), platform::Sha256Hex(ReadBytes(archive)));
    EXPECT_EQ(entry["Avatar_type"].get<int>(), static_cast<int>(element.avatar));
    EXPECT_EQ(entry["Action"].get<int>(), static_cast<int>(element.action));
    EXPECT_EQ(entry["Feature"].get<int>(), static_cast<int>(element.feature));
    EXPECT_EQ(entry["Option"].get<int>(), 0);
    EXPECT_EQ(entry["Spin"].get<int>(), 1);
    EXPECT_EQ(entry["Time"].get<std::string>(), kArchiveTimeText);
    // Time is the archive's real last write time, fixed so that rebuilds serve equal files.
    const auto written = std::chrono::file_clock::to_sys(fs::last_write_time(archive));
    // Flooring to whole seconds drops any finer part the file system reports. The expected moment
    // is midnight UTC on 1 January 2020.
    EXPECT_EQ(std::chrono::floor<std::chrono::seconds>(written),
              std::chrono::sys_days{std::chrono::year{2020} / 1 / 1});
  }
  // Waltz jump is the feature with value 5, Toe loop the action with value 3.
  EXPECT_EQ(list[2]["Feature"].get<int>(), 5);
  EXPECT_EQ(list[1]["Action"].get<int>(), 3);
}

TEST_F(ContentBuildTree, ArchiveHoldsTheBundleUnderThePassword) {
  ASSERT_TRUE(result_->ok) << result_->error;
  const ElementId element = Subset()[0];
  const std::string name = BundleName(element, {});
  const fs::path path = Folder("Linux") / (name + ".zip");
  platform::ZipStatus status;
  auto reader = platform::ZipReader::Open(path, &status);
  ASSERT_NE(reader, nullptr) << status.text;
  // An archive holds one entry, named as the bundle without the .zip ending.
  ASSERT_EQ(reader->Entries().size(), 1u);
  EXPECT_EQ(reader->Entries()[0].name, name);
  EXPECT_TRUE(reader->Entries()[0].is_encrypted);

  const auto bytes = reader->ReadEntry(name, kPassword, &status);
  ASSERT_TRUE(bytes.has_value()) << status.text;
  const Avatar avatar = BuildAvatar(element.avatar);
  // Rebuilding the avatar and its jump here must give the archived bytes exactly, so this fails if
  // any step from synthesis to the GLB writer varies between runs.
  EXPECT_EQ(*bytes, WriteJumpGlb(avatar, SynthesizeJump(avatar, element)));
  // The entry's size is that of the unpacked bundle, not of its compressed and encrypted data.
  EXPECT_EQ(reader->Entries()[0].size, bytes->size());

  // A wrong password and an absent one both yield no bytes but set different errors, so a caller
  // can tell the two apart.
  EXPECT_FALSE(reader->ReadEntry(name, "ice-and-edgeS", &status).has_value());
  EXPECT_EQ(status.error, platform::ZipError::Wrong_password);
  EXPECT_FALSE(reader->ReadEntry(name, {}, &status).has_value());
  EXPECT_EQ(status.error, platform::ZipError::Password_required);

  // Extraction names the unpacked file exactly as the bundle.
  const fs::path unpacked = FreshFolder("unpacked");
  EXPECT_TRUE(reader->ExtractAll(unpacked, kPassword)) << status.text;
  EXPECT_TRUE(fs::is_regular_file(unpacked / name));
  fs::remove_all(unpacked);
}

TEST_F(ContentBuildTree, ArchivesStayWithinTheDownloadBudget) {
  ASSERT_TRUE(result_->ok) << result_->error;
  // Without this lower bound, a result whose size was left at zero would pass the budget check.
  EXPECT_GT(result_->largest_archive, 0u);
  // The budget is 400 KiB, that is 409600 bytes, for the largest single archive.
  EXPECT_LE(result_->largest_archive, 400u * 1024u);
}

// Two builds differing only in folders and thread count must agree byte for byte, in the server's
// tree and in the application's. A third build with another password shows that the sealed bytes
// do depend on it.
TEST(ContentBuild, SameInputGivesSameBytes) {
  const fs::path a = FreshFolder("same_a");
  const fs::path b = FreshFolder("same_b");
  const fs::path c = FreshFolder("other_password");
  const fs::path a_app = FreshFolder("same_a_app");
  const fs::path b_app = FreshFolder("same_b_app");
  ContentBuildOptions options_a = SubsetOptions(a, 1);
  options_a.app_content = a_app;
  ContentBuildOptions options_b = SubsetOptions(b, 3);  // thread count must not matter
  options_b.app_content = b_app;
  ASSERT_TRUE(BuildContent(options_a).ok);
  ASSERT_TRUE(BuildContent(options_b).ok);
  // Three avatars with two companion bundles each.
  EXPECT_EQ(TreeOf(a_app).size(), 6u);
  EXPECT_TRUE(TreeOf(a_app) == TreeOf(b_app));
  ContentBuildOptions other = SubsetOptions(c, 1);
  other.password = "another password";
  // Keeps only the first element, the man's double Axel, which is the archive compared below.
  other.elements.resize(1);
  ASSERT_TRUE(BuildContent(other).ok);

  const auto tree_a = TreeOf(a);
  const auto tree_b = TreeOf(b);
  const auto tree_c = TreeOf(c);
  // Five platforms, each with a version file, a catalogue and three archives: 5 * (1 + 1 + 3) = 25
  // files.
  EXPECT_EQ(tree_a.size(), 5u * (1 + 1 + Subset().size()));
  // Comparing inside EXPECT_TRUE keeps a failure from printing the bytes of both trees.
  EXPECT_TRUE(tree_a == tree_b);
  // Another password seals other bytes.
  const std::string archive = "AssetBundles/Linux/1.00/Man AXEL 2 Turns.zip";
  ASSERT_TRUE(tree_c.contains(archive));
  EXPECT_NE(tree_a.at(archive), tree_c.at(archive));
  for (const fs::path& folder : {a, b, c, a_app, b_app}) fs::remove_all(folder);
}

// The application's own bundles: each avatar's reference model and idle avatar,
// after the elements, the same bytes the studio writes for them one by one.
TEST(ContentBuild, AppContentHoldsEachAvatarsStandardAndIdleBundle) {
  const fs::path out = FreshFolder("app_tree");
  // FreshFolder creates only the parent; the build has to make the nested folder itself. The
  // cleanup at the end therefore removes the parent path.
  const fs::path app = FreshFolder("app_content") / "nested";  // created when missing
  ContentBuildOptions options = SubsetOptions(out, 2);
  options.elements.resize(1);
  options.app_content = app;
  // Both callbacks append to this one list, so it records the order across elements and companion
  // bundles together.
  std::vector<std::string> order;
  options.progress = [&](const ElementId&, const std::string& name, uint64_t) {
    order.push_back(name);
  };
  options.companion_progress = [&](const std::string& filename, uint64_t bytes) {
    order.push_back(filename);
    // Looking up the size inside the callback requires the file to be in place under its final
    // name, at full length, before progress is reported.
    EXPECT_EQ(bytes, fs::file_size(app / filename));
  };
  const ContentBuildResult result = BuildContent(options);
  ASSERT_TRUE(result.ok) << result.error;
  const std::vector<std::string> files = {"Dummy-Standard.glb", "Dummy-Idle.glb",
                                          "Man-Standard.glb",   "Man-Idle.glb",
                                          "Woman-Standard.glb", "Woman-Idle.glb"};
  EXPECT_EQ(result.app_content_files, files);
  // The single element comes first under its bundle name without an ending; the companions follow
  // under their file names.
  std::vector<std::string> expected_order = {"Man AXEL 2 Turns"};
  expected_order.insert(expected_order.end(), files.begin(), files.end());
  EXPECT_EQ(order, expected_order);
  EXPECT_EQ(TreeOf(app).size(), files.size());
  const Avatar woman = BuildAvatar(AvatarType::Woman);
  EXPECT_EQ(ReadBytes(app / "Woman-Standard.glb"), WriteAppContentGlb(woman, BundleKind::Standard));
  // The kind called Avatar is the one whose file is named Idle.
  EXPECT_EQ(ReadBytes(app / "Woman-Idle.glb"), WriteAppContentGlb(woman, BundleKind::Avatar));
  // Not downloaded: nothing of them in the server's tree or its catalogue.
  EXPECT_EQ(result.catalogue.size(), 1u);
  // Five platforms with a version file, a catalogue and one archive each, 15 files; a companion
  // bundle written there would raise the count.
  EXPECT_EQ(TreeOf(out).size(), 5u * 3u);
  fs::remove_all(out);
  fs::remove_all(app.parent_path());
}

// Formatting a key and parsing it back must return the same bundle for every companion. Parsing
// also takes lower case, but refuses a jump's key or a key with an extra part.
TEST(AppContentKey, NamesAndParsesTheCompanionBundles) {
  EXPECT_EQ(AppContentFilename({AvatarType::Man, BundleKind::Standard}), "Man-Standard.glb");
  EXPECT_EQ(AppContentFilename({AvatarType::Dummy, BundleKind::Avatar}), "Dummy-Idle.glb");
  for (const AppContentBundle& bundle : AllAppContentBundles()) {
    EXPECT_EQ(ParseAppContentKey(AppContentKey(bundle)), bundle) << AppContentKey(bundle);
  }
  EXPECT_EQ(ParseAppContentKey("woman-idle"),
            (AppContentBundle{AvatarType::Woman, BundleKind::Avatar}));
  EXPECT_FALSE(ParseAppContentKey("Man-Axel-3"));
  EXPECT_FALSE(ParseAppContentKey("Man-Idle-1"));
  // The content build's element list stays jumps only.
  EXPECT_FALSE(ParseElementKey("Man-Idle"));
  EXPECT_FALSE(ParseElementKey("Man-Standard"));
}

// A malformed version makes the build fail through its result, and the message has to quote the
// refused text so that the user sees which value was wrong.
TEST(ContentBuild, RefusesABadVersionWithAMessage) {
  const fs::path out = FreshFolder("bad_version");
  ContentBuildOptions options = SubsetOptions(out, 1);
  options.app_version = "1.x";
  const ContentBuildResult result = BuildContent(options);
  EXPECT_FALSE(result.ok);
  EXPECT_NE(result.error.find("1.x"), std::string::npos);
  fs::remove_all(out);
}

TEST(VersionFile, AcceptsDottedNumbersOnly) {
  // Digits must stand on both sides of every dot, so a leading, trailing or doubled dot is
  // refused, as are a sign, a space and a line break.
  const std::pair<const char*, bool> cases[] = {
      {"0.1.0", true}, {"1", true},     {"0.90", true},   {"12.34.56", true},
      {"", false},     {".1", false},   {"1.", false},    {"1..2", false},
      {"1.x", false},  {" 1.0", false}, {"1.0\n", false}, {"-1", false},
  };
  for (const auto& [text, valid] : cases) {
    EXPECT_EQ(IsVersionText(text), valid) << '"' << text << '"';
    // The formatter applies the same rule as the check and returns nothing for text it refuses.
    EXPECT_EQ(FormatVersionFile(text).has_value(), valid) << '"' << text << '"';
  }
  // The whole body is the version: no line break for a client to trip over.
  EXPECT_EQ(FormatVersionFile("0.1.0"), std::optional<std::string>("0.1.0"));
}

TEST(ArchiveWriter, RoundTripsAroundCipherBlockBoundaries) {
  // A fixed seed gives the same bytes on every run, so a failing size can be reproduced.
  std::mt19937 random(7);
  const fs::path folder = FreshFolder("round_trip");
  // AES works on blocks of 16 bytes, so 15, 16 and 17 lie just below, on and just above a
  // boundary. Zero covers an empty entry.
  for (const size_t size :
       {size_t{0}, size_t{1}, size_t{15}, size_t{16}, size_t{17}, size_t{4096}, size_t{70001}}) {
    // For size 17, bytes 0 to 7 are random and bytes 8 to 16 count modulo 7, starting 1, 2, 3. For
    // size 1 the random half is empty and the only byte is 0.
    std::vector<uint8_t> bytes(size);
    // Half random, half repeated, so deflate's output crosses blocks at odd offsets.
    for (size_t i = 0; i < size; ++i)
      bytes[i] = static_cast<uint8_t>(i < size / 2 ? random() : i % 7);
    const auto archive = WriteAesZip("entry name", bytes, "pw");
    ASSERT_TRUE(archive.has_value());
    const fs::path path = folder / ("a" + std::to_string(size) + ".zip");
    ASSERT_TRUE(platform::WriteFileAtomically(path, *archive));
    platform::ZipStatus status;
    auto reader = platform::ZipReader::Open(path, &status);
    ASSERT_NE(reader, nullptr) << size << ": " << status.text;
    const auto read = reader->ReadEntry("entry name", "pw", &status);
    // An empty entry must come back as an empty vector, which differs from the missing value that
    // means a failed read.
    ASSERT_TRUE(read.has_value()) << size << ": " << status.text;
    EXPECT_EQ(*read, bytes) << size;
  }
  fs::remove_all(folder);
}

// A password file named by the caller takes precedence over the environment and is not a mere
// first try: if it is empty or cannot be read, the call is refused even when the environment holds
// a password.
TEST(ArchivePassword, ComesFromAFileOutsideTheSourceTreeOrTheEnvironment) {
  const fs::path folder = FreshFolder("password");
  const fs::path source_tree = folder / "source";
  fs::create_directories(source_tree);
  const auto write = [](const fs::path& path, const std::string& text) {
    // Binary mode writes the line ends as given, which the CRLF case depends on. The temporary
    // stream closes at the end of the statement, so the text is on disk before it is read.
    std::ofstream(path, std::ios::binary) << text;
  };
  // Only the first line counts, without its line end; the next file shows that a carriage return
  // is dropped too.
  write(folder / "pw", "from file\nsecond line\n");
  write(folder / "crlf", "windows\r\n");
  write(folder / "empty", "");
  write(source_tree / "pw", "committed");

  // A missing file becomes a null pointer, and a null environment stands for an unset variable,
  // refused just like an empty one. The last case reaches the same file through "..", so comparing
  // the path's text as given with the source tree is not enough in general; the path has to be
  // resolved first.
  struct Case {
    std::optional<fs::path> file;
    const char* environment;
    std::string password;  // empty: refused
    std::string error_part;
  } cases[] = {
      {std::nullopt, "from env", "from env", ""},
      {folder / "pw", "from env", "from file", ""},  // the file wins
      {folder / "crlf", nullptr, "windows", ""},
      {std::nullopt, nullptr, "", "VELMORA_ARCHIVE_PASSWORD"},
      {std::nullopt, "", "", "VELMORA_ARCHIVE_PASSWORD"},
      {folder / "empty", "from env", "", "empty"},
      {folder / "missing", "from env", "", "cannot read"},
      {source_tree / "pw", nullptr, "", "source tree"},
      {source_tree / ".." / "source" / "pw", nullptr, "", "source tree"},
  };
  for (const Case& c : cases) {
    // Named so that the text outlives the call below, which receives only a pointer into it.
    const std::string file = c.file ? c.file->string() : std::string();
    const ArchivePassword got =
        ReadArchivePassword(c.file ? file.c_str() : nullptr, c.environment, source_tree);
    EXPECT_EQ(got.password, c.password) << file;
    // A refusal carries a message and no password, a success a password and no message.
    if (c.password.empty()) {
      EXPECT_NE(got.error.find(c.error_part), std::string::npos) << file << ": " << got.error;
    } else {
      EXPECT_TRUE(got.error.empty()) << got.error;
    }
  }
  fs::remove_all(folder);
}

}  // namespace

}  // namespace velmora::studio
