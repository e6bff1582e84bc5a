/*
 * Returns the exit code of the host that options.headless selects, handing it options and setup
 * unchanged.
 */
#include "engine/host/run_chosen_host.h"

#include "engine/host/headless_host.h"
#include "engine/host/window_host.h"

namespace velmora::engine::host {

int RunOnChosenHost(const HostOptions& options, const LevelSetup& setup) {
  return options.headless ? HeadlessHost::Run(options, setup) : WindowHost::Run(options, setup);
}

}  // namespace velmora::engine::host
