#pragma once

// An environment for the lookups that read variables (folders, assets): `values`
// and nothing else is set.

#include <map>
#include <optional>
#include <string>

#include "engine/platform/folders.h"

namespace velmora::engine::platform::testing {

inline EnvironmentLookup FakeEnvironment(std::map<std::string, std::string> values) {
  return [values = std::move(values)](const char* name) -> std::optional<std::string> {
    const auto it = values.find(name);
    if (it == values.end()) return std::nullopt;
    return it->second;
  };
}

}  // namespace velmora::engine::platform::testing
