#pragma once

// CanvasMainMenuPanelElementFeatures: the features panel of one jump: its
// element buttons (the turns, and the waltz jump for the Axel) with the
// direction of rotation. Opening it makes the jump the chosen action; the
// event lists of the current avatar run when it opens and when it closes
// (showing only the variants an avatar has, for example).

#include <vector>

#include "core/enumerations.h"
#include "engine/core/action_list.h"
#include "engine/core/component.h"

namespace orvant::velmora {

namespace engine = ::velmora::engine;

struct ElementSpecificMenuEvent {
  AvatarType Avatar_type = AvatarType::Dummy;
  engine::ActionList<> Specific_event;
};

class CanvasMainMenuPanelElementFeatures : public engine::Component {
 public:
  FigureSkatingAction action = FigureSkatingAction::None;
  std::vector<ElementSpecificMenuEvent> opening_events;
  std::vector<ElementSpecificMenuEvent> closing_events;

  FigureSkatingAction Action() const { return action; }

  void OnEnabled() override;
  void OnDisabled() override;
};

}  // namespace orvant::velmora
