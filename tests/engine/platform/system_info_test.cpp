/*
 * Tests what is reported about memory, language and platform. The parsing functions take their
 * input as text or through a lookup callback, so fixed samples can cover formats that the running
 * machine does not have. Only the plausibility and platform tests query the real system, and they
 * check relations between figures instead of exact ones.
 */
#include "engine/platform/system_info.h"

#include <gtest/gtest.h>

#include <map>

namespace velmora::engine::platform {
namespace {

TEST(SystemInfo, MemoryFromProcMeminfo) {
  const char* text =
      "MemTotal:       24680648 kB\n"
      "MemFree:        24407660 kB\n"
      "MemAvailable:   24355676 kB\n"
      "Buffers:            1884 kB\n"
      "Cached:            90064 kB\n"
      "SwapCached:        99999 kB\n";
  const auto info = ParseMemoryInfo(text);
  ASSERT_TRUE(info.has_value());
  EXPECT_EQ(info->total_kilobytes, 24680648);
  // Megabytes are decimal here: 24680648 kB gives 24680, where dividing by 1024 would give 24102.
  EXPECT_EQ(info->total_megabytes, 24680);  // kB × 0.001, truncated
  EXPECT_EQ(info->free_megabytes, 24407);
  EXPECT_EQ(info->cached_megabytes, 90);  // "SwapCached" is a different field
  EXPECT_EQ(info->available_megabytes, 24355);
}

TEST(SystemInfo, MemoryWithoutAvailableOrWithMissingFields) {
  const auto old_kernel =
      ParseMemoryInfo("MemTotal: 2000000 kB\nMemFree: 500999 kB\nCached: 250999 kB\n");
  ASSERT_TRUE(old_kernel.has_value());
  EXPECT_EQ(old_kernel->available_kilobytes, 751998);  // free + cached
  EXPECT_EQ(old_kernel->available_megabytes, 751);     // truncated once, not 500 + 250

  EXPECT_TRUE(old_kernel->free_figures_read);

  EXPECT_FALSE(ParseMemoryInfo("").has_value());
  // A total that is not a number fails the whole parse, even with the other fields valid. In the
  // check after this one, each figure fits into 64 bits, but their sum of 18000000000000000000
  // exceeds the signed maximum of about 9.22e18.
  EXPECT_FALSE(ParseMemoryInfo("MemTotal: lots\nMemFree: 5 kB\nCached: 1 kB\n").has_value());
  // Free plus cached past the 64-bit range: refused, not wrapped.
  EXPECT_FALSE(ParseMemoryInfo("MemTotal: 1 kB\nMemFree: 9000000000000000000 kB\n"
                               "Cached: 9000000000000000000 kB\n")
                   .has_value());

  // Without a free figure the total stands in for what is available.
  const auto no_cached = ParseMemoryInfo("MemTotal: 2000000 kB\nMemFree: 5 kB\n");
  ASSERT_TRUE(no_cached.has_value());
  EXPECT_FALSE(no_cached->free_figures_read);
  // Free and cached count only as a pair: with Cached absent, the MemFree of 5 is not reported
  // either.
  EXPECT_EQ(no_cached->free_kilobytes, 0);
  EXPECT_EQ(no_cached->available_megabytes, 2000);
  const auto total_only = ParseMemoryInfo("MemTotal: 3000000 kB\nMemAvailable: 1000000 kB\n");
  ASSERT_TRUE(total_only.has_value());
  EXPECT_FALSE(total_only->free_figures_read);
  // MemAvailable is used when present, even though the free and cached figures are missing; the
  // total of 3000 is not used.
  EXPECT_EQ(total_only->available_megabytes, 1000);
}

TEST(SystemInfo, RealMemoryIsPlausible) {
  const auto info = SystemInfo::Memory();
  ASSERT_TRUE(info.has_value());
  EXPECT_GT(info->total_megabytes, 0);
  EXPECT_LE(info->free_megabytes, info->total_megabytes);
  EXPECT_LE(info->available_megabytes, info->total_megabytes);
}

TEST(SystemInfo, LanguageFromLocaleVariables) {
  struct Case {
    std::map<std::string, std::string> environment;
    const char* code;
    const char* tag;
  };
  // The order of precedence is LANGUAGE, LC_ALL, LC_MESSAGES, LANG. LANGUAGE is a colon-separated
  // list whose first non-empty entry is taken, so ":de" gives "de". The encoding after a dot and
  // the modifier after @ are cut off, and the underscore becomes a hyphen: "sr_RS@latin" gives
  // "sr-RS".
  const Case cases[] = {
      {{}, "en", "en"},
      {{{"LANG", "C"}}, "en", "en"},
      {{{"LANG", "C.UTF-8"}}, "en", "en"},
      {{{"LANG", "POSIX"}}, "en", "en"},
      {{{"LANG", "de_AT.UTF-8"}}, "de", "de-AT"},
      {{{"LANG", "sr_RS@latin"}}, "sr", "sr-RS"},
      {{{"LANG", "ru"}}, "ru", "ru"},
      {{{"LANG", "es_419.UTF-8"}}, "es", "es-419"},
      {{{"LANG", "fr_FR"}, {"LC_MESSAGES", "it_IT.UTF-8"}}, "it", "it-IT"},
      {{{"LC_MESSAGES", "it_IT"}, {"LC_ALL", "ja_JP.UTF-8"}}, "ja", "ja-JP"},
      {{{"LC_ALL", "ja_JP"}, {"LANGUAGE", "pt_BR:pt:en"}}, "pt", "pt-BR"},
      {{{"LANGUAGE", ":de"}, {"LANG", "fr_FR"}}, "de", "de"},
      {{{"LANGUAGE", ""}, {"LANG", "fr_FR"}}, "fr", "fr-FR"},
      {{{"LC_ALL", ""}, {"LANG", "nl_NL"}}, "nl", "nl-NL"},  // empty counts as unset
      {{{"LANG", "1x_YY"}}, "en", "en"},                     // unusable: English
  };
  for (const auto& c : cases) {
    const auto language =
        LanguageFromEnvironment([&](const char* name) -> std::optional<std::string> {
          const auto it = c.environment.find(name);
          if (it == c.environment.end()) return std::nullopt;
          return it->second;
        });
    std::string described;
    for (const auto& [k, v] : c.environment) described += k + "=" + v + " ";
    EXPECT_EQ(language.code, c.code) << described;
    EXPECT_EQ(language.tag, c.tag) << described;
  }
}

TEST(SystemInfo, PlatformAndModel) {
  // Holds only where the tests run on Linux.
  EXPECT_EQ(SystemInfo::Platform(), PlatformId::Linux);
  EXPECT_EQ(PlatformName(SystemInfo::Platform()), "Linux");
  EXPECT_EQ(PlatformName(PlatformId::IPhone), "IPhone");
  EXPECT_FALSE(SystemInfo::Device_model().empty());
}

}  // namespace
}  // namespace velmora::engine::platform
