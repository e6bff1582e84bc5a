#pragma once

// Builds the overlay canvases every level shares, in the shared dark style
// (ui_style.h): the fade, the dialog, the progress overlay, the lock screen,
// the covering and the background. Each returns its canvas component, which is
// registered as the World's instance of its type when it is the first.
// The dialog, progress, lock screen and covering start hidden.

#include "engine/core/world.h"

namespace orvant::velmora {

class CanvasProgress;

namespace modules::generic {
class CanvasBackground;
class CanvasCovering;
class CanvasDialog;
class CanvasFade;
class CanvasLockScreen;
}  // namespace modules::generic

namespace engine = ::velmora::engine;

// `starting_fade_in`: fade the screen in before the level's first frame.
modules::generic::CanvasFade* BuildFadeCanvas(engine::World& world, bool starting_fade_in = true);
// Dynamic kits for one to four message lines.
modules::generic::CanvasDialog* BuildDialogCanvas(engine::World& world);
CanvasProgress* BuildProgressCanvas(engine::World& world);
modules::generic::CanvasLockScreen* BuildLockScreenCanvas(engine::World& world);
modules::generic::CanvasCovering* BuildCoveringCanvas(engine::World& world);
modules::generic::CanvasBackground* BuildBackgroundCanvas(engine::World& world);

}  // namespace orvant::velmora
