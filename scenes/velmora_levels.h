#pragma once

// The levels of the application: "Start" (introduction, memory check, loading
// of the main level) and "Main" (settings, the skater's managers with the avatars'
// reference models, the ice and its surroundings, a fixed camera until the
// animation camera comes, the overlays and the level manager). Everything the levels configure is
// set here or read from assets/.

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "content/application_configuration.h"
#include "core/enumerations.h"
#include "engine/bundle/bundle_file.h"
#include "engine/core/world.h"

namespace velmora::engine::render {
class Renderer;
}

namespace orvant::velmora::scenes {

namespace engine = ::velmora::engine;

inline constexpr const char* kStartLevel = "Start";
inline constexpr const char* kMainLevel = "Main";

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

// Prefixes of the stored keys of the colour choices, followed by the avatar's
// name ("Man"), the trail's body part ("LWrist") or the anatomy side's name.
inline constexpr const char* kAvatarColorKeyPrefix = "VELMORA_Avatar_color_";
inline constexpr const char* kTrailColorKeyPrefix = "VELMORA_Trail_color_";
inline constexpr const char* kAnatomyColorKeyPrefix = "VELMORA_Anatomy_color_";

// Reads "name = value" lines (see assets/start/levels.txt) over `configuration`.
// Unknown names and values that do not read are skipped and their 1-based line
// numbers returned; the other lines still apply.
std::vector<int> ReadLevelsConfiguration(std::string_view text, LevelsConfiguration& configuration);
// The shipped file; a missing or unreadable file leaves the code defaults and is reported.
void LoadLevelsConfiguration(const std::filesystem::path& file, LevelsConfiguration& configuration);
std::filesystem::path DefaultLevelsConfigurationFile();

// Registers "Start" and "Main" with `world`; the configuration is copied.
void RegisterVelmoraLevels(engine::World& world, const LevelsConfiguration& configuration);

// What the levels did, kept across level loads, for the state dump and tests.
struct StartRecord {
  int company_logo_shown = 0;  // times the company logo started to show
  int application_logo_shown = 0;
  int memory_dialog_shown = 0;
};
// The record of `world`; nullptr before a level of ours was built.
const StartRecord* FindStartRecord(engine::World& world);

}  // namespace orvant::velmora::scenes
