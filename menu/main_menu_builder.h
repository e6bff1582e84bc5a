#pragma once

// Builds the main menu of the main level: its canvas under the header band,
// the first page (the six jumps, the avatar, the language and information
// entries), the features panel of each jump (element buttons of the element
// library and the direction of rotation), the language list and the
// information panel. The pages are laid out with the engine's layout groups
// for a landscape and a portrait screen. The jumps' names are the
// hashtags of the header's dictionaries.

#include "engine/core/world.h"

namespace orvant::velmora {

namespace engine = ::velmora::engine;

class CanvasMainMenu;

// Sorting order of the menu: under the header, the player's screens and the overlays.
inline constexpr int kSortingMainMenu = 40;

// The menu's canvas starts on the first page. `header_height` is the share of
// the screen's height the header band takes at the top.
CanvasMainMenu* BuildMainMenu(engine::World& world, float header_height);

}  // namespace orvant::velmora
