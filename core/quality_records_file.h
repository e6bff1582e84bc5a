#pragma once

// QualityRecordsFile: reads the level's quality configuration from the text files
// of assets/quality/: graphics_levels.txt, environment_details.txt,
// quality_levels.txt and memory_checks.txt.
//
// Format: "#" starts a comment line; "[Name]" starts a record named after its level;
// "Key = Value" lines set the record's fields (keys as the record's field names,
// numbers with a point as decimal separator, booleans true or false). An unknown
// section or key, a repeated section or an unreadable value makes the whole file
// fail with a fixed text and its line number: a typo never silently falls back to a
// default.

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/graphics_quality.h"
#include "core/quality_levels.h"

namespace orvant::velmora {

struct MemoryChecks {
  bool Check_graphics_by_available_memory = false;
  bool Check_environment_by_available_memory = false;
};

struct QualityConfiguration {
  std::vector<GraphicsQuality> graphics_levels;
  std::vector<EnvironmentDetail> environment_details;
  std::vector<QualityLevel> quality_levels;
  MemoryChecks memory_checks;
};

template <class T>
struct QualityParseResult {
  std::optional<T> value;
  std::string error;  // fixed text and line number; empty on success
  explicit operator bool() const { return value.has_value(); }
};

class QualityRecordsFile {
 public:
  static QualityParseResult<std::vector<GraphicsQuality>> ParseGraphicsLevels(
      std::string_view text);
  static QualityParseResult<std::vector<EnvironmentDetail>> ParseEnvironmentDetails(
      std::string_view text);
  static QualityParseResult<std::vector<QualityLevel>> ParseQualityLevels(std::string_view text);
  static QualityParseResult<MemoryChecks> ParseMemoryChecks(std::string_view text);

  // The four files of `folder`. A missing or broken file fails the whole configuration,
  // with the file's name in the error.
  static QualityParseResult<QualityConfiguration> Load(const std::filesystem::path& folder);

  // quality/ of the assets folder (engine/platform/assets_folder.h).
  static std::filesystem::path Default_folder();
};

}  // namespace orvant::velmora
