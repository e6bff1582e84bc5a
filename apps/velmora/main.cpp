// velmora: parses the command line, picks the host and runs the first level.

#include <cstdio>
#include <memory>

#include "engine/core/diagnostics.h"
#include "engine/host/headless_host.h"
#include "engine/host/host_options.h"
#include "engine/host/window_host.h"
#include "samples/engine_tour/engine_tour.h"

int main(int argc, char** argv) {
  namespace host = velmora::engine::host;
  const host::HostOptionsResult parsed = host::ParseHostOptions(argc, argv);
  if (!parsed.ok) {
    std::fprintf(stderr, "velmora: %s\n%s", parsed.error.c_str(), host::HostUsage("velmora").c_str());
    return host::kBadArgumentsExitCode;
  }
  if (parsed.options.help) {
    std::fputs(host::HostUsage("velmora").c_str(), stdout);
    return host::kExitOk;
  }
  std::unique_ptr<velmora::engine::StderrSink> debug_sink;
  if (parsed.options.debug) debug_sink = std::make_unique<velmora::engine::StderrSink>();

  const host::LevelSetup level = velmora::engine::samples::EngineTourSetup();
  return parsed.options.headless ? host::HeadlessHost::Run(parsed.options, level)
                                 : host::WindowHost::Run(parsed.options, level);
}
