#pragma once

// The UI of the engine tour: a dark panel on the right with one of each UI
// control, and the fade from black over the whole window at start.

#include <memory>

#include "engine/host/state_registry.h"
#include "samples/engine_tour/tour_settings.h"

namespace velmora::engine {
class World;
namespace render {
class Renderer;
}
}  // namespace velmora::engine

namespace velmora::engine::samples {

// Creates the UI system, the event system and the tour's canvases in `world`.
// `renderer` and `state` outlive the world; the controls write `settings`.
void BuildTourPanel(World& world, render::Renderer& renderer, host::StateRegistry& state,
                    std::shared_ptr<TourSettings> settings);

}  // namespace velmora::engine::samples
