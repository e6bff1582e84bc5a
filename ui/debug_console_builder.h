#pragma once

// Builds the diagnostic channel's object: a DebugManager with its console canvas
// (CanvasDebug) above every other canvas, hidden until diagnostics print. Memory
// imitation is taken from `environment` (DebugManager::kMemoryImitationVariable).
// Building it again in a later level is harmless: the first manager stays and
// the new object removes itself.

#include "engine/core/world.h"
#include "engine/platform/folders.h"

namespace orvant::velmora {

class DebugManager;

DebugManager* BuildDebugManager(::velmora::engine::World& world,
                                const ::velmora::engine::platform::EnvironmentLookup& environment =
                                    ::velmora::engine::platform::ProcessEnvironment());

}  // namespace orvant::velmora
