#pragma once

// Facts about the device: memory, the user's language, the platform and the model name.
// Each query reads the system afresh; the parsers are exposed so they can be tested on
// fixed texts.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "engine/platform/folders.h"

namespace velmora::engine::platform {

enum class PlatformId { Android, IPhone, Linux, Windows, Mac };

// "Android", "IPhone", "Linux", "Windows", "Mac".
std::string_view PlatformName(PlatformId platform);

// Memory as the system reports it in kilobytes, and in decimal megabytes (kilobytes ×
// 0.001, truncated). Sums such as free + cached should be taken from the kilobytes and
// truncated once.
struct MemoryInfo {
  int64_t total_kilobytes = 0;      // MemTotal
  int64_t free_kilobytes = 0;       // MemFree
  int64_t cached_kilobytes = 0;     // Cached (page cache the system can give back)
  int64_t available_kilobytes = 0;  // MemAvailable; free + cached when the kernel lacks it
  int64_t total_megabytes = 0;
  int64_t free_megabytes = 0;
  int64_t cached_megabytes = 0;
  int64_t available_megabytes = 0;
  // False when MemFree or Cached could not be read: free and cached are then 0 and
  // available is MemAvailable if present, else the total.
  bool free_figures_read = true;
};

// nullopt unless MemTotal is present.
std::optional<MemoryInfo> ParseMemoryInfo(std::string_view proc_meminfo_text);

struct SystemLanguage {
  std::string code;  // lower-case ISO 639 code ("de"), "en" for the C/POSIX locale
  std::string tag;   // language tag with the region when known ("de-AT"), else the code
};

// The first usable value of LANGUAGE (its first non-empty entry), LC_ALL, LC_MESSAGES,
// LANG, read as "ll[_RR][.charset][@modifier]". "C" and "POSIX" (with any charset) mean
// English. When nothing usable is set: English.
SystemLanguage LanguageFromEnvironment(const EnvironmentLookup& environment);

class SystemInfo {
 public:
  // From /proc/meminfo; nullopt when it cannot be read.
  static std::optional<MemoryInfo> Memory();
  static SystemLanguage Language();
  static PlatformId Platform();
  // The maker's product name (DMI on PCs, the device tree on boards), else the processor
  // architecture; never empty.
  static std::string Device_model();
};

}  // namespace velmora::engine::platform
