#pragma once

// Builds the player screen (CanvasAnimations) and its information window
// (CanvasInfo) with every control, icon and item state they read, its frames
// strip (scroll view, marker, item templates) and the textures manager. Both canvases
// are left active; the player's bars stay off screen until the main level
// applies a screen layout. The caller binds `hooks` of the player to the main
// level, the animation camera and the environment (main_level_player_hooks.h).

#include "engine/core/world.h"

namespace orvant::velmora {

namespace engine = ::velmora::engine;

class CanvasAnimations;
class CanvasInfo;
class TexturesManager;

struct PlayerScreen {
  CanvasAnimations* player = nullptr;
  CanvasInfo* info = nullptr;
  // The frames strip's pictures (made here when the World has none).
  TexturesManager* textures = nullptr;
};

// Sorting orders: the information window sits under the player's bars, both
// under the overlays (progress, dialogs, fade).
inline constexpr int kSortingPlayerInfo = 90;
inline constexpr int kSortingPlayer = 100;

PlayerScreen BuildPlayerScreen(engine::World& world);

}  // namespace orvant::velmora
