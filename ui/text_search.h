#pragma once

// Matching of a search query against a shown text, as a person types it: case
// and the way a character is written in Unicode do not matter ("straße" finds
// "STRASSE", "ЛУТЦ" finds "лутц"), accents do ("e" does not find "é"). Blanks
// around the query are ignored; an empty query matches every text.

#include <string_view>

namespace orvant::velmora::modules::generic {

bool MatchesSearch(std::string_view text, std::string_view query);

}  // namespace orvant::velmora::modules::generic
