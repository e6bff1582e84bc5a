/*
 * Trims the query, folds both strings and then looks for the query as a plain substring, refusing
 * hits that would split a letter from its accent.
 */
#include "ui/text_search.h"

#include <string>

#include "core/unicode_text.h"

namespace orvant::velmora::modules::generic {
namespace {

std::string_view TrimBlanks(std::string_view text) {
  constexpr std::string_view kBlanks = " \t\r\n";
  const std::size_t first = text.find_first_not_of(kBlanks);
  // A query of blanks alone becomes empty and so matches every text.
  if (first == std::string_view::npos) return {};
  return text.substr(first, text.find_last_not_of(kBlanks) - first + 1);
}

}  // namespace

bool MatchesSearch(std::string_view text, std::string_view query) {
  query = TrimBlanks(query);
  if (query.empty()) return true;
  const std::string folded_text = unicode_text::CaseFold(text);
  const std::string folded_query = unicode_text::CaseFold(query);
  // A refused hit does not end the search: in "é e", the query "e" fails on the first letter and
  // succeeds on the last.
  for (std::size_t at = folded_text.find(folded_query); at != std::string::npos;
       at = folded_text.find(folded_query, at + 1)) {
    // A match that ends before an accent of its last letter is another letter.
    if (!unicode_text::StartsWithCombiningMark(
            std::string_view(folded_text).substr(at + folded_query.size())))
      return true;
  }
  return false;
}

}  // namespace orvant::velmora::modules::generic
