#pragma once

// EffectiveText: the one formatter of every decimal number the interface shows
// (speeds, slider times, percentages, sizes in megabytes). It cuts the number's
// plain text to an exact count of decimals and never rounds: 2.999 with two
// decimals is "2.99", 99.9 with none is "99".

#include <string>
#include <string_view>

namespace orvant::velmora {

class EffectiveText {
 public:
  // `digit` written with exactly `signs` decimals after `point` (none, and no
  // point, when `signs` <= 0). The plain text holds up to 7 significant digits
  // in its shortest form, independent of the process locale; the sign stays
  // with the integer part. `separator` (a thousands separator) is accepted and
  // not used.
  static std::string FloatToString(float digit, int signs, std::string_view point,
                                   std::string_view separator = {});

  // The same cut applied to a number's plain text, whose decimal symbol may be
  // "." or ",". The text is not checked further.
  static std::string CutNumberText(std::string_view text, int signs, std::string_view point);

  // The plain text FloatToString starts from: up to 7 significant digits,
  // trailing zeros dropped, "." as the decimal symbol, no exponent.
  static std::string PlainText(float digit);
};

}  // namespace orvant::velmora
