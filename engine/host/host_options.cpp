/*
 * Turns command line arguments into HostOptions, stopping at the first bad one with a message.
 * ParseHostOptions splits each argument into name and value, looks the name up in kOptions to
 * learn whether a value belongs to it, and passes both to Apply, which checks and stores the
 * value. An option must therefore be known to both the table and Apply, while HostUsage is
 * separate text to keep in step. Repeated options are applied in order, so the last one wins.
 */
#include "engine/host/host_options.h"

#include <charconv>
#include <cmath>
#include <vector>

namespace velmora::engine::host {
namespace {

// Largest accepted --size edge; larger targets exceed GLES 3.0 guarantees by far.
constexpr int kMaxSizeEdge = 16384;
// Longest accepted --fixed-dt in seconds; longer steps are a typo rather than a frame.
constexpr float kMaxFixedDt = 1.0f;

// Accepts the text only if from_chars consumes all of it: "12x" stops at the x and fails, as do a
// leading plus, a leading space and a number too large for long long.
bool ParseInt(std::string_view text, long long& out) {
  if (text.empty()) return false;
  const char* end = text.data() + text.size();
  auto [ptr, ec] = std::from_chars(text.data(), end, out);
  return ec == std::errc() && ptr == end;
}

// from_chars also reads "inf" and "nan", which the isfinite test turns away.
bool ParseFloat(std::string_view text, float& out) {
  if (text.empty()) return false;
  const char* end = text.data() + text.size();
  auto [ptr, ec] = std::from_chars(text.data(), end, out);
  return ec == std::errc() && ptr == end && std::isfinite(out);
}

// Splits at the first x: "1280x720" gives 1280 and 720, while "1x2x3" leaves "2x3" for the height
// and fails. out is written only on success.
bool ParseSize(std::string_view text, IVec2& out) {
  const size_t x = text.find_first_of("xX");
  if (x == std::string_view::npos) return false;
  long long w = 0;
  long long h = 0;
  if (!ParseInt(text.substr(0, x), w) || !ParseInt(text.substr(x + 1), h)) return false;
  if (w < 1 || h < 1 || w > kMaxSizeEdge || h > kMaxSizeEdge) return false;
  out = IVec2(static_cast<int>(w), static_cast<int>(h));
  return true;
}

enum class Kind { Flag, Value };

struct OptionInfo {
  std::string_view name;
  Kind kind;
};

constexpr OptionInfo kOptions[] = {
    {"--data-dir", Kind::Value}, {"--config", Kind::Value},     {"--headless", Kind::Flag},
    {"--size", Kind::Value},     {"--frames", Kind::Value},     {"--screenshot", Kind::Value},
    {"--script", Kind::Value},   {"--dump-state", Kind::Value}, {"--fixed-dt", Kind::Value},
    {"--debug", Kind::Flag},     {"--help", Kind::Flag},
};

}  // namespace

// Compares the whole argument, so "--size=800x600" yields false: its value is not in the next
// argument. Flags and unknown names yield false too.
bool HostOptionTakesValue(std::string_view argument) {
  for (const OptionInfo& option : kOptions) {
    if (option.name == argument) return option.kind == Kind::Value;
  }
  return false;
}

namespace {

HostOptionsResult Fail(std::string message) {
  HostOptionsResult result;
  result.error = std::move(message);
  return result;
}

// Applies one option; returns an error message or an empty string.
std::string Apply(std::string_view name, std::string_view value, HostOptions& o) {
  const std::string quoted = "'" + std::string(value) + "'";
  if (name == "--data-dir" || name == "--config" || name == "--screenshot" || name == "--script" ||
      name == "--dump-state") {
    if (value.empty()) return std::string(name) + " needs a non-empty path";
    // The last branch catches whatever remains, so a new path option in the condition above needs
    // its own row here, or its value would land in dump_state_path.
    std::string& target = name == "--data-dir"     ? o.data_dir
                          : name == "--config"     ? o.config_file
                          : name == "--screenshot" ? o.screenshot_path
                          : name == "--script"     ? o.script_path
                                                   : o.dump_state_path;
    target = std::string(value);
  } else if (name == "--size") {
    if (!ParseSize(value, o.size)) {
      return "--size expects WIDTHxHEIGHT with each edge in 1.." + std::to_string(kMaxSizeEdge) +
             ", got " + quoted;
    }
  } else if (name == "--frames") {
    long long n = 0;
    if (!ParseInt(value, n) || n < 1)
      return "--frames expects a whole number of at least 1, got " + quoted;
    o.frames = n;
  } else if (name == "--fixed-dt") {
    float dt = 0.0f;
    if (!ParseFloat(value, dt) || !(dt > 0.0f) || dt > kMaxFixedDt) {
      return "--fixed-dt expects seconds greater than 0 and at most 1, got " + quoted;
    }
    o.fixed_dt = dt;
  } else if (name == "--headless") {
    o.headless = true;
  } else if (name == "--debug") {
    o.debug = true;
  } else if (name == "--help") {
    o.help = true;
  }
  // A name with no branch above also ends here as success, with nothing stored.
  return {};
}

}  // namespace

HostOptionsResult ParseHostOptions(std::span<const std::string_view> args) {
  HostOptions options;
  for (size_t i = 0; i < args.size(); ++i) {
    std::string_view arg = args[i];
    std::string_view name = arg;
    std::optional<std::string_view> inline_value;
    if (arg.starts_with("--")) {
      // Only the first equals sign splits, so "--config=a=b" has the value "a=b".
      const size_t eq = arg.find('=');
      if (eq != std::string_view::npos) {
        name = arg.substr(0, eq);
        inline_value = arg.substr(eq + 1);
      }
    }
    const OptionInfo* info = nullptr;
    for (const OptionInfo& candidate : kOptions) {
      if (candidate.name == name) info = &candidate;
    }
    if (info == nullptr) {
      if (arg == "-h") {
        // Help does not end parsing; a bad argument after it still fails.
        options.help = true;
        continue;
      }
      return Fail(arg.starts_with("-") ? "unknown option '" + std::string(arg) + "'"
                                       : "unexpected argument '" + std::string(arg) + "'");
    }
    std::string_view value;
    if (info->kind == Kind::Flag) {
      // inline_value is set even when empty, so "--headless=" is refused as well.
      if (inline_value) return Fail(std::string(name) + " takes no value");
    } else if (inline_value) {
      value = *inline_value;
    } else {
      if (i + 1 >= args.size()) return Fail(std::string(name) + " needs a value");
      // Takes the next argument whatever it looks like and steps over it, so the loop does not
      // read it as an option.
      value = args[++i];
    }
    std::string error = Apply(name, value, options);
    if (!error.empty()) return Fail(std::move(error));
  }
  // The parsed options leave only on full success; a failed result carries defaults, not a
  // half-filled set.
  HostOptionsResult result;
  result.ok = true;
  result.options = std::move(options);
  return result;
}

HostOptionsResult ParseHostOptions(int argc, const char* const* argv) {
  std::vector<std::string_view> args;
  // Starts at 1 to skip the program name. A null entry becomes an empty string, which the parser
  // refuses both as an argument and as a value.
  for (int i = 1; i < argc; ++i) args.emplace_back(argv[i] != nullptr ? argv[i] : "");
  return ParseHostOptions(std::span<const std::string_view>(args));
}

// The default size printed here repeats HostOptions::size by hand, so change both together.
std::string HostUsage(std::string_view program) {
  std::string text = "Usage: " + std::string(program) + " [options]\n";
  text +=
      "  --data-dir DIR        keep all persistent data, settings and pictures in DIR\n"
      "  --config FILE         read the configuration from FILE\n"
      "  --headless            render offscreen (EGL), no window\n"
      "  --size WxH            window or offscreen size in pixels (default 1280x720)\n"
      "  --frames N            quit after N frames\n"
      "  --screenshot PATH     write a PNG of the last frame to PATH\n"
      "  --script FILE         replay the scripted input in FILE\n"
      "  --dump-state PATH     write the running state as JSON to PATH at quit\n"
      "  --fixed-dt SECONDS    advance time by SECONDS every frame\n"
      "  --debug               print diagnostics to stderr\n"
      "  --help                show this text\n";
  return text;
}

}  // namespace velmora::engine::host
