#pragma once

// The whole run of a program on one kind of host: check the script, create the
// host, load the first level, run frames until done, finish. Both hosts share it.

#include <cstdio>
#include <memory>
#include <string>

#include "engine/core/diagnostics.h"
#include "engine/host/host.h"
#include "engine/host/host_loop.h"

namespace velmora::engine::host {

// HostType provides static Create(options, error), Load, RunFrame, Finish and
// Screenshot_failed. Returns the process exit code.
template <class HostType>
int RunHost(const HostOptions& options, const LevelSetup& setup) {
  std::string error;
  if (!CheckScript(options, &error)) {
    std::fprintf(stderr, "%s\n", error.c_str());
    return kBadArgumentsExitCode;
  }
  std::unique_ptr<HostType> host = HostType::Create(options, &error);
  if (host == nullptr || !host->Load(setup, &error)) {
    Log(Severity::Error, error);
    std::fprintf(stderr, "%s\n", error.c_str());
    return kExitFailure;
  }
  while (host->RunFrame()) {
  }
  const bool finished = host->Finish(&error);
  if (!finished) {
    Log(Severity::Error, error);
    std::fprintf(stderr, "%s\n", error.c_str());
  }
  if (host->Screenshot_failed()) std::fprintf(stderr, "a screenshot could not be written\n");
  return finished && !host->Screenshot_failed() ? kExitOk : kExitFailure;
}

}  // namespace velmora::engine::host
