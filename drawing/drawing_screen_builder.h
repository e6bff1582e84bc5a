#pragma once

// Builds the drawing module of the main level: the controller
// (VelmoraModuleDrawing), its screen (CanvasDrawing) and the pixel canvas of
// the drawing's texts, and binds the controller to the level around it: the
// animation camera stops while drawing, the player's screen steps aside, the
// saved drawing is keyed by the current skater element and its time, pictures
// go into the gallery of the pictures folder.

#include <filesystem>

#include "engine/core/world.h"

namespace orvant::velmora::modules::drawing {

class VelmoraModuleDrawing;

// Above the player (100), under the overlays (dialogs, progress, fade).
inline constexpr int kSortingDrawingTexts = 105;
inline constexpr int kSortingDrawing = 110;

// `data_dir` as the levels got it (empty: the XDG folders).
VelmoraModuleDrawing* BuildDrawingModule(::velmora::engine::World& world,
                                         const std::filesystem::path& data_dir);

}  // namespace orvant::velmora::modules::drawing
