#pragma once

// RunOnChosenHost: the whole run of a program on the host its options ask for —
// headless (EGL, offscreen) with --headless, the SDL2 window otherwise. Returns
// the process exit code.

#include "engine/host/host.h"
#include "engine/host/host_options.h"

namespace velmora::engine::host {

int RunOnChosenHost(const HostOptions& options, const LevelSetup& setup);

}  // namespace velmora::engine::host
