/*
 * Changes case, folds, counts and inspects UTF-8 text with the help of utf8proc. Most functions
 * run through one walker that splits the text into characters and reports undecodable bytes one at
 * a time, so bad input neither stops the walk nor gets lost. The case mappings add a rebuilding
 * step on top of it. Folding instead repairs the text first and then hands it to the library in
 * one piece.
 */
#include "core/unicode_text.h"

#include <utf8proc.h>

#include <cstdlib>
#include <memory>

namespace orvant::velmora::unicode_text {
namespace {

// Calls `visit(code_point, bytes)` for each character of `text`; an invalid byte
// comes as code point -1 with its one byte.
template <class Visit>
void ForEachCharacter(std::string_view text, Visit&& visit) {
  const auto* bytes = reinterpret_cast<const utf8proc_uint8_t*>(text.data());
  std::size_t at = 0;
  while (at < text.size()) {
    utf8proc_int32_t code_point = -1;
    const utf8proc_ssize_t length =
        utf8proc_iterate(bytes + at, static_cast<utf8proc_ssize_t>(text.size() - at), &code_point);
    // Decoding gives a negative length for invalid bytes; stepping over one byte keeps the loop
    // moving. The bytes 'a', 0xFF, 'b' give three visits, the middle one with -1.
    const std::size_t taken = length > 0 ? static_cast<std::size_t>(length) : 1;
    visit(length > 0 ? code_point : -1, text.substr(at, taken));
    at += taken;
  }
}

void Append(std::string& out, utf8proc_int32_t code_point) {
  // Four bytes is the longest UTF-8 sequence.
  utf8proc_uint8_t buffer[4];
  const utf8proc_ssize_t length = utf8proc_encode_char(code_point, buffer);
  out.append(reinterpret_cast<const char*>(buffer), static_cast<std::size_t>(length));
}

// The index counts characters, not bytes, and invalid bytes count too: in CapitalizeFirst a bad
// leading byte takes index 0, and the letter after it becomes lower case.
template <class Map>
std::string MapCharacters(std::string_view text, Map&& map) {
  std::string out;
  // Only an estimate, as a mapped character may need more or fewer bytes than the original.
  out.reserve(text.size());
  std::size_t index = 0;
  ForEachCharacter(text, [&](utf8proc_int32_t code_point, std::string_view bytes) {
    if (code_point < 0) {
      out.append(bytes);
    } else {
      Append(out, map(code_point, index));
    }
    ++index;
  });
  return out;
}

}  // namespace

std::string ToUpper(std::string_view text) {
  return MapCharacters(text, [](utf8proc_int32_t c, std::size_t) { return utf8proc_toupper(c); });
}

std::string ToLower(std::string_view text) {
  return MapCharacters(text, [](utf8proc_int32_t c, std::size_t) { return utf8proc_tolower(c); });
}

std::string CapitalizeFirst(std::string_view text) {
  return MapCharacters(text, [](utf8proc_int32_t c, std::size_t index) {
    return index == 0 ? utf8proc_toupper(c) : utf8proc_tolower(c);
  });
}

std::string CaseFold(std::string_view text) {
  // utf8proc refuses invalid input as a whole: replace each bad byte first.
  std::string valid;
  valid.reserve(text.size());
  ForEachCharacter(text, [&](utf8proc_int32_t code_point, std::string_view bytes) {
    if (code_point < 0) {
      Append(valid, 0xFFFD);
    } else {
      valid.append(bytes);
    }
  });
  utf8proc_uint8_t* folded = nullptr;
  // The result has its own length, as folding can expand text: "ß" becomes "ss". Composing makes a
  // letter with a separate accent equal to its single-character form.
  const utf8proc_ssize_t length = utf8proc_map(
      reinterpret_cast<const utf8proc_uint8_t*>(valid.data()),
      static_cast<utf8proc_ssize_t>(valid.size()), &folded,
      static_cast<utf8proc_option_t>(UTF8PROC_STABLE | UTF8PROC_COMPOSE | UTF8PROC_CASEFOLD));
  // utf8proc allocates the result with malloc, so it must go back through free; this covers both
  // returns, and freeing null is harmless.
  const std::unique_ptr<utf8proc_uint8_t, decltype(&std::free)> owner(folded, &std::free);
  // The input is valid by now; a failure could only be memory: fold nothing then.
  if (length < 0 || folded == nullptr) return valid;
  return std::string(reinterpret_cast<const char*>(folded), static_cast<std::size_t>(length));
}

// Empty text and text whose first byte cannot be decoded give false.
bool StartsWithCombiningMark(std::string_view text) {
  if (text.empty()) return false;
  utf8proc_int32_t code_point = -1;
  if (utf8proc_iterate(reinterpret_cast<const utf8proc_uint8_t*>(text.data()),
                       static_cast<utf8proc_ssize_t>(text.size()), &code_point) <= 0)
    return false;
  const utf8proc_category_t category = utf8proc_category(code_point);
  return category == UTF8PROC_CATEGORY_MN || category == UTF8PROC_CATEGORY_MC ||
         category == UTF8PROC_CATEGORY_ME;
}

// An "e" followed by a separate accent counts as two, the composed "é" as one.
std::size_t CharacterCount(std::string_view text) {
  std::size_t count = 0;
  ForEachCharacter(text, [&](utf8proc_int32_t, std::string_view) { ++count; });
  return count;
}

}  // namespace orvant::velmora::unicode_text
