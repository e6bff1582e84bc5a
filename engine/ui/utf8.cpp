/*
 * Converts between UTF-8 bytes and code points and finds the boundaries between them. DecodeUtf8
 * sets the rules for what one step is, and the stepping and counting functions all rely on it, so
 * they agree on how malformed text is split.
 */
#include "engine/ui/utf8.h"

namespace velmora::engine::ui {

namespace {
bool IsContinuation(unsigned char c) { return (c & 0xC0u) == 0x80u; }
}  // namespace

char32_t DecodeUtf8(std::string_view text, size_t& offset) {
  const auto lead = static_cast<unsigned char>(text[offset]);
  int extra = 0;
  char32_t cp = 0;
  if (lead < 0x80u) {
    ++offset;
    return lead;
  } else if ((lead & 0xE0u) == 0xC0u) {
    extra = 1;
    cp = lead & 0x1Fu;
  } else if ((lead & 0xF0u) == 0xE0u) {
    extra = 2;
    cp = lead & 0x0Fu;
  } else if ((lead & 0xF8u) == 0xF0u) {
    extra = 3;
    cp = lead & 0x07u;
  } else {
    ++offset;
    return 0xFFFD;
  }
  // A sequence cut short by the end of the text, like a bad continuation byte below, consumes just
  // its lead byte. So C3 41 decodes as U+FFFD and then 'A', and the letter isn't lost.
  if (offset + static_cast<size_t>(extra) >= text.size()) {
    ++offset;
    return 0xFFFD;
  }
  for (int i = 1; i <= extra; ++i) {
    const auto c = static_cast<unsigned char>(text[offset + i]);
    if (!IsContinuation(c)) {
      ++offset;
      return 0xFFFD;
    }
    // Each continuation byte adds six bits: E2 82 AC goes from 0x2 to 0x82 to 0x20AC.
    cp = (cp << 6) | (c & 0x3Fu);
  }
  offset += static_cast<size_t>(extra) + 1;
  return cp;
}

void AppendUtf8(std::string& out, char32_t cp) {
  if (cp < 0x80) {
    out.push_back(static_cast<char>(cp));
  } else if (cp < 0x800) {
    out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else if (cp < 0x10000) {
    out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else if (cp < 0x110000) {
    out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else {
    // Recurses once at most, as U+FFFD takes the three-byte branch.
    AppendUtf8(out, 0xFFFD);
  }
}

size_t NextCodePoint(std::string_view text, size_t offset) {
  if (offset >= text.size()) return text.size();
  DecodeUtf8(text, offset);
  return offset;
}

size_t PreviousCodePoint(std::string_view text, size_t offset) {
  if (offset > text.size()) offset = text.size();
  if (offset == 0) return 0;
  // Walk back over at most three continuation bytes, then check that decoding
  // forward from there lands exactly on `offset`; otherwise step one byte.
  size_t start = offset - 1;
  int steps = 0;
  while (start > 0 && steps < 3 && IsContinuation(static_cast<unsigned char>(text[start]))) {
    --start;
    ++steps;
  }
  // For E2 82 AC and offset 3, start reaches 0 and decoding ends at 3, so 0 is returned. For 'A'
  // then a stray 80 and offset 2, decoding from 0 ends at 1, so the result is 1.
  size_t probe = start;
  DecodeUtf8(text, probe);
  return probe == offset ? start : offset - 1;
}

size_t CountCodePoints(std::string_view text) {
  size_t count = 0;
  // DecodeUtf8 moves i forward by at least one byte, so the loop ends.
  for (size_t i = 0; i < text.size(); ++count) DecodeUtf8(text, i);
  return count;
}

}  // namespace velmora::engine::ui
