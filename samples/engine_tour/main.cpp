// engine_tour: the engine tour on its own, with the command line of velmora.

#include <cstdio>
#include <memory>

#include "engine/core/diagnostics.h"
#include "engine/host/host_options.h"
#include "engine/host/run_chosen_host.h"
#include "samples/engine_tour/engine_tour.h"

int main(int argc, char** argv) {
  namespace host = velmora::engine::host;
  const host::HostOptionsResult parsed = host::ParseHostOptions(argc, argv);
  // A bad command line reports to stderr and returns an error code, while requested help goes to
  // stdout as a success, so scripts can tell the two apart.
  if (!parsed.ok) {
    std::fprintf(stderr, "engine_tour: %s\n%s", parsed.error.c_str(),
                 host::HostUsage("engine_tour").c_str());
    return host::kBadArgumentsExitCode;
  }
  if (parsed.options.help) {
    std::fputs(host::HostUsage("engine_tour").c_str(), stdout);
    return host::kExitOk;
  }
  // Declared at this scope so that with debug on the sink lives until the host's run has returned;
  // otherwise the pointer stays empty.
  std::unique_ptr<velmora::engine::StderrSink> debug_sink;
  if (parsed.options.debug) debug_sink = std::make_unique<velmora::engine::StderrSink>();

  const host::LevelSetup level = velmora::engine::samples::EngineTourSetup();
  return host::RunOnChosenHost(parsed.options, level);
}
