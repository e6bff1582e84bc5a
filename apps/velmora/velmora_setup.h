#pragma once

// The application on a host: registers the levels on the host's world, adds the
// fields --dump-state writes (velmora.level, velmora.application_state,
// velmora.settings with every stored VELMORA_ key, velmora.chain_of_scenes,
// velmora.target_frame_rate, velmora.intro.*, velmora.memory_dialog_shown,
// velmora.localized_languages) and loads "Start".

#include <string>

#include "engine/host/host.h"
#include "scenes/velmora_levels.h"

namespace orvant::velmora::scenes {

bool BuildVelmora(engine::host::Host& host, LevelsConfiguration configuration, std::string* error);

}  // namespace orvant::velmora::scenes
