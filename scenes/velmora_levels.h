#pragma once

// The levels of the application: "Start" (introduction, memory check, loading
// of the main level) and "Main" (for now its settings, level manager and a plain
// screen). Everything the levels configure is set here or read from assets/.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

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
  // Frames per second the levels ask for (the code default of the manager is 30).
  int target_frame_rate = 60;
  // Seconds each logo is on screen.
  float logo_company_showing_time = 5.0f;
  float logo_application_showing_time = 5.0f;
  // Replaces the available memory the start check sees (megabytes).
  std::optional<int64_t> imitated_available_memory;
};

// Registers "Start" and "Main" with `world`; the configuration is copied.
void RegisterVelmoraLevels(engine::World& world, const LevelsConfiguration& configuration);

// What the levels did, kept across level loads, for the state dump and tests.
struct StartRecord {
  int company_logo_shown = 0;      // times the company logo started to show
  int application_logo_shown = 0;
  int memory_dialog_shown = 0;
};
// The record of `world`; nullptr before a level of ours was built.
const StartRecord* FindStartRecord(engine::World& world);

}  // namespace orvant::velmora::scenes
