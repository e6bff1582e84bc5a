#pragma once

// Opening a web page or a mail form in the user's own programs.

#include <string_view>

#include "engine/platform/launcher.h"

namespace velmora::engine::platform {

// Accepts only "http://host…", "https://host…" (scheme in any case, a host present) and
// "mailto:…", at most 8192 bytes, with no spaces, control characters or DEL anywhere.
bool IsOpenableUrl(std::string_view url);

// Hands an acceptable URL to the launcher; false for a refused URL or when the launcher
// cannot start its program.
bool OpenUrl(std::string_view url, Launcher& launcher);
bool OpenUrl(std::string_view url);  // through DefaultLauncher()

}  // namespace velmora::engine::platform
