#pragma once

// Parser: number texts of stored settings, version files and data files, read and
// written the same way on every device. Nothing here consults the C or C++ locale:
// a device set to a comma-decimal language reads and writes exactly what any other
// device does.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace orvant::velmora {

class Parser {
 public:
  // A version number such as "1.25". Read with the point as decimal separator; when
  // that fails, every "." becomes "," and the text is read with the comma as decimal
  // separator (texts written on comma-decimal devices, "1,25"); when that fails too,
  // 0. Never fails.
  static float ConvertStringToFloat(std::string_view version_string);

  // The whole text (spaces around it allowed) as a finite float written with
  // `decimal_separator`: optional sign, digits with at most one separator, optional
  // exponent. nullopt for anything else, for values out of the float range, and
  // for "inf" and "nan".
  static std::optional<float> TryParseFloat(std::string_view text, char decimal_separator = '.');
  // The whole text (spaces around it allowed) as a 32-bit integer with optional sign.
  static std::optional<int32_t> TryParseInt(std::string_view text);

  // The shortest text that reads back as the same float, with a point as decimal
  // separator ("0.1", "-2", "1e+20").
  static std::string FloatToInvariantString(float value);
  static std::string IntToString(int32_t value);
};

}  // namespace orvant::velmora
