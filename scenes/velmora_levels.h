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

#include "core/enumerations.h"
#include "engine/core/world.h"
#include "scenes/levels_configuration.h"

namespace velmora::engine::render {
class Renderer;
}

namespace orvant::velmora::scenes {

namespace engine = ::velmora::engine;

inline constexpr const char* kStartLevel = "Start";
inline constexpr const char* kMainLevel = "Main";

// Prefixes of the stored keys of the colour choices, followed by the avatar's
// name ("Man"), the trail's body part ("LWrist") or the anatomy side's name.
inline constexpr const char* kAvatarColorKeyPrefix = "VELMORA_Avatar_color_";
inline constexpr const char* kTrailColorKeyPrefix = "VELMORA_Trail_color_";
inline constexpr const char* kAnatomyColorKeyPrefix = "VELMORA_Anatomy_color_";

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
