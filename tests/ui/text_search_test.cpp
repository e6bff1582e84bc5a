// Search matching as a person types: case and Unicode spelling ignored,
// accents kept, blanks around the query dropped.

#include "ui/text_search.h"

#include <gtest/gtest.h>

#include <string>

namespace orvant::velmora::modules::generic {
namespace {

struct SearchCase {
  const char* text;
  const char* query;
  bool matches;
};

TEST(TextSearch, MatchesFoldedSubstrings) {
  const SearchCase cases[] = {
      {"Triple Lutz", "lutz", true},
      {"Triple Lutz", "LUTZ", true},
      {"Triple Lutz", "ripl", true},
      {"Triple Lutz", "flip", false},
      {"Лутц 3 оборота", "ЛУТЦ", true},
      {"Лутц 3 оборота", "оБоРоТ", true},
      {"Лутц", "лутц ", true},      // blanks around the query
      {"Straße", "STRASSE", true},  // ß folds to ss
      {"STRASSE", "straße", true},
      {"Boucle piquée", "PIQUÉE", true},
      {"Boucle piquée", "piquee", false},  // accents are letters of their own
      {"Boucle piquee", "piquée", false},
      {"Boucle pique\u0301e", "piquée", true},  // the same é written in two ways
      {"cafe\u0301", "cafe", false},            // the e carries an accent here
      {"Aq\u0301b", "aq", false},               // an accent with no composed form still counts
      {"Aq\u0301b", "aq\u0301", true},
      {"Anything", "", true},
      {"Anything", "   ", true},
      {"", "a", false},
  };
  for (const SearchCase& c : cases) {
    SCOPED_TRACE(std::string(c.text) + " / " + c.query);
    EXPECT_EQ(MatchesSearch(c.text, c.query), c.matches);
  }
}

}  // namespace
}  // namespace orvant::velmora::modules::generic
