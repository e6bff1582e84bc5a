#pragma once

// The UI of the engine tour: a dark panel on the right with one of each UI
// control, and the fade from black over the whole window at start.

#include <memory>

#include "samples/engine_tour/tour_settings.h"

namespace velmora::engine::host {
class Host;
}

namespace velmora::engine {
class World;
}

namespace velmora::engine::samples {

// Creates the UI system, the event system and the tour's canvases in `world`,
// the host's world. The controls write `settings`; the input field uses the
// host's clipboard and text input.
void BuildTourPanel(World& world, host::Host& host, std::shared_ptr<TourSettings> settings);

}  // namespace velmora::engine::samples
