#pragma once

// Small pieces of HTTP's text rules shared by the request reader and the header
// parsers.

#include <string_view>

namespace velmora::server {

// `text` without the optional whitespace (spaces and tabs) at either end.
inline std::string_view TrimOptionalWhitespace(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
  return text;
}

}  // namespace velmora::server
