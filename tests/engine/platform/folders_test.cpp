/*
 * Checks where the program keeps its data, settings, pictures and temporary files, and how those
 * folders are created and removed. Variables come from FakeEnvironment in nearly all tests, so the
 * real user's settings do not steer the results. Asking for a path creates nothing; Ensure makes
 * the folder, and a temporary one disappears with the object that owns it. The remaining tests
 * cover free storage and the names allowed inside a folder.
 */
#include "engine/platform/folders.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/statvfs.h>

#include <map>

#include "tests/engine/platform/fake_environment.h"
#include "tests/engine/platform/test_folder.h"

namespace velmora::engine::platform {
namespace {

namespace fs = std::filesystem;
using testing::FakeEnvironment;
using testing::TestFolder;
using testing::WriteText;

// Returns the permission bits, including setuid, setgid and sticky, so a stray special bit fails a
// comparison with 0700. A path that cannot be read gives 0, which matches no expected mode.
unsigned ModeOf(const fs::path& path) {
  struct stat info {};
  if (stat(path.c_str(), &info) != 0) return 0;
  return info.st_mode & 07777;
}

TEST(Folders, XdgVariablesAndTheirDefaults) {
  // A fresh home holds no user-dirs file, so the pictures folder falls back to its default name.
  TestFolder home;
  const std::string h = home.Path().string();
  struct Case {
    std::map<std::string, std::string> environment;
    fs::path data;
    fs::path config;
  };
  const Case cases[] = {
      {{{"HOME", h}}, home / ".local/share/velmora", home / ".config/velmora"},
      {{{"HOME", h}, {"XDG_DATA_HOME", "/xdg/data"}, {"XDG_CONFIG_HOME", "/xdg/config"}},
       "/xdg/data/velmora",
       "/xdg/config/velmora"},
      // Relative or empty XDG values are ignored, as the base directory rules ask.
      {{{"HOME", h}, {"XDG_DATA_HOME", "relative/data"}, {"XDG_CONFIG_HOME", ""}},
       home / ".local/share/velmora",
       home / ".config/velmora"},
  };
  for (const auto& c : cases) {
    // The empty first argument means no redirect, which leaves the choice to the environment.
    const Folders folders({}, FakeEnvironment(c.environment));
    EXPECT_EQ(folders.Data_folder(), c.data);
    EXPECT_EQ(folders.Config_folder(), c.config);
    EXPECT_EQ(folders.Pictures_folder(), home / "Pictures");
  }
}

TEST(Folders, PicturesFolderComesFromUserDirsFile) {
  TestFolder home;
  fs::create_directories(home / ".config");
  // The file is written before Folders is constructed, so the test holds whether it is read then
  // or on request. The unrelated line ahead of the entry must be skipped.
  WriteText(home / ".config/user-dirs.dirs",
            "# written by xdg-user-dirs-update\nXDG_DESKTOP_DIR=\"$HOME/Desktop\"\n"
            "XDG_PICTURES_DIR=\"$HOME/Bilder\"\n");
  const Folders folders({}, FakeEnvironment({{"HOME", home.Path().string()}}));
  EXPECT_EQ(folders.Pictures_folder(), home / "Bilder");
}

TEST(Folders, UserDirsParsing) {
  const fs::path home = "/home/ada";
  struct Case {
    const char* text;
    // nullopt stands for text that names no usable pictures folder.
    std::optional<fs::path> expected;
  };
  // Surrounding blanks and a carriage return are tolerated, and the last of several entries wins.
  // A value equal to the home folder itself counts as switched off.
  const Case cases[] = {
      {"XDG_PICTURES_DIR=\"$HOME/Pictures\"", home / "Pictures"},
      {"  XDG_PICTURES_DIR=\"/media/photos\"\r\n", fs::path("/media/photos")},
      {"XDG_PICTURES_DIR=\"$HOME/a\"\nXDG_PICTURES_DIR=\"$HOME/b\"", home / "b"},
      {"XDG_PICTURES_DIR=\"$HOME\"", std::nullopt},       // disabled
      {"XDG_PICTURES_DIR=\"photos\"", std::nullopt},      // relative
      {"XDG_PICTURES_DIR=$HOME/Pictures", std::nullopt},  // unquoted
      {"#XDG_PICTURES_DIR=\"$HOME/x\"", std::nullopt},
      {"XDG_MUSIC_DIR=\"$HOME/Music\"", std::nullopt},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(PicturesFolderFromUserDirs(c.text, home), c.expected) << c.text;
  }
}

TEST(Folders, DataDirOptionRedirectsEverything) {
  TestFolder root;
  // HOME and XDG_DATA_HOME are set to other places to show that the given root outranks them.
  const Folders folders(root.Path(),
                        FakeEnvironment({{"HOME", "/home/ada"}, {"XDG_DATA_HOME", "/elsewhere"}}));
  EXPECT_EQ(folders.Data_folder(), root / "data");
  EXPECT_EQ(folders.Config_folder(), root / "config");
  EXPECT_EQ(folders.Pictures_folder(), root / "pictures");
  // Only the parent is compared, because the last part of the temporary path differs from object
  // to object.
  EXPECT_EQ(folders.Temporary_folder().parent_path(), root / "tmp");
  EXPECT_FALSE(fs::exists(root / "data"));  // nothing is created before it is asked for
  EXPECT_EQ(folders.PathIn(FolderKind::Config, "settings.kv"), root / "config/settings.kv");
  // The name would land on a path that PathIn accepts for Config, but each kind is confined to its
  // own folder.
  EXPECT_EQ(folders.PathIn(FolderKind::Data, "../config/settings.kv"), std::nullopt);
}

TEST(Folders, EnsureCreatesPrivateFoldersWithParents) {
  TestFolder root;
  // Neither "deep" nor "xdg" exists yet, so Ensure has to create the whole chain.
  const fs::path xdg = root / "deep/xdg";
  Folders folders(
      {}, FakeEnvironment({{"HOME", root.Path().string()}, {"XDG_DATA_HOME", xdg.string()}}));
  ASSERT_TRUE(folders.Ensure(FolderKind::Data));
  EXPECT_EQ(ModeOf(xdg / "velmora"), 0700u);
  // Parents made on the way must be as private as the folder itself.
  EXPECT_EQ(ModeOf(root / "deep"), 0700u);
  ASSERT_TRUE(folders.Ensure(FolderKind::Config));
  EXPECT_EQ(ModeOf(folders.Config_folder()), 0700u);
  EXPECT_TRUE(folders.Ensure(FolderKind::Data));  // already there

  // A file where a folder should be is a failure, not a crash.
  WriteText(root / "Pictures", "not a folder");
  EXPECT_FALSE(folders.Ensure(FolderKind::Pictures));
}

TEST(Folders, TemporaryFolderIsPerProcessAndRemovedAtEnd) {
  TestFolder root;
  const auto environment =
      FakeEnvironment({{"HOME", "/home/ada"}, {"TMPDIR", root.Path().string()}});
  // Kept outside the block, since the path is needed after the objects that know it are gone.
  fs::path first_path;
  {
    Folders first({}, environment);
    Folders second({}, environment);
    // Both objects live in the same process, so the process id alone would not keep their folders
    // apart.
    EXPECT_NE(first.Temporary_folder(), second.Temporary_folder());
    EXPECT_EQ(first.Temporary_folder().parent_path(), root.Path());
    ASSERT_TRUE(first.Ensure(FolderKind::Temporary));
    EXPECT_EQ(ModeOf(first.Temporary_folder()), 0700u);
    first_path = first.Temporary_folder();
    // Content in a subfolder means that removal has to be recursive.
    fs::create_directories(first_path / "nested");
    WriteText(first_path / "nested/file.bin", "bytes");

    // At the end of the block moved is destroyed, and then first, which no longer owns the folder.
    // The removal checked below must work through the new owner.
    Folders moved = std::move(first);  // ownership of the folder moves with the object
  }
  EXPECT_FALSE(fs::exists(first_path));
  // Only the object's own folder goes; the TMPDIR it was placed in stays.
  EXPECT_TRUE(fs::exists(root.Path()));
}

TEST(Folders, FreeStorageIsReportedInDecimalMegabytes) {
  TestFolder root;
  const Folders folders(root.Path());  // data folder not created yet: its parent is measured
  const auto megabytes = folders.Free_storage_megabytes();
  ASSERT_TRUE(megabytes.has_value());
  struct statvfs info {};
  ASSERT_EQ(statvfs(root.Path().c_str(), &info), 0);
  // Blocks available to ordinary users times the fragment size, in units of a million bytes:
  // 250000 blocks of 4096 bytes give 1024. The cast comes before the multiplication so that the
  // product is computed in a wide type.
  const auto expected = static_cast<int64_t>(static_cast<unsigned long long>(info.f_bavail) *
                                             info.f_frsize / 1000000ull);
  // Other programs write to the same disk meanwhile; a few megabytes of slack.
  EXPECT_NEAR(static_cast<double>(*megabytes), static_cast<double>(expected), 64.0);
  // Needs at least one free megabyte on the disk that holds the test folder.
  EXPECT_GT(*megabytes, 0);
}

TEST(Folders, PathInsideRefusesNamesThatLeaveTheFolder) {
  const fs::path base = "/data/velmora";
  struct Case {
    // A std::string rather than a C string, because one case has a zero byte in the middle and a C
    // string would end there.
    std::string name;
    std::optional<fs::path> expected;
  };
  const Case cases[] = {
      {"AssetBundles/Woman Axel.zip", base / "AssetBundles/Woman Axel.zip"},
      {"./Version/AppVersion_Linux.txt", base / "Version/AppVersion_Linux.txt"},
      {"a//b", base / "a/b"},
      {"..", std::nullopt},
      {"../outside", std::nullopt},
      {"a/../../outside", std::nullopt},
      {"a/../b", std::nullopt},  // any ".." is refused, even one that stays inside
      {"/etc/passwd", std::nullopt},
      {"", std::nullopt},
      {std::string("a\0b", 3), std::nullopt},
      {"..hidden", base / "..hidden"},  // a name that merely starts with dots is fine
  };
  // Accepted names come back joined to the base and tidied, as "a//b" becomes "a/b". The base is
  // never created here, so the results rest on the names alone.
  for (const auto& c : cases) EXPECT_EQ(PathInside(base, c.name), c.expected) << c.name;
}

}  // namespace
}  // namespace velmora::engine::platform
