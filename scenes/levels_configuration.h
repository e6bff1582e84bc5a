#pragma once

// What the levels of the application configure: the shipped values of
// assets/start/levels.txt over the code defaults, and what the command line adds
// (the data folder, the configuration file's content, an element to open).

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/enumerations.h"

namespace velmora::engine {
namespace render {
class Renderer;
}
namespace bundle {
class BundleFile;
}
}  // namespace velmora::engine

namespace orvant::velmora {
struct ApplicationConfiguration;
}

namespace orvant::velmora::scenes {

namespace engine = ::velmora::engine;

struct LevelsConfiguration {
  // Draws the UI; null in logic tests (nothing is drawn, textures are not made).
  engine::render::Renderer* renderer = nullptr;
  // Where the settings file lives; empty: the XDG folders.
  std::filesystem::path data_dir;
  std::filesystem::path localization_folder;  // empty: the shipped language files
  // The application's own content: the avatars' reference models
  // ("<Avatar>-Standard.glb"). Empty or missing: the level opens without them.
  std::filesystem::path app_content_dir;
  // What the configuration file says (content locations, archive password); null
  // when the program was started without one.
  std::shared_ptr<const ApplicationConfiguration> application;
  // A skater bundle the main level opens the player on (checked by the caller), and
  // why a bundle that was asked for could not be opened (shown in a dialog).
  std::shared_ptr<engine::bundle::BundleFile> opening_bundle;
  std::string opening_bundle_name;
  std::string opening_error;
  // An element of the catalogue the main level opens (Man-Lutz-3), when no bundle is.
  std::string opening_element;
  // Frames per second the levels ask for (the code default of the manager is 30).
  int target_frame_rate = 60;
  // Seconds each logo is on screen.
  float logo_company_showing_time = 5.0f;
  float logo_application_showing_time = 5.0f;
  IntroMode intro_mode = IntroMode::Auto;
  // The memory control of the start level.
  int min_memory_to_run_application = 128;  // megabytes
  bool show_dialog_when_low_memory = true;
  float free_memory_regular_timespan = 60.0f;  // seconds; 0 or less: off
  float waiting_time_when_low_memory = 0.25f;  // seconds
  bool try_to_free_memory_when_low_memory = true;
  // Replaces the available memory the start check sees (megabytes).
  std::optional<int64_t> imitated_available_memory;
};

// Reads "name = value" lines (see assets/start/levels.txt) over `configuration`.
// Unknown names and values that do not read are skipped and their 1-based line
// numbers returned; the other lines still apply.
std::vector<int> ReadLevelsConfiguration(std::string_view text, LevelsConfiguration& configuration);
// The shipped file; a missing or unreadable file leaves the code defaults and is reported.
void LoadLevelsConfiguration(const std::filesystem::path& file, LevelsConfiguration& configuration);
std::filesystem::path DefaultLevelsConfigurationFile();

}  // namespace orvant::velmora::scenes
