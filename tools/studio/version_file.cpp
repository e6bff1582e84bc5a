/*
 * Accepts a version only as digit groups joined by single dots and returns it unchanged as the
 * file's bytes.
 */
#include "tools/studio/version_file.h"

namespace velmora::studio {

bool IsVersionText(std::string_view text) {
  bool digit_before = false;
  for (const char c : text) {
    if (c >= '0' && c <= '9') {
      digit_before = true;
    } else if (c == '.' && digit_before) {
      digit_before = false;
    } else {
      return false;
    }
  }
  // Also false for empty text and for a trailing dot, as in "1.".
  return digit_before;
}

std::optional<std::string> FormatVersionFile(std::string_view version) {
  if (!IsVersionText(version)) return std::nullopt;
  return std::string(version);
}

}  // namespace velmora::studio
