#pragma once

// Command line of model_viewer: `model_viewer BUNDLE.glb [--seek N] [--mirror] [--no-trails]
// [host options]`. The viewer's own options are taken out; everything else is
// left for the host's parser.

#include <optional>
#include <string>
#include <vector>

namespace velmora::engine::samples {

struct ViewerArguments {
  bool ok = false;
  std::string error;                   // one line naming the offending argument when !ok
  bool no_bundle = false;              // !ok only because no bundle file was named
  bool help = false;                   // --help or -h anywhere: print the usage
  std::string bundle_path;             // the first argument that is not an option
  std::optional<float> seek;           // start paused at this normalized clip time, in [0, 1]
  bool mirror = false;                 // start mirrored (the clockwise spin)
  bool trails = true;                  // --no-trails: start with the trails hidden
  std::vector<std::string> host_args;  // the rest, in order, for ParseHostOptions
};

// Parses the arguments after the program name. Never throws.
ViewerArguments ParseViewerArguments(const std::vector<std::string>& args);

// The viewer's own part of the usage text, ending in a newline.
std::string ViewerUsage();

}  // namespace velmora::engine::samples
