/*
 * Reads and writes numbers through std::from_chars and std::to_chars, which ignore the locale.
 * Float text is trimmed, checked and rewritten in the form from_chars takes, then converted;
 * integer text needs just the trim and the sign handling. The two TryParse readers return nullopt
 * for text that does not fit as a whole, and ConvertStringToFloat turns that into a second attempt
 * and then 0.
 */
#include "core/parser.h"

#include <array>
#include <charconv>
#include <cmath>
#include <system_error>

namespace orvant::velmora {

namespace {

std::string_view TrimSpaces(std::string_view text) {
  const auto is_space = [](char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v';
  };
  while (!text.empty() && is_space(text.front())) text.remove_prefix(1);
  while (!text.empty() && is_space(text.back())) text.remove_suffix(1);
  return text;
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Checks the shape [sign] digits [sep digits] [e [sign] digits] with at least one
// mantissa digit, and copies it with '.' as separator and without a leading '+'
// (std::from_chars takes neither a '+' nor another separator).
bool NormaliseFloatText(std::string_view text, char separator, std::string& out) {
  out.clear();
  std::size_t i = 0;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
    if (text[i] == '-') out.push_back('-');
    ++i;
  }
  // Digits on either side of the separator count together, so "5." and ".5" pass while "." alone
  // does not.
  int mantissa_digits = 0;
  while (i < text.size() && IsDigit(text[i])) {
    out.push_back(text[i++]);
    ++mantissa_digits;
  }
  if (i < text.size() && text[i] == separator) {
    out.push_back('.');
    ++i;
    while (i < text.size() && IsDigit(text[i])) {
      out.push_back(text[i++]);
      ++mantissa_digits;
    }
  }
  if (mantissa_digits == 0) return false;
  if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
    out.push_back('e');
    ++i;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) out.push_back(text[i++]);
    int exponent_digits = 0;
    while (i < text.size() && IsDigit(text[i])) {
      out.push_back(text[i++]);
      ++exponent_digits;
    }
    if (exponent_digits == 0) return false;
  }
  // Leftover characters fail the text: with '.' as separator, "1,25" stops at the comma, where i
  // is 1 and the size 4.
  return i == text.size();
}

}  // namespace

std::optional<float> Parser::TryParseFloat(std::string_view text, char decimal_separator) {
  text = TrimSpaces(text);
  std::string normalised;
  if (!NormaliseFloatText(text, decimal_separator, normalised)) return std::nullopt;
  float value = 0.0f;
  const char* first = normalised.data();
  const char* last = first + normalised.size();
  const auto [end, error] = std::from_chars(first, last, value, std::chars_format::general);
  // The shape check has already ruled out inf and nan; a value such as 1e999 passes it and is
  // refused here as out of range.
  if (error != std::errc() || end != last || !std::isfinite(value)) return std::nullopt;
  return value;
}

std::optional<int32_t> Parser::TryParseInt(std::string_view text) {
  text = TrimSpaces(text);
  if (!text.empty() && text.front() == '+') {
    text.remove_prefix(1);
    // from_chars takes the minus itself, so without this check "+-5" would read as -5.
    if (!text.empty() && text.front() == '-') return std::nullopt;
  }
  if (text.empty()) return std::nullopt;
  int32_t value = 0;
  const char* first = text.data();
  const char* last = first + text.size();
  const auto [end, error] = std::from_chars(first, last, value);
  if (error != std::errc() || end != last) return std::nullopt;
  return value;
}

float Parser::ConvertStringToFloat(std::string_view version_string) {
  if (const auto value = TryParseFloat(version_string, '.')) return *value;
  // "1,25" fails the first attempt and reads here as 1.25; "1.2.3" fails both and ends as 0, which
  // a caller cannot tell from a real 0.
  std::string with_commas(version_string);
  for (char& c : with_commas) {
    if (c == '.') c = ',';
  }
  if (const auto value = TryParseFloat(with_commas, ',')) return *value;
  return 0.0f;
}

std::string Parser::FloatToInvariantString(float value) {
  std::array<char, 64> buffer{};
  const auto [end, error] = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value);
  if (error != std::errc()) return "0";
  return std::string(buffer.data(), end);
}

std::string Parser::IntToString(int32_t value) {
  // The longest int32_t text, "-2147483648", has 11 characters, so 16 are enough.
  std::array<char, 16> buffer{};
  const auto [end, error] = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value);
  if (error != std::errc()) return "0";
  return std::string(buffer.data(), end);
}

}  // namespace orvant::velmora
