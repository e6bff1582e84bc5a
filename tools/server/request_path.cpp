/*
 * Turns a raw request target into a root-relative path in two passes: the first undoes percent
 * escapes, the second splits the decoded text at slashes, checks the segments and joins those it
 * keeps.
 */
#include "tools/server/request_path.h"

namespace velmora::server {
namespace {

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

}  // namespace

std::optional<std::string> DecodeRequestPath(std::string_view target) {
  const std::string_view raw = target.substr(0, target.find('?'));
  if (raw.empty() || raw.front() != '/') return std::nullopt;

  std::string decoded;
  decoded.reserve(raw.size());
  for (std::size_t i = 0; i < raw.size(); ++i) {
    if (raw[i] != '%') {
      decoded.push_back(raw[i]);
      continue;
    }
    // Both hex digits must be present: "%4" is refused here, while "%41" passes and gives 4 * 16 +
    // 1 = 65, an "A".
    if (i + 2 >= raw.size()) return std::nullopt;
    const int high = HexValue(raw[i + 1]);
    const int low = HexValue(raw[i + 2]);
    if (high < 0 || low < 0) return std::nullopt;
    decoded.push_back(static_cast<char>(high * 16 + low));
    i += 2;
  }

  std::string relative;
  std::size_t start = 0;
  // After a trailing slash start equals the size, which yields one last empty segment: "/a//b/"
  // becomes "a/b".
  while (start <= decoded.size()) {
    std::size_t end = decoded.find('/', start);
    if (end == std::string::npos) end = decoded.size();
    const std::string_view segment = std::string_view(decoded).substr(start, end - start);
    start = end + 1;
    if (segment.empty()) continue;
    if (segment == "." || segment == "..") return std::nullopt;
    for (const char c : segment) {
      // Unsigned, because where char is signed a UTF-8 byte would compare below 0x20 and be
      // refused.
      const auto byte = static_cast<unsigned char>(c);
      if (byte < 0x20 || byte == 0x7f || c == '\\') return std::nullopt;
    }
    if (!relative.empty()) relative.push_back('/');
    relative.append(segment);
  }
  return relative;
}

}  // namespace velmora::server
