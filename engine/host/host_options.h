#pragma once

// Command line shared by every program that runs on a host (`velmora`, `engine_tour`).

#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "engine/core/math.h"

namespace velmora::engine::host {

struct HostOptions {
  std::string data_dir;             // empty: the XDG folders
  std::string config_file;          // empty: the default configuration file
  bool headless = false;            // render offscreen through EGL; no window system needed
  IVec2 size{1280, 720};            // window or offscreen target size in pixels
  std::optional<long long> frames;  // quit after this many frames (at least 1)
  std::string screenshot_path;      // PNG of the last frame, written at quit
  std::string script_path;          // scripted input file replayed into the frame's input
  std::string dump_state_path;      // JSON of the running state, written at quit
  std::optional<float> fixed_dt;    // seconds per frame instead of the wall clock
  bool debug = false;               // diagnostics go to stderr
  bool help = false;                // print the usage and exit successfully
};

struct HostOptionsResult {
  bool ok = false;
  HostOptions options;
  std::string error;  // one line naming the offending argument when !ok
};

// Parses the arguments after the program name. Accepts `--name value` and
// `--name=value`. Never throws; every failure is a message in the result.
HostOptionsResult ParseHostOptions(std::span<const std::string_view> args);
HostOptionsResult ParseHostOptions(int argc, const char* const* argv);

// True when `argument` is a host option written with its value as the next
// argument (`--data-dir DIR`), so that a program taking plain arguments of its own
// can tell that value from them.
bool HostOptionTakesValue(std::string_view argument);

// Usage text listing every option, ending in a newline.
std::string HostUsage(std::string_view program);

// Process exit code for arguments the program cannot run with.
inline constexpr int kBadArgumentsExitCode = 2;

}  // namespace velmora::engine::host
