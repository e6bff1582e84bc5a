#pragma once

// Key names used by scripted input ("a", "7", "left", "escape", "f5", ...),
// matched without regard to case. "shift", "ctrl" and "alt" are the left keys;
// "plus" is the main row's "=" key, the one that types "+" with shift.

#include <optional>
#include <string_view>

#include "engine/core/input.h"

namespace velmora::engine::host {

std::optional<Key> KeyFromName(std::string_view name);

// Lower-case name of `key` as KeyFromName reads it; "unknown" for Key::Unknown.
std::string_view KeyName(Key key);

}  // namespace velmora::engine::host
