/*
 * Checks how EffectiveText turns floats and number texts into strings with a fixed count of
 * decimals. A table of cases drives FloatToString, CutNumberText is fed texts directly, and
 * PlainText is checked for the whole decimal text. Extra decimals are cut, not rounded, and
 * missing ones are padded with zeros.
 */
#include "ui/effective_text.h"

#include <gtest/gtest.h>

#include <limits>

namespace orvant::velmora {
namespace {

struct FormatCase {
  float digit;
  // Decimals to keep; 0 drops the mark as well, and -1 gives the same result as 0 for 3.14159.
  int signs;
  const char* point;
  const char* expected;
};

TEST(EffectiveText, FloatToStringCutsWithoutRounding) {
  const FormatCase cases[] = {
      {2.999f, 2, ".", "2.99"},
      {0.5f, 2, ".", "0.50"},
      {7.0f, 1, ".", "7.0"},
      {99.9f, 0, ".", "99"},
      {99.99f, 0, ".", "99"},
      {0.25f, 2, ":", "0:25"},
      {12.3456f, 1, ".", "12.3"},
      {-0.75f, 1, ".", "-0.7"},
      {-2.5f, 0, ".", "-2"},
      {1.0f, 1, ".", "1.0"},
      {0.75f, 2, ".", "0.75"},
      {0.5f, 1, ".", "0.5"},
      {2.35f, 2, ":", "2:35"},
      {0.0f, 2, ".", "0.00"},
      {0.0f, 0, ".", "0"},
      {3.14159f, -1, ".", "3"},
      {10.0f, 1, ".", "10.0"},
      {9.95f, 1, ".", "9.9"},
      {0.3999f, 2, ".", "0.39"},
      {0.4001f, 2, ".", "0.40"},
      {1.0f / 3.0f, 3, ".", "0.333"},
      {1234567.0f, 1, ".", "1234567.0"},
      {0.1234567f, 9, ".", "0.123456700"},  // seven significant digits, then padding
      {2.5f, 2, "", "250"},                 // the caller's decimal mark, even an empty one
  };
  for (const FormatCase& c : cases) {
    EXPECT_EQ(EffectiveText::FloatToString(c.digit, c.signs, c.point, ","), c.expected)
        << c.digit << " with " << c.signs;
  }
}

TEST(EffectiveText, CommaDecimalSymbolIsCutLikeAPoint) {
  EXPECT_EQ(EffectiveText::CutNumberText("1,5", 2, "."), "1.50");
  // The 5 is cut, and the sign stays although the whole part is zero.
  EXPECT_EQ(EffectiveText::CutNumberText("-0,75", 1, ":"), "-0:7");
  EXPECT_EQ(EffectiveText::CutNumberText(",5", 1, "."), "0.5");
  EXPECT_EQ(EffectiveText::CutNumberText("12", 2, "."), "12.00");
  EXPECT_EQ(EffectiveText::CutNumberText("12.", 1, "."), "12.0");
}

TEST(EffectiveText, PlainTextHasNoExponent) {
  EXPECT_EQ(EffectiveText::PlainText(2.35f), "2.35");
  EXPECT_EQ(EffectiveText::PlainText(0.1f), "0.1");
  EXPECT_EQ(EffectiveText::PlainText(0.00001f), "0.00001");
  // Floats of this size are 8 apart, so 123456789 is stored as 123456792.
  EXPECT_EQ(EffectiveText::PlainText(123456789.0f), "123456792");
  EXPECT_EQ(EffectiveText::FloatToString(0.00001f, 2, "."), "0.00");
  // The largest float, about 3.4e38, has 39 whole digits.
  EXPECT_EQ(EffectiveText::FloatToString(std::numeric_limits<float>::max(), 0, ".").size(), 39u);
}

}  // namespace
}  // namespace orvant::velmora
