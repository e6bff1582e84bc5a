#include "viewer/player_texts.h"

#include <cmath>
#include <string_view>

#include "ui/effective_text.h"

namespace orvant::velmora {

std::string PlayerSpeedLabel(float speed_factor) {
  const float halves = speed_factor * 2.0f;
  const int signs = halves == std::floor(halves) ? 1 : 2;
  return "x" + EffectiveText::FloatToString(speed_factor, signs, ".", "'");
}

std::string PlayerTimeText(float seconds) {
  if (!(seconds > 0.0f)) seconds = 0.0f;
  // The cut text gives the whole seconds and the hundredths exactly as shown,
  // so the minutes are split from whole numbers, not from a float remainder.
  const std::string cut = EffectiveText::FloatToString(seconds, 2, ".", "'");
  const std::size_t point = cut.find('.');
  const std::string_view whole_text = std::string_view(cut).substr(0, point);
  const std::string hundredths =
      point == std::string::npos ? std::string("00") : cut.substr(point + 1);
  long whole = 0;
  for (char c : whole_text) whole = whole * 10 + (c - '0');
  const long minutes = whole / 60;
  const long rest = whole % 60;
  std::string text;
  if (minutes > 0) text = std::to_string(minutes) + ":";
  if (rest < 10) text += "0";
  text += std::to_string(rest) + ":" + hundredths;
  return text;
}

}  // namespace orvant::velmora
