// model_viewer: one skater bundle from disk, played on the host of velmora's command line.

#include <cstdio>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/bundle/bundle_loader.h"
#include "engine/core/diagnostics.h"
#include "engine/host/host_options.h"
#include "engine/host/run_chosen_host.h"
#include "samples/model_viewer/model_viewer.h"
#include "samples/model_viewer/viewer_arguments.h"

// Two parsers share the command line: the viewer's runs first and hands on host_args for the
// host's. Each stage returns on failure before the next begins, so bad arguments end the run
// before the bundle is read. Help is tested ahead of errors and therefore wins over them.
int main(int argc, char** argv) {
  namespace host = velmora::engine::host;
  namespace samples = velmora::engine::samples;
  const std::vector<std::string> args(argv + 1, argv + argc);
  const samples::ViewerArguments viewer = samples::ParseViewerArguments(args);
  if (viewer.help) {
    std::fputs(samples::ViewerUsage().c_str(), stdout);
    std::fputs(host::HostUsage("model_viewer").c_str(), stdout);
    return host::kExitOk;
  }
  if (!viewer.ok) {
    std::fprintf(stderr, "model_viewer: %s\n%s", viewer.error.c_str(),
                 samples::ViewerUsage().c_str());
    // No bundle is the same failure as a bundle that cannot be read.
    return viewer.no_bundle ? host::kExitFailure : host::kBadArgumentsExitCode;
  }
  // These views point into the strings of viewer.host_args, so viewer must stay alive and
  // unchanged while they are in use.
  const std::vector<std::string_view> host_args(viewer.host_args.begin(), viewer.host_args.end());
  const host::HostOptionsResult parsed = host::ParseHostOptions(host_args);
  if (!parsed.ok) {
    std::fprintf(stderr, "model_viewer: %s\n%s", parsed.error.c_str(),
                 host::HostUsage("model_viewer").c_str());
    return host::kBadArgumentsExitCode;
  }
  // Declared at function scope so that the sink, when made, lives through both the bundle load and
  // the host's run.
  std::unique_ptr<velmora::engine::StderrSink> debug_sink;
  if (parsed.options.debug) debug_sink = std::make_unique<velmora::engine::StderrSink>();

  // A file that cannot be shown stops here, before any window or GL context.
  velmora::engine::bundle::BundleLoadResult loaded =
      velmora::engine::bundle::BundleLoader::LoadFile(viewer.bundle_path);
  if (!loaded.Ok()) {
    std::fprintf(stderr, "model_viewer: cannot open bundle '%s': %s\n", viewer.bundle_path.c_str(),
                 loaded.error.c_str());
    return host::kExitFailure;
  }
  if (const std::string problem = samples::CheckViewerBundle(*loaded.file); !problem.empty()) {
    std::fprintf(stderr, "model_viewer: cannot show bundle '%s': %s\n", viewer.bundle_path.c_str(),
                 problem.c_str());
    return host::kExitFailure;
  }
  // main keeps this share until it returns, so the level letting go of its own would not free the
  // file; the level builder calls Unload on it once the scene is built.
  std::shared_ptr<velmora::engine::bundle::BundleFile> file = std::move(loaded.file);
  // The start values are matched by position, so their order must follow ViewerStart; visibility
  // is not passed and keeps its default.
  const host::LevelSetup level =
      samples::ModelViewerSetup(file, {viewer.seek, viewer.mirror, viewer.trails});
  return host::RunOnChosenHost(parsed.options, level);
}
