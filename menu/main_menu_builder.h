#pragma once

// Builds the main menu of the main level: its canvas under the header band,
// the first page (the six jumps, the avatar, the language and information
// entries), the features panel of each jump (element buttons of the element
// library and the direction of rotation), the language list and the
// information panel. The pages are laid out with the engine's layout groups
// for a landscape and a portrait screen. Also the dictionaries of the
// actions, features and spins, when the level has none, whose texts the menu
// and the player show as hashtags.

#include "engine/core/world.h"

namespace orvant::velmora {

namespace engine = ::velmora::engine;

class CanvasMainMenu;

// Sorting order of the menu: under the player's screens and the overlays.
inline constexpr int kSortingMainMenu = 50;

// The menu's canvas starts on the first page. `header_height` is the share of
// the screen's height the header band takes at the top.
CanvasMainMenu* BuildMainMenu(engine::World& world, float header_height);

// The dictionaries with the localized names of the jumps, their turns and the
// directions of rotation; nothing when the World has them.
void BuildElementDictionaries(engine::World& world);

}  // namespace orvant::velmora
