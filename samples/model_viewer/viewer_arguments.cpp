/*
 * Splits the command line in one left-to-right pass: the viewer's own options become fields, other
 * arguments starting with "--" are kept in order for the host's parser, and the first argument
 * that is neither becomes the bundle path. The first error ends the pass with ok still false, so
 * the result then holds only what was read before it.
 */
#include "samples/model_viewer/viewer_arguments.h"

#include <cmath>
#include <cstdlib>
#include <string_view>

namespace velmora::engine::samples {
namespace {

// Host options that take a value, so their value is not taken for the bundle path.
bool HostOptionTakesValue(std::string_view arg) {
  // Only the exact spelling matches: "--size=X" carries its value in the same argument, so nothing
  // after it must be consumed.
  for (std::string_view name : {"--data-dir", "--config", "--size", "--frames", "--screenshot",
                                "--script", "--dump-state", "--fixed-dt"}) {
    if (arg == name) return true;
  }
  return false;
}

bool ParseUnitFloat(const std::string& text, float* out) {
  if (text.empty()) return false;
  char* end = nullptr;
  const float value = std::strtof(text.c_str(), &end);
  // strtof stops at the first character it cannot read, so "0.5x" is refused by the end check. NaN
  // would pass both range comparisons, hence isfinite.
  if (end != text.c_str() + text.size() || !std::isfinite(value) || value < 0.0f || value > 1.0f) {
    return false;
  }
  *out = value;
  return true;
}

}  // namespace

ViewerArguments ParseViewerArguments(const std::vector<std::string>& args) {
  ViewerArguments result;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    if (arg == "--help" || arg == "-h") {
      result.help = true;
      result.host_args.push_back(arg);
    } else if (arg == "--mirror") {
      result.mirror = true;
    } else if (arg == "--no-trails") {
      result.trails = false;
    } else if (arg == "--seek" || arg.rfind("--seek=", 0) == 0) {
      std::string value;
      if (arg == "--seek") {
        if (i + 1 >= args.size()) {
          result.error = "--seek needs a normalized time in [0, 1]";
          return result;
        }
        value = args[++i];
      } else {
        // "--seek=" is seven characters, so "--seek=0.25" leaves "0.25"; a bare "--seek=" leaves
        // an empty text, which ParseUnitFloat refuses.
        value = arg.substr(7);
      }
      float seek = 0.0f;
      if (!ParseUnitFloat(value, &seek)) {
        result.error = "--seek needs a normalized time in [0, 1], not '" + value + "'";
        return result;
      }
      result.seek = seek;
    } else if (arg.rfind("--", 0) == 0) {
      result.host_args.push_back(arg);
      if (HostOptionTakesValue(arg) && i + 1 < args.size()) result.host_args.push_back(args[++i]);
    } else if (result.bundle_path.empty()) {
      result.bundle_path = arg;
    } else {
      result.error = "unexpected argument '" + arg + "'";
      return result;
    }
  }
  // With help set, a missing bundle is no error: ok becomes true with an empty bundle_path, so
  // callers must look at help before using the path.
  if (result.bundle_path.empty() && !result.help) {
    result.error = "no bundle file given";
    result.no_bundle = true;
    return result;
  }
  result.ok = true;
  return result;
}

std::string ViewerUsage() {
  return "usage: model_viewer BUNDLE.glb [--seek NORMALIZED] [--mirror] [--no-trails] [host "
         "options]\n"
         "  --seek N    start paused at normalized clip time N (0 = start, 1 = end)\n"
         "  --mirror    start mirrored (the clockwise spin)\n"
         "  --no-trails start with the trails hidden\n"
         "keys: Space play/pause, Up/Down speed, Left/Right seek, M mirror, V visibility, T "
         "trails\n";
}

}  // namespace velmora::engine::samples
