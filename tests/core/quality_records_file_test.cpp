/*
 * Checks how quality records get from text files into the settings. The tests load the shipped
 * folder, parse short texts to see fields, defaults and error messages, and then build a
 * SettingsConfiguration from the same records. A load or parse result tests true when it holds a
 * value and otherwise carries an error text, so the tests look at the result before they use the
 * value.
 */
#include "core/quality_records_file.h"

#include <gtest/gtest.h>

namespace orvant::velmora {
namespace {

TEST(QualityRecordsFile, ShippedConfigurationReadsWhole) {
  const auto loaded = QualityRecordsFile::Load(QualityRecordsFile::Default_folder());
  ASSERT_TRUE(loaded) << loaded.error;
  const QualityConfiguration& configuration = *loaded.value;
  // The three size checks end the test on a mismatch, because the loop below indexes all three
  // lists up to 2.
  ASSERT_EQ(configuration.graphics_levels.size(), 3u);
  ASSERT_EQ(configuration.environment_details.size(), 3u);
  ASSERT_EQ(configuration.quality_levels.size(), 3u);
  const GraphicsQualityLevel qualities[] = {GraphicsQualityLevel::Low, GraphicsQualityLevel::Medium,
                                            GraphicsQualityLevel::High};
  const EnvironmentLevel environments[] = {EnvironmentLevel::Ice, EnvironmentLevel::Rink,
                                           EnvironmentLevel::Stadium};
  const char* names[] = {"Low", "Medium", "High"};
  // One index runs through the three lists, so the shipped records must stand in rising order: 0
  // is Low with Ice, 1 is Medium with Rink, 2 is High with Stadium.
  for (std::size_t i = 0; i < 3; ++i) {
    EXPECT_EQ(configuration.graphics_levels[i].Quality, qualities[i]);
    EXPECT_EQ(configuration.environment_details[i].Environment_level, environments[i]);
    EXPECT_EQ(configuration.quality_levels[i].Name, names[i]);
    if (i > 0) {
      // Each level needs at least the memory of the one below.
      EXPECT_GE(configuration.graphics_levels[i].Min_memory_in_megabytes,
                configuration.graphics_levels[i - 1].Min_memory_in_megabytes);
      EXPECT_GE(configuration.environment_details[i].Min_memory_in_megabytes,
                configuration.environment_details[i - 1].Min_memory_in_megabytes);
    }
  }
  EXPECT_TRUE(configuration.memory_checks.Check_graphics_by_available_memory);
  EXPECT_TRUE(configuration.memory_checks.Check_environment_by_available_memory);
}

TEST(QualityRecordsFile, FieldsAndDefaults) {
  // The text mixes what the reader has to cope with: a comment, an empty line, one line ending in
  // CR LF, a value with a blank inside and a section without keys. Medium comes first on purpose,
  // since the records are expected in the order of the text and not of the levels.
  const auto parsed = QualityRecordsFile::ParseGraphicsLevels(
      "# comment\n"
      "[Medium]\n"
      "Min_memory_in_megabytes = 1536\r\n"
      "Shadow_type = Hard\n"
      "Shadow_resolution = Very_high\n"
      "Spotlight_mask = -1\n"
      "Post_processing_profile = Soft glow\n"
      "Trail_hands_width = 0.025\n"
      "\n"
      "[Low]\n");
  ASSERT_TRUE(parsed) << parsed.error;
  ASSERT_EQ(parsed.value->size(), 2u);
  const GraphicsQuality& medium = (*parsed.value)[0];
  EXPECT_EQ(medium.Quality, GraphicsQualityLevel::Medium);
  EXPECT_EQ(medium.Min_memory_in_megabytes, 1536);
  EXPECT_EQ(medium.Shadow_type, LightShadowType::Hard);
  // The file names a step rather than a size, and ShadowMapSize turns Very_high into 4096.
  EXPECT_EQ(ShadowMapSize(medium.Shadow_resolution), 4096);
  // The mask is unsigned, so -1 in the text comes out with all 32 bits set.
  EXPECT_EQ(medium.Spotlight_mask, 0xFFFFFFFFu);
  EXPECT_EQ(medium.Post_processing_profile, "Soft glow");
  EXPECT_FLOAT_EQ(medium.Trail_hands_width, 0.025f);
  const GraphicsQuality& low = (*parsed.value)[1];  // untouched fields keep the record defaults
  // The value of 1536 from the Medium section must not carry over; a new section starts again from
  // the defaults.
  EXPECT_EQ(low.Min_memory_in_megabytes, 2048);
  EXPECT_EQ(low.Shadow_type, LightShadowType::Soft);
  EXPECT_FLOAT_EQ(low.Trail_skates_width, 0.03f);
  EXPECT_TRUE(low.Use_spotlight);

  const auto environment = QualityRecordsFile::ParseEnvironmentDetails(
      "[Stadium]\nCamera_clear_flags = Depth_only\nUse_bloom = true\n");
  ASSERT_TRUE(environment) << environment.error;
  EXPECT_EQ((*environment.value)[0].Camera_clear_flags,
            ::velmora::engine::render::ClearMode::Depth_only);
  EXPECT_TRUE((*environment.value)[0].Use_bloom);
}

TEST(QualityRecordsFile, MistakesFailWithTheirLine) {
  struct Case {
    const char* text;
    const char* error;
  };
  const Case cases[] = {
      {"[Low]\nMin_memory = 5\n", "Unknown key at line 2"},
      {"[Ultra]\n", "Unknown section at line 1"},
      {"[Low]\n[Low]\n", "Repeated section at line 2"},
      {"[Low]\nMin_memory_in_megabytes = 1,5\n", "Unreadable value at line 2"},
      {"[Low]\nUse_spotlight = yes\n", "Unreadable value at line 2"},
      {"[Low]\nShadow_type = Blurry\n", "Unreadable value at line 2"},
      {"Use_spotlight = true\n", "Value outside a section at line 1"},
      {"[Low\n", "Unclosed section name at line 1"},
      {"[Low]\njust words\n", "Expected a key and a value at line 2"},
  };
  for (const Case& c : cases) {
    const auto parsed = QualityRecordsFile::ParseGraphicsLevels(c.text);
    EXPECT_FALSE(parsed) << c.text;
    EXPECT_EQ(parsed.error, c.error) << c.text;
  }
}

TEST(QualityRecordsFile, MissingFolderFailsNamingTheFile) {
  const auto loaded = QualityRecordsFile::Load("/nonexistent/velmora/quality");
  EXPECT_FALSE(loaded);
  // With the whole folder absent the error still names a single file, and gives it without its
  // path.
  EXPECT_EQ(loaded.error, "Quality file cannot be read: graphics_levels.txt");
}

}  // namespace
}  // namespace orvant::velmora

#include "core/settings_configuration.h"
#include "engine/core/diagnostics.h"

namespace orvant::velmora {
namespace {

TEST(SettingsConfiguration, TakesTheShippedRecordsOrReportsWhyNot) {
  const SettingsConfiguration shipped = SettingsConfiguration::WithQualityRecords();
  EXPECT_EQ(shipped.graphics_levels.size(), 3u);
  EXPECT_EQ(shipped.quality_levels.size(), 3u);
  EXPECT_TRUE(shipped.check_graphics_by_available_memory);

  ::velmora::engine::CaptureSink sink;
  const SettingsConfiguration missing =
      SettingsConfiguration::WithQualityRecords("/nonexistent/velmora/quality");
  // A failed load still returns a configuration, but one without levels and with the memory check
  // off. The reason is found only in the reported error.
  EXPECT_TRUE(missing.graphics_levels.empty());
  EXPECT_FALSE(missing.check_graphics_by_available_memory);
  EXPECT_TRUE(sink.Contains(::velmora::engine::Severity::Error, "Quality records not loaded"));
}

}  // namespace
}  // namespace orvant::velmora
