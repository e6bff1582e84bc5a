// What the system tells the program as text: /proc/meminfo for the memory check, and the
// locale variables for the language. Input "<meminfo text>\0<LANGUAGE>\0<LC_ALL>\0<LANG>".

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "engine/platform/system_info.h"
#include "fuzz/fuzz_input.h"

namespace platform = ::velmora::engine::platform;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  auto [meminfo, rest] = velmora::fuzz::SplitAtNul(velmora::fuzz::AsText(data, size));
  // Text that gives no memory figures is an accepted outcome; only figures that were read are
  // checked.
  if (const auto memory = platform::ParseMemoryInfo(meminfo)) {
    if (memory->total_kilobytes < 0 || memory->available_kilobytes < 0)
      velmora::fuzz::Fail("negative memory");
  }
  std::array<std::string, 3> values;
  // Filled in the order LANGUAGE, LC_ALL, LANG. A part the input lacks becomes an empty string, so
  // the lookup below reports that variable as set but empty, not as unset.
  for (std::string& value : values) {
    const auto [part, after] = velmora::fuzz::SplitAtNul(rest);
    value = part;
    rest = after;
  }
  const platform::SystemLanguage language =
      platform::LanguageFromEnvironment([&](const char* name) -> std::optional<std::string> {
        const std::string_view variable = name;
        if (variable == "LANGUAGE") return values[0];
        if (variable == "LC_ALL") return values[1];
        if (variable == "LANG") return values[2];
        // Any other variable the function asks for is unset, so the host's own environment has no
        // say through this lookup.
        return std::nullopt;
      });
  // Every string starts with an empty one, so an empty code needs its own test.
  if (language.code.empty() || !language.tag.starts_with(language.code))
    velmora::fuzz::Fail("a language without its code");
  return 0;
}
