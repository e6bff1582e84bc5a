#pragma once

// Unicode-aware case mapping of UTF-8 text: upper and lower case character by
// character (the simple mappings: one character stays one character, so "ß"
// never becomes "SS"), the first character in upper case with the
// rest in lower case, and case folding for comparisons that ignore case
// ("Straße" and "STRASSE" fold alike; "é" stays apart from "e").
//
// Bytes that are not valid UTF-8 pass through unchanged by the mappings; folding
// turns each of them into U+FFFD, so they match nothing but themselves' kind.

#include <cstddef>
#include <string>
#include <string_view>

namespace orvant::velmora::unicode_text {

std::string ToUpper(std::string_view text);
std::string ToLower(std::string_view text);
// The first character in upper case, every other one in lower case ("ЛУТЦ" → "Лутц").
std::string CapitalizeFirst(std::string_view text);
// Full case folding in composed form (NFC), for matching.
std::string CaseFold(std::string_view text);
// Whether the first character is a combining mark (an accent written after its
// letter that has no composed form with it).
bool StartsWithCombiningMark(std::string_view text);
// Characters (code points) in `text`; an invalid byte counts as one.
std::size_t CharacterCount(std::string_view text);

}  // namespace orvant::velmora::unicode_text
