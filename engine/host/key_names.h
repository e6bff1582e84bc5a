#pragma once

// Key names used by scripted input ("a", "7", "left", "escape", "f5", ...),
// lower case, matched without regard to case.

#include <optional>
#include <string_view>

namespace velmora::engine::host {

// Canonical name of a recognised key, or nullopt.
std::optional<std::string_view> KeyFromName(std::string_view name);

}  // namespace velmora::engine::host
