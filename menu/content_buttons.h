#pragma once

// What the main menu's screens need of the element library: the round element
// buttons of a jump's features panel (each shows whether its content is on the
// device, and enters the management mode on a long press), their group, and the
// information panel with the application's version and the update notice.
// ButtonContentControl, ButtonContentControlGroup and
// CanvasMainMenuPanelInformation are declared in their own headers.

#include <functional>
#include <string>

#include "core/enumerations.h"
#include "core/localized_string.h"
#include "core/model_figure_skater_details.h"
#include "engine/core/math.h"

namespace velmora::engine {
class SceneObject;
class World;
}  // namespace velmora::engine

namespace orvant::velmora {

namespace engine = ::velmora::engine;

class ButtonContentControl;
class ButtonContentControlGroup;
class CanvasMainMenuPanelInformation;

struct ContentButtonSpec {
  FigureSkatingAction action = FigureSkatingAction::None;
  FigureSkatingFeature feature = FigureSkatingFeature::None;
  std::string digit;  // the big number on the circle: "1" … "4", "½" …
  modules::generic::LocalizedString description;  // under the circle ("turns", "waltz jump")
  float diameter = 160.0f;                        // canvas pixels of the circle
};

// The size of one element button's cell (canvas units) for a circle of
// `diameter`: the circle with its check box beside it, the description and the
// size line below. Grids of element buttons use it as their cell size.
engine::Vec2 ContentButtonCellSize(float diameter);

// The group on `object` (the features panel's row of buttons, or any parent of
// them). A click or press on the group's own area leaves management mode; the
// object gets a clear picture to take those presses when it has no graphic.
ButtonContentControlGroup* AddContentButtonGroup(engine::SceneObject& object);

// One element button under `parent` (typically a layout group's object),
// registered with `group`. In normal mode a click runs `on_open` with the
// button's details (action, feature, option None); in management mode it
// toggles the button's check box.
ButtonContentControl* BuildContentButton(
    engine::World& world, engine::SceneObject& parent, ButtonContentControlGroup& group,
    const ContentButtonSpec& spec,
    std::function<void(const ModelFigureSkaterDetails& details)> on_open);

// The information panel's content (version line, logo, update notice, warning
// and link buttons) under `panel`, which fills its page of the menu.
CanvasMainMenuPanelInformation* BuildPanelInformation(engine::World& world,
                                                      engine::SceneObject& panel);

}  // namespace orvant::velmora
