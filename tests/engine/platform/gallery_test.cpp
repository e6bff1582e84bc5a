/*
 * Checks how the gallery turns a wished-for album and file name into a real file, using temporary
 * folders and real disk writes. A name is first sanitised to one path component, then numbered
 * until it is free, and the picture is written as encoded pixels or as ready-made bytes. The tests
 * compare the returned path with what is on disk, also when several processes save at once, and
 * finally hand a saved file to a recorded launcher.
 */
#include "engine/platform/gallery.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <set>

#include "tests/engine/platform/recording_launcher.h"

namespace velmora::engine::platform {
namespace {

namespace fs = std::filesystem;
using testing::ReadText;
using testing::RecordingLauncher;
using testing::TestFolder;
using testing::WriteText;

// A 4x3 picture with 3 channels has 36 bytes, and the largest value is 35 * 7 = 245, so no value
// wraps and every byte differs.
Image SmallImage() {
  Image image{4, 3, 3, std::vector<uint8_t>(4 * 3 * 3, 0)};
  for (std::size_t i = 0; i < image.pixels.size(); ++i)
    image.pixels[i] = static_cast<uint8_t>(i * 7);
  return image;
}

// Separators become underscores before leading dots are dropped: "../../etc/passwd" turns into
// ".._.._etc_passwd" and then "_.._etc_passwd". A name made of dots alone ends up empty, so
// callers need a fallback.
TEST(Gallery, SanitisedNames) {
  struct Case {
    std::string name;
    std::string expected;
  };
  const Case cases[] = {
      {"Velmora Screenshot-2026-.jpg", "Velmora Screenshot-2026-.jpg"},
      {"../../etc/passwd", "_.._etc_passwd"},
      {"..", ""},
      {"...", ""},
      {".hidden", "hidden"},
      {"  spaced name.  ", "spaced name"},
      {"a/b\\c:d*e?f\"g<h>i|j", "a_b_c_d_e_f_g_h_i_j"},
      {"tab\there\nnewline", "tab_here_newline"},
      {"Schlittschuh ❄ Sprung.png", "Schlittschuh ❄ Sprung.png"},
  };
  for (const auto& c : cases) EXPECT_EQ(SanitiseFileName(c.name), c.expected) << c.name;

  // Cut at a character boundary, keeping the extension.
  std::string long_name;
  // The limit of 51 leaves 47 bytes before ".png". A cut there would split a two-byte character,
  // so 46 bytes remain and the result has 50.
  for (int i = 0; i < 100; ++i) long_name += "é";  // two bytes each
  const std::string cut = SanitiseFileName(long_name + ".png", 51);
  EXPECT_EQ(cut, std::string(long_name, 0, 46) + ".png");
  EXPECT_LE(cut.size(), 51u);
}

TEST(Gallery, SavesIntoAlbumWithoutOverwriting) {
  TestFolder folder;
  Gallery gallery(folder / "Pictures");
  const fs::path album = folder / "Pictures/Velmora Captures";
  // A picture the user already keeps under a numbered name stays as it is.
  fs::create_directories(album);
  WriteText(album / "Axel (3).png", "the user's own");
  std::vector<fs::path> paths;
  for (int i = 0; i < 4; ++i) {
    const auto saved = gallery.SavePicture(SmallImage(), "Velmora Captures", "Axel.png");
    ASSERT_TRUE(saved) << saved.error;
    paths.push_back(saved.path);
  }
  // The second picture of a name is its number 2, then the next free numbers.
  EXPECT_EQ(paths, (std::vector<fs::path>{album / "Axel.png", album / "Axel (2).png",
                                          album / "Axel (4).png", album / "Axel (5).png"}));
  EXPECT_EQ(ReadText(album / "Axel (3).png"), "the user's own");
  for (const auto& path : paths) {
    const auto decoded = DecodePngFile(path);
    ASSERT_TRUE(decoded) << decoded.error;
    EXPECT_EQ(decoded.image.pixels, SmallImage().pixels);
  }

  // The number goes before the last extension only; a name without one ends in it.
  const std::vector<uint8_t> bytes(10, 1);
  // An empty album means the pictures folder itself. These first saves take the plain names, so
  // the repeats below must get number 2.
  for (const char* name : {"Lutz.take.jpg", "Notes"}) {
    ASSERT_TRUE(gallery.SavePicture(bytes, "", name));
  }
  EXPECT_EQ(gallery.SavePicture(bytes, "", "Lutz.take.jpg").path,
            folder / "Pictures/Lutz.take (2).jpg");
  EXPECT_EQ(gallery.SavePicture(bytes, "", "Notes").path, folder / "Pictures/Notes (2)");
}

TEST(Gallery, FormatFollowsTheExtension) {
  TestFolder folder;
  Gallery gallery(folder.Path());
  // The extension is matched without regard to case and kept as written. JPEG loses detail, so
  // only decoding is checked, not the pixels.
  const auto jpeg = gallery.SavePicture(SmallImage(), "", "shot.JPG");
  ASSERT_TRUE(jpeg) << jpeg.error;
  EXPECT_EQ(jpeg.path, folder / "shot.JPG");
  EXPECT_TRUE(DecodeJpegFile(jpeg.path));

  // An extension with no matching encoder stays in the name and ".png" is added, so the name tells
  // the real format.
  const auto other = gallery.SavePicture(SmallImage(), "", "shot.bmp");
  ASSERT_TRUE(other) << other.error;
  EXPECT_EQ(other.path, folder / "shot.bmp.png");
  EXPECT_TRUE(DecodePngFile(other.path));

  const auto unnamed = gallery.SavePicture(SmallImage(), "..", "..");
  ASSERT_TRUE(unnamed) << unnamed.error;
  EXPECT_EQ(unnamed.path, folder / "Picture.png");  // never outside the pictures folder
}

TEST(Gallery, EncodedBytesAndHostileNamesStayInside) {
  TestFolder folder;
  Gallery gallery(folder / "Pictures");
  const std::vector<uint8_t> bytes = {1, 2, 3, 4};
  // Album and file name are sanitised separately; "../outside" becomes "_outside", a folder below
  // the pictures folder.
  const auto saved = gallery.SavePicture(bytes, "../outside", "../../escape.bin");
  ASSERT_TRUE(saved) << saved.error;
  EXPECT_EQ(saved.path, folder / "Pictures/_outside/_.._escape.bin");
  EXPECT_EQ(ReadText(saved.path), std::string("\x01\x02\x03\x04"));
}

TEST(Gallery, ConcurrentSaversNeverShareAName) {
  TestFolder folder;
  constexpr int kWriters = 4;
  constexpr int kEach = 10;
  std::vector<pid_t> children;
  for (int w = 0; w < kWriters; ++w) {
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      // Separate processes share no lock in memory, so only the file system can settle who gets a
      // name. The child leaves through _exit, which skips the destructors and exit handlers it
      // inherited from the test process.
      Gallery gallery(folder.Path());
      for (int i = 0; i < kEach; ++i) {
        // The fill byte w * 10 + i runs from 0 to 39 and is unique per save, so a lost or mixed
        // file shows up.
        const std::vector<uint8_t> bytes(1000, static_cast<uint8_t>(w * kEach + i));
        if (!gallery.SavePicture(bytes, "race", "same.png")) _exit(1);
      }
      _exit(0);
    }
    children.push_back(child);
  }
  for (const pid_t child : children) {
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  }
  // Every write survived whole in a file of its own.
  std::set<uint8_t> markers;
  int files = 0;
  for (const auto& entry : fs::directory_iterator(folder / "race")) {
    const std::string content = ReadText(entry.path());
    ASSERT_EQ(content.size(), 1000u) << entry.path();
    EXPECT_EQ(content.find_first_not_of(content[0]), std::string::npos) << entry.path();
    markers.insert(static_cast<uint8_t>(content[0]));
    ++files;
  }
  EXPECT_EQ(files, kWriters * kEach);
  EXPECT_EQ(markers.size(), static_cast<std::size_t>(kWriters * kEach));
}

TEST(Gallery, UnwritableFolderFailsWithMessage) {
  TestFolder folder;
  // A plain file where the pictures folder should be makes creating the album below it impossible.
  testing::WriteText(folder / "Pictures", "a file, not a folder");
  Gallery gallery(folder / "Pictures");
  const auto saved = gallery.SavePicture(SmallImage(), "album", "x.png");
  EXPECT_FALSE(saved);
  EXPECT_FALSE(saved.error.empty());
}

TEST(Gallery, ShareOpensTheContainingFolder) {
  TestFolder folder;
  RecordingLauncher recorder(folder.Path());
  Gallery gallery(folder / "Pictures", recorder.Script().string());
  const auto saved = gallery.SavePicture(SmallImage(), "My Album", "a.png");
  ASSERT_TRUE(saved);
  EXPECT_TRUE(gallery.ShareFile(saved.path));
  EXPECT_FALSE(gallery.ShareFile(folder / "Pictures/My Album/missing.png"));
  // The launched script must end before its record is read. The single line also shows that the
  // missing file launched nothing.
  ASSERT_TRUE(gallery.Opener().WaitAll());
  EXPECT_EQ(recorder.Record(), "1 [" + (folder / "Pictures/My Album").string() + "]\n");
}

}  // namespace
}  // namespace velmora::engine::platform
