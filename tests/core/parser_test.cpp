/*
 * Checks that numbers are read and printed the same way whatever the locale of the device, and
 * which texts the strict parsers refuse. Two tests run in a fixture that switches the C and the
 * C++ locale of the whole process to a decimal comma and puts both back afterwards. The other two
 * need no special locale and look at whole-text parsing and the choice of separator.
 */
#include "core/parser.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <clocale>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <locale>
#include <string>

namespace orvant::velmora {
namespace {

// A C++ locale whose numbers use a comma, for devices set to such a language.
struct CommaNumpunct : std::numpunct<char> {
  char do_decimal_point() const override { return ','; }
  char do_thousands_sep() const override { return '.'; }
  // The string holds the character with value 3, not the digit, and means groups of three: 1234567
  // prints as 1.234.567.
  std::string do_grouping() const override { return "\3"; }
};

// Sets the C locale to a comma-decimal language (building one into a temporary
// folder when the system has none installed) and the C++ global locale to a comma
// numpunct, and restores both afterwards.
class CommaLocale : public ::testing::Test {
 protected:
  void SetUp() override {
    // A null name only asks for the current locale. The answer is copied into a string because a
    // later setlocale call may overwrite the returned buffer.
    previous_c_ = std::setlocale(LC_ALL, nullptr);
    // The new locale takes over the facet and deletes it with its last reference, so there is no
    // delete here. The call returns the former global locale for TearDown.
    previous_cpp_ = std::locale::global(std::locale(std::locale::classic(), new CommaNumpunct));
    c_locale_set_ = TrySetCommaLocale();
    if (!c_locale_set_) {
      // Compiled into a folder of this process, so parallel test runs do not collide.
      locale_folder_ = std::filesystem::temp_directory_path() /
                       ("velmora_parser_locale_" + std::to_string(::getpid()));
      std::filesystem::create_directories(locale_folder_);
      const std::string command = "localedef -i de_DE -f UTF-8 '" +
                                  (locale_folder_ / "de_DE.UTF-8").string() + "' >/dev/null 2>&1";
      if (std::system(command.c_str()) == 0) {
        // The C library looks for compiled locales in LOCPATH, so it has to be set before the
        // second attempt.
        setenv("LOCPATH", locale_folder_.c_str(), 1);
        c_locale_set_ = TrySetCommaLocale();
      }
    }
  }
  void TearDown() override {
    std::setlocale(LC_ALL, previous_c_.c_str());
    std::locale::global(previous_cpp_);
    // The path is filled only when SetUp went on to build a locale, so otherwise there is nothing
    // to undo.
    if (!locale_folder_.empty()) {
      unsetenv("LOCPATH");
      std::filesystem::remove_all(locale_folder_);
    }
  }
  static bool TrySetCommaLocale() {
    for (const char* name : {"de_DE.UTF-8", "de_DE.utf8", "fr_FR.UTF-8", "ru_RU.UTF-8"}) {
      // setlocale returns null for a locale that is not installed, and the loop then tries the
      // next name.
      if (std::setlocale(LC_ALL, name) && std::localeconv()->decimal_point[0] == ',') return true;
    }
    return false;
  }

  std::string previous_c_;
  std::locale previous_cpp_;
  bool c_locale_set_ = false;
  std::filesystem::path locale_folder_;
};

TEST_F(CommaLocale, ConvertStringToFloatReadsPointAndCommaTextsAlike) {
  if (!c_locale_set_) GTEST_SKIP() << "no comma-decimal C locale can be set here";
  // The runtime's own formatting really is comma-decimal now.
  ASSERT_EQ(std::to_string(1.5).find(','), 1u);

  struct Case {
    const char* text;
    float expected;
  };
  // Unreadable text gives 0, so a caller cannot tell it from a real zero. That covers two
  // separators in one text, trailing letters, a missing exponent, the words inf and nan, and 1e40,
  // which is beyond the range of a float.
  const Case cases[] = {
      {"1.25", 1.25f}, {"1,25", 1.25f},  {"  0.9 ", 0.9f}, {"-2.5", -2.5f}, {"+3", 3.0f},
      {"10", 10.0f},   {"1e3", 1000.0f}, {".5", 0.5f},     {"5.", 5.0f},    {"abc", 0.0f},
      {"", 0.0f},      {"1.2.3", 0.0f},  {"1,2.3", 0.0f},  {"1.25x", 0.0f}, {"inf", 0.0f},
      {"nan", 0.0f},   {"1e40", 0.0f},   {"-", 0.0f},      {"e5", 0.0f},    {"1e", 0.0f},
  };
  for (const Case& c : cases) {
    EXPECT_FLOAT_EQ(Parser::ConvertStringToFloat(c.text), c.expected) << '"' << c.text << '"';
  }
}

TEST_F(CommaLocale, PrintedNumbersUsePointAndReadBackExactly) {
  if (!c_locale_set_) GTEST_SKIP() << "no comma-decimal C locale can be set here";
  EXPECT_EQ(Parser::FloatToInvariantString(0.1f), "0.1");
  EXPECT_EQ(Parser::FloatToInvariantString(-2.0f), "-2");
  EXPECT_EQ(Parser::IntToString(-12345), "-12345");
  // The comparison is exact, so enough digits must be printed to tell neighbouring floats apart.
  // One third has no finite decimal form, and 3.4e38 lies close to the largest float.
  for (float value : {0.1f, 1.0f / 3.0f, 123456.789f, -7.25e-5f, 3.4e38f}) {
    const auto back = Parser::TryParseFloat(Parser::FloatToInvariantString(value));
    ASSERT_TRUE(back.has_value()) << value;
    EXPECT_EQ(*back, value);
  }
}

TEST(Parser, TryParseIntTakesWholeTextsOnly) {
  EXPECT_EQ(Parser::TryParseInt("42"), 42);
  EXPECT_EQ(Parser::TryParseInt(" -7 "), -7);
  EXPECT_EQ(Parser::TryParseInt("+8"), 8);
  // This is the largest 32-bit value. One more has to fail instead of wrapping round to a negative
  // number.
  EXPECT_EQ(Parser::TryParseInt("2147483647"), 2147483647);
  EXPECT_FALSE(Parser::TryParseInt("2147483648"));
  EXPECT_FALSE(Parser::TryParseInt("1.5"));
  // Taking off the plus and parsing the rest would read this as -1, so a second sign must be
  // refused.
  EXPECT_FALSE(Parser::TryParseInt("+-1"));
  EXPECT_FALSE(Parser::TryParseInt(""));
  EXPECT_FALSE(Parser::TryParseInt("12a"));
}

TEST(Parser, CommaSeparatorIsOnlyTakenWhenAsked) {
  EXPECT_FALSE(Parser::TryParseFloat("1,5"));
  EXPECT_FLOAT_EQ(*Parser::TryParseFloat("1,5", ','), 1.5f);
  // The separator passed in replaces the point and is not accepted beside it.
  // ConvertStringToFloat, by contrast, reads both forms.
  EXPECT_FALSE(Parser::TryParseFloat("1.5", ','));
}

}  // namespace
}  // namespace orvant::velmora
