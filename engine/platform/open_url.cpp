/*
 * Filters URLs by length, bytes, scheme and the start of the host, and passes accepted ones to a
 * Launcher unchanged. The filter runs first, so a refused URL starts no process.
 */
#include "engine/platform/open_url.h"

#include <cctype>

namespace velmora::engine::platform {

namespace {

// Only `text` is lowered, so `prefix` must be given in lower case.
bool StartsWithNoCase(std::string_view text, std::string_view prefix) {
  if (text.size() < prefix.size()) return false;
  for (std::size_t i = 0; i < prefix.size(); ++i) {
    if (std::tolower(static_cast<unsigned char>(text[i])) != prefix[i]) return false;
  }
  return true;
}

}  // namespace

bool IsOpenableUrl(std::string_view url) {
  if (url.empty() || url.size() > 8192) return false;
  for (const char ch : url) {
    const auto c = static_cast<unsigned char>(ch);
    // Bytes from 0x80 up pass, so unescaped UTF-8 is accepted.
    if (c <= 0x20 || c == 0x7f) return false;
  }
  std::string_view rest;
  if (StartsWithNoCase(url, "https://")) {
    rest = url.substr(8);
  } else if (StartsWithNoCase(url, "http://")) {
    rest = url.substr(7);
  } else if (StartsWithNoCase(url, "mailto:")) {
    // No host is needed here, only at least one byte after the seven of "mailto:".
    return url.size() > 7;
  } else {
    return false;
  }
  // A host must follow: not empty, not straight into the path, query or fragment.
  return !rest.empty() && rest[0] != '/' && rest[0] != '?' && rest[0] != '#' && rest[0] != '\\';
}

bool OpenUrl(std::string_view url, Launcher& launcher) {
  return IsOpenableUrl(url) && launcher.Launch(url);
}

bool OpenUrl(std::string_view url) { return OpenUrl(url, DefaultLauncher()); }

}  // namespace velmora::engine::platform
