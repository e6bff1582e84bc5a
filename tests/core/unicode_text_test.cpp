// Case mapping and folding of UTF-8 text beyond ASCII: Cyrillic, German and
// French letters, one-character texts and bytes that are not UTF-8.

#include "core/unicode_text.h"

#include <gtest/gtest.h>

#include <string>

namespace orvant::velmora::unicode_text {
namespace {

struct CaseMapping {
  const char* text;
  const char* upper;
  const char* lower;
  const char* capitalized;
};

TEST(UnicodeText, MapsTheCaseOfEveryScriptCharacterByCharacter) {
  const CaseMapping cases[] = {
      {"ЛУТЦ 3 ОБОРОТА", "ЛУТЦ 3 ОБОРОТА", "лутц 3 оборота", "Лутц 3 оборота"},
      {"лутц", "ЛУТЦ", "лутц", "Лутц"},
      {"ёлка", "ЁЛКА", "ёлка", "Ёлка"},
      {"Éclair ÀÇ", "ÉCLAIR ÀÇ", "éclair àç", "Éclair àç"},
      {"STRAẞE", "STRAẞE", "straße", "Straße"},  // one character stays one character
      {"GEGEN DEN UHRZEIGERSINN", "GEGEN DEN UHRZEIGERSINN", "gegen den uhrzeigersinn",
       "Gegen den uhrzeigersinn"},
      {"3 turns", "3 TURNS", "3 turns", "3 turns"},  // a digit first has no case
      {"", "", "", ""},
      {"ж", "Ж", "ж", "Ж"},
  };
  for (const CaseMapping& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(ToUpper(c.text), c.upper);
    EXPECT_EQ(ToLower(c.text), c.lower);
    EXPECT_EQ(CapitalizeFirst(c.text), c.capitalized);
  }
}

TEST(UnicodeText, FoldsCaseFullyAndComposesAccents) {
  EXPECT_EQ(CaseFold("Straße"), CaseFold("STRASSE"));
  EXPECT_EQ(CaseFold("ЛУТЦ"), "лутц");
  EXPECT_EQ(CaseFold("Ǆ"), CaseFold("ǆ"));
  // "é" written as one character and as "e" with a combining accent fold alike,
  // and neither as "e".
  EXPECT_EQ(CaseFold("\u00C9T\u00C9"), CaseFold("e\u0301te\u0301"));
  EXPECT_NE(CaseFold("été"), CaseFold("ete"));
  EXPECT_EQ(CaseFold(""), "");
}

TEST(UnicodeText, PassesBytesThatAreNotUtf8Through) {
  const std::string broken = std::string("A\xC3") + "b\xFF";
  EXPECT_EQ(ToLower(broken), std::string("a\xC3") + "b\xFF");
  EXPECT_EQ(ToUpper(broken), std::string("A\xC3") + "B\xFF");
  EXPECT_EQ(CharacterCount(broken), 4u);
  // Folding cannot keep them: each becomes the replacement character.
  EXPECT_EQ(CaseFold(broken), "a\uFFFDb\uFFFD");
}

TEST(UnicodeText, CountsCharactersNotBytes) {
  EXPECT_EQ(CharacterCount("Лутц"), 4u);
  EXPECT_EQ(CharacterCount("ж"), 1u);
  EXPECT_EQ(CharacterCount(""), 0u);
  EXPECT_TRUE(StartsWithCombiningMark("\u0301x"));
  EXPECT_FALSE(StartsWithCombiningMark("x\u0301"));
  EXPECT_FALSE(StartsWithCombiningMark(""));
}

}  // namespace
}  // namespace orvant::velmora::unicode_text
