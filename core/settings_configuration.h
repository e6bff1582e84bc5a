#pragma once

// SettingsConfiguration: the values of the settings that the level configures. They
// are handed to SettingsControl when it is made, so they are in place before its
// creation step runs.

#include <filesystem>
#include <vector>

#include "core/enumerations.h"
#include "core/graphics_quality.h"
#include "core/quality_levels.h"
#include "core/quality_records_file.h"
#include "core/screen_orientation.h"
#include "core/system_language.h"
#include "core/target_platform_feature.h"
#include "engine/platform/audio.h"
#include "engine/render/render_types.h"

namespace orvant::velmora {

// How the picture strips of the frames slider are compressed once loaded.
enum class TextureCompressionType { Non_compressed = 0, Normal_quality = 1, High_quality = 2 };

struct SettingsConfiguration {
  IntroMode intro_mode = IntroMode::Auto;
  ScreenOrientation screen_target_orientation = ScreenOrientation::Landscape_left;
  // Unknown: the stored language, else the device's; any other value forces it.
  modules::generic::SystemLanguage starting_language = modules::generic::SystemLanguage::Unknown;
  bool check_graphics_by_available_memory = false;
  bool check_environment_by_available_memory = false;
  std::vector<GraphicsQuality> graphics_levels;
  std::vector<EnvironmentDetail> environment_details;
  // The renderer's named quality levels the graphics levels select by name.
  std::vector<QualityLevel> quality_levels;
  std::vector<TargetPlatformFeature> target_platform_features = DefaultTargetPlatformFeatures();
  engine::render::TextureFormat slider_texture_memory_format = engine::render::TextureFormat::Rgba8;
  TextureCompressionType slider_texture_compression_type = TextureCompressionType::Non_compressed;
  engine::platform::AudioClip audio_clip_press_button_generic;
  engine::platform::AudioClip audio_clip_press_button_modal;
  engine::platform::AudioClip audio_clip_press_button_back;
  engine::platform::AudioClip audio_clip_press_button_control;
  engine::platform::AudioClip audio_clip_swipe_screen;

  // The defaults with the records and switches of `folder` (assets/quality/). A
  // configuration that cannot be read is reported and leaves the lists empty.
  static SettingsConfiguration WithQualityRecords(
      const std::filesystem::path& folder = QualityRecordsFile::Default_folder());

  // Takes the records and switches read from assets/quality/.
  void TakeQuality(QualityConfiguration quality) {
    graphics_levels = std::move(quality.graphics_levels);
    environment_details = std::move(quality.environment_details);
    quality_levels = std::move(quality.quality_levels);
    check_graphics_by_available_memory = quality.memory_checks.Check_graphics_by_available_memory;
    check_environment_by_available_memory =
        quality.memory_checks.Check_environment_by_available_memory;
  }
};

}  // namespace orvant::velmora
