/*
 * Answers questions about the machine by turning short system texts into plain values. Memory
 * flows from /proc/meminfo through ParseMemoryInfo, and the language from environment variables
 * through LanguageFromEnvironment and ParseLocale. The platform is settled by the preprocessor,
 * and the model name comes from the first source that gives a non-blank text. The parsers work
 * only on what they are handed and keep no state between calls, so the queries can run in any
 * order.
 */
#include "engine/platform/system_info.h"

#include <sys/utsname.h>
#if defined(__APPLE__)
#include <TargetConditionals.h>
#endif

#include <cctype>
#include <charconv>
#include <limits>

#include "engine/platform/atomic_file.h"

namespace velmora::engine::platform {

std::string_view PlatformName(PlatformId platform) {
  switch (platform) {
    case PlatformId::Android:
      return "Android";
    case PlatformId::IPhone:
      return "IPhone";
    case PlatformId::Linux:
      return "Linux";
    case PlatformId::Windows:
      return "Windows";
    case PlatformId::Mac:
      return "Mac";
  }
  // Reached only with a value outside the enumerators, such as a cast integer. Leaving out a
  // default case lets the compiler warn when an enumerator is added without a name here.
  return "Linux";
}

namespace {

// The kilobyte figure of one "Name:   12345 kB" line, if this line is `name`.
std::optional<int64_t> FieldKilobytes(std::string_view line, std::string_view name) {
  // The colon must follow the name directly, so "MemFree" does not match a longer field that
  // starts the same way. "SwapCached:" is no match for "Cached" either, since the name must start
  // the line. The size test comes before the index so that a line ending at the name is not read
  // past its end.
  if (!line.starts_with(name) || line.size() <= name.size() || line[name.size()] != ':') {
    return std::nullopt;
  }
  std::string_view rest = line.substr(name.size() + 1);
  while (!rest.empty() && rest.front() == ' ') rest.remove_prefix(1);
  int64_t value = 0;
  // from_chars skips no blanks, hence the loop above, and stops at the first non-digit, so " kB"
  // is left unread. A figure too large for int64_t comes back as an error.
  const auto [end, error] = std::from_chars(rest.data(), rest.data() + rest.size(), value);
  if (error != std::errc() || end == rest.data() || value < 0) return std::nullopt;
  return value;
}

// Trailing NUL bytes go too, because device tree strings end in one and isspace does not cover it.
std::string Trimmed(std::string text) {
  while (!text.empty() &&
         (std::isspace(static_cast<unsigned char>(text.back())) || text.back() == '\0')) {
    text.pop_back();
  }
  std::size_t start = 0;
  while (start < text.size() && std::isspace(static_cast<unsigned char>(text[start]))) ++start;
  return text.substr(start);
}

// An unreadable file and a blank one both give an empty string, which Device_model takes as the
// signal to try its next source.
std::string ReadText(const char* path) {
  const auto bytes = ReadWholeFile(path);
  if (!bytes) return {};
  return Trimmed(std::string(bytes->begin(), bytes->end()));
}

// "de_AT.UTF-8@euro" is cut to "de_AT" and gives code "de" and tag "de-AT".
std::optional<SystemLanguage> ParseLocale(std::string_view value) {
  if (value.empty()) return std::nullopt;
  std::string_view base = value.substr(0, value.find_first_of(".@"));
  if (base == "C" || base == "POSIX") return SystemLanguage{"en", "en"};
  const std::size_t separator = base.find_first_of("_-");
  const std::string_view language = base.substr(0, separator);
  if (language.size() < 2 || language.size() > 3) return std::nullopt;
  SystemLanguage result;
  for (char c : language) {
    if (!std::isalpha(static_cast<unsigned char>(c))) return std::nullopt;
    result.code += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  }
  result.tag = result.code;
  if (separator != std::string_view::npos) {
    const std::string_view region = base.substr(separator + 1);
    // Two characters, or three starting with a digit, count as a region: "es_419" gives "es-419".
    // Anything else, such as the "Hant" of "zh_Hant", drops only the region and leaves the tag as
    // "zh".
    bool usable = region.size() == 2 ||
                  (region.size() == 3 && std::isdigit(static_cast<unsigned char>(region[0])));
    for (char c : region) usable = usable && std::isalnum(static_cast<unsigned char>(c));
    if (usable) {
      result.tag += '-';
      for (char c : region)
        result.tag += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    }
  }
  return result;
}

}  // namespace

std::optional<MemoryInfo> ParseMemoryInfo(std::string_view text) {
  std::optional<int64_t> total, free, cached, available;
  std::size_t pos = 0;
  while (pos < text.size()) {
    std::size_t end = text.find('\n', pos);
    // A last line without a newline is still read; pos then passes the size and ends the loop.
    if (end == std::string_view::npos) end = text.size();
    const std::string_view line = text.substr(pos, end - pos);
    pos = end + 1;
    if (auto v = FieldKilobytes(line, "MemTotal"))
      total = v;
    else if (auto v = FieldKilobytes(line, "MemFree"))
      free = v;
    else if (auto v = FieldKilobytes(line, "Cached"))
      cached = v;
    else if (auto v = FieldKilobytes(line, "MemAvailable"))
      available = v;
  }
  if (!total) return std::nullopt;
  // Figures no machine has, whose sum would not even fit: not a file to believe.
  if (free && cached && !available && *free > std::numeric_limits<int64_t>::max() - *cached) {
    return std::nullopt;
  }
  MemoryInfo info;
  info.total_kilobytes = *total;
  info.free_figures_read = free && cached;
  info.free_kilobytes = info.free_figures_read ? *free : 0;
  info.cached_kilobytes = info.free_figures_read ? *cached : 0;
  if (available) {
    info.available_kilobytes = *available;
  } else {
    info.available_kilobytes = info.free_figures_read ? *free + *cached : *total;
  }
  // Each figure is truncated separately. Free and cached of 1999 kB each show as 1 + 1 = 2 MB,
  // though their sum of 3998 kB would show as 3.
  info.total_megabytes = info.total_kilobytes / 1000;
  info.free_megabytes = info.free_kilobytes / 1000;
  info.cached_megabytes = info.cached_kilobytes / 1000;
  info.available_megabytes = info.available_kilobytes / 1000;
  return info;
}

SystemLanguage LanguageFromEnvironment(const EnvironmentLookup& environment) {
  if (const auto list = environment("LANGUAGE")) {
    // A priority list such as "de_AT:de:en"; its first entry that parses wins.
    std::string_view rest = *list;
    while (!rest.empty()) {
      const std::size_t colon = rest.find(':');
      if (auto language = ParseLocale(rest.substr(0, colon))) return *language;
      // Needed before the removal below: npos + 1 wraps to 0, so the same last entry would be
      // tried forever.
      if (colon == std::string_view::npos) break;
      rest.remove_prefix(colon + 1);
    }
  }
  for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
    const auto value = environment(name);
    // A variable set to an empty text counts as unset and the next one is asked.
    if (!value || value->empty()) continue;
    // The first variable that is set decides, as it does for the C library.
    if (auto language = ParseLocale(*value)) return *language;
    break;
  }
  return {"en", "en"};
}

std::optional<MemoryInfo> SystemInfo::Memory() {
  const auto bytes = ReadWholeFile("/proc/meminfo");
  if (!bytes) return std::nullopt;
  // The view points into `bytes`, which outlives the parse; the result holds only numbers.
  return ParseMemoryInfo(
      std::string_view(reinterpret_cast<const char*>(bytes->data()), bytes->size()));
}

SystemLanguage SystemInfo::Language() { return LanguageFromEnvironment(ProcessEnvironment()); }

PlatformId SystemInfo::Platform() {
#if defined(__ANDROID__)
  return PlatformId::Android;
#elif defined(__APPLE__)
#if TARGET_OS_IPHONE
  return PlatformId::IPhone;
#else
  return PlatformId::Mac;
#endif
#elif defined(_WIN32)
  return PlatformId::Windows;
#else
  // Any system not recognised above is reported as Linux.
  return PlatformId::Linux;
#endif
}

std::string SystemInfo::Device_model() {
  std::string model = ReadText("/sys/devices/virtual/dmi/id/product_name");
  if (model.empty()) model = ReadText("/sys/firmware/devicetree/base/model");
  if (!model.empty()) return model;
  utsname names{};
  // uname gives the architecture, for example "x86_64", when neither file names a model.
  if (uname(&names) == 0 && names.machine[0] != '\0') return names.machine;
  return "Unknown device";
}

}  // namespace velmora::engine::platform
