/*
 * Writes a float as plain text without an exponent, then cuts or pads that text to the wanted
 * decimals. Working on characters instead of arithmetic is what keeps the result from being
 * rounded up by the cut.
 */
#include "ui/effective_text.h"

#include <array>
#include <charconv>

namespace orvant::velmora {

std::string EffectiveText::PlainText(float digit) {
  std::array<char, 64> buffer{};
  auto [end, error] = std::to_chars(buffer.data(), buffer.data() + buffer.size(), digit,
                                    std::chars_format::general, 7);
  if (error != std::errc()) return "0";
  std::string text(buffer.data(), end);
  // The general form switches to an exponent from 1e7 upwards and below 1e-4. 12345678 first comes
  // out as "1.234568e+07" and is then written again as "12345678".
  if (text.find('e') == std::string::npos) return text;
  // Very large or very small numbers: the shortest fixed form instead of an
  // exponent.
  auto [fixed_end, fixed_error] =
      std::to_chars(buffer.data(), buffer.data() + buffer.size(), digit, std::chars_format::fixed);
  if (fixed_error != std::errc()) return text;
  return std::string(buffer.data(), fixed_end);
}

std::string EffectiveText::CutNumberText(std::string_view text, int signs, std::string_view point) {
  const std::size_t dot = text.find('.');
  const std::size_t mark = dot != std::string_view::npos ? dot : text.find(',');
  const std::size_t wanted = signs > 0 ? static_cast<std::size_t>(signs) : 0;

  if (mark == std::string_view::npos) {
    std::string result(text);
    if (wanted > 0) {
      result += point;
      result.append(wanted, '0');
    }
    return result;
  }

  // Text that starts with its decimal symbol gets a leading zero, so ".5" with one decimal becomes
  // "0.5".
  std::string result = mark == 0 ? std::string("0") : std::string(text.substr(0, mark));
  if (wanted > 0) {
    const std::string_view decimals = text.substr(mark + 1).substr(0, wanted);
    result += point;
    result += decimals;
    // Missing decimals are filled with zeros: "1.5" with three decimals becomes "1.500".
    result.append(wanted - decimals.size(), '0');
  }
  return result;
}

std::string EffectiveText::FloatToString(float digit, int signs, std::string_view point,
                                         std::string_view /*separator*/) {
  return CutNumberText(PlainText(digit), signs, point);
}

}  // namespace orvant::velmora
