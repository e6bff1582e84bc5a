#pragma once

// UTF-8 helpers for the UI: text is UTF-8 in std::string everywhere; editing and
// shaping step over code points. Malformed bytes decode as U+FFFD one byte at a
// time, so every offset these functions return is a valid boundary to cut at.

#include <cstddef>
#include <string>
#include <string_view>

namespace velmora::engine::ui {

// Decodes the code point starting at `offset` and advances `offset` past it.
// Contract: offset < text.size().
char32_t DecodeUtf8(std::string_view text, size_t& offset);

void AppendUtf8(std::string& out, char32_t code_point);

// Offset of the code point boundary after / before `offset` (clamped to the text).
size_t NextCodePoint(std::string_view text, size_t offset);
size_t PreviousCodePoint(std::string_view text, size_t offset);

size_t CountCodePoints(std::string_view text);

}  // namespace velmora::engine::ui
