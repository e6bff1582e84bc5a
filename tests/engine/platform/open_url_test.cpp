/*
 * Checks which URLs may be opened and how they reach the opener program. OpenUrl filters with
 * IsOpenableUrl and then hands the URL to a Launcher, which here runs a recording script instead
 * of a real desktop opener. The script's record shows the exact arguments that arrived.
 */
#include "engine/platform/open_url.h"

#include <gtest/gtest.h>

#include "tests/engine/platform/recording_launcher.h"

namespace velmora::engine::platform {
namespace {

using testing::RecordingLauncher;
using testing::TestFolder;

TEST(OpenUrl, AcceptsOnlyWebAndMailUrls) {
  struct Case {
    std::string url;
    bool accepted;
  };
  // The length 21 keeps the NUL after the 20 characters before it; a string built from the literal
  // alone would lose it.
  const Case cases[] = {
      {"https://example.org/privacy?lang=de#top", true},
      {"HTTP://example.org", true},
      {"mailto:coach@example.org?subject=Axel", true},
      {"https://", false},
      {"https:///etc/passwd", false},
      {"mailto:", false},
      {"file:///etc/passwd", false},
      {"javascript:alert(1)", false},
      {"ftp://example.org", false},
      {"example.org", false},
      {"", false},
      {"https://example.org/a b", false},
      {"https://example.org/\n--help", false},
      {"https://example.org/\x7f", false},
      {std::string("https://example.org/\0x", 21), false},
      {"--version", false},
      {"https://example.org/" + std::string(9000, 'a'), false},
  };
  for (const auto& c : cases) EXPECT_EQ(IsOpenableUrl(c.url), c.accepted) << c.url;
}

TEST(OpenUrl, PassesTheUrlAsOneArgumentWithoutAShell) {
  TestFolder folder;
  RecordingLauncher recorder(folder.Path());
  Launcher launcher(recorder.Script().string());
  // Full of shell syntax: a shell would expand ${IFS} to whitespace and run touch, creating a file
  // named pwned.
  const std::string url = "https://example.org/a;touch${IFS}pwned&b=$(touch${IFS}pwned)'\"`x`";
  ASSERT_TRUE(OpenUrl(url, launcher));
  EXPECT_FALSE(OpenUrl("file:///etc/passwd", launcher));  // never reaches the launcher
  // The script runs as a separate process, so its record is complete only after this wait.
  ASSERT_TRUE(launcher.WaitAll());
  EXPECT_EQ(recorder.Record(), "1 [" + url + "]\n");
  EXPECT_FALSE(std::filesystem::exists("pwned"));
  EXPECT_FALSE(std::filesystem::exists(folder / "pwned"));
}

TEST(OpenUrl, MissingOpenerReportsFalse) {
  TestFolder folder;
  Launcher missing((folder / "no-such-opener").string());
  EXPECT_FALSE(OpenUrl("https://example.org", missing));
  Launcher not_in_path("velmora-no-such-program-anywhere");
  EXPECT_FALSE(not_in_path.Launch("x"));
}

}  // namespace
}  // namespace velmora::engine::platform
