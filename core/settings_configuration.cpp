/*
 * Starts from the default settings values and moves the quality records parsed from the folder
 * into them; a failed load is logged and the defaults are returned unchanged.
 */
#include "core/settings_configuration.h"

#include <utility>

#include "engine/core/diagnostics.h"

namespace orvant::velmora {

SettingsConfiguration SettingsConfiguration::WithQualityRecords(
    const std::filesystem::path& folder) {
  SettingsConfiguration configuration;
  QualityParseResult<QualityConfiguration> quality = QualityRecordsFile::Load(folder);
  if (quality) {
    configuration.TakeQuality(std::move(*quality.value));
  } else {
    engine::Log(engine::Severity::Error, "Quality records not loaded: " + quality.error);
  }
  return configuration;
}

}  // namespace orvant::velmora
