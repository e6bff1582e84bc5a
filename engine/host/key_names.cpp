#include "engine/host/key_names.h"

#include <array>
#include <cctype>
#include <string>

namespace velmora::engine::host {
namespace {

constexpr std::string_view kNamedKeys[] = {
    "left", "right", "up",   "down", "escape", "enter", "backspace", "delete", "tab",
    "space", "home", "end", "shift", "ctrl",   "alt",
};

std::string Lower(std::string_view name) {
  std::string out(name);
  for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

}  // namespace

std::optional<std::string_view> KeyFromName(std::string_view name) {
  static const std::string kLetters = "abcdefghijklmnopqrstuvwxyz0123456789";
  static const std::array<std::string, 12> kFunctionKeys = [] {
    std::array<std::string, 12> keys;
    for (int i = 0; i < 12; ++i) keys[i] = "f" + std::to_string(i + 1);
    return keys;
  }();
  const std::string lower = Lower(name);
  if (lower.size() == 1) {
    const size_t at = kLetters.find(lower[0]);
    if (at != std::string::npos) return std::string_view(kLetters).substr(at, 1);
  }
  for (std::string_view key : kNamedKeys) {
    if (key == lower) return key;
  }
  for (const std::string& key : kFunctionKeys) {
    if (key == lower) return std::string_view(key);
  }
  return std::nullopt;
}

}  // namespace velmora::engine::host
