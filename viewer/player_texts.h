#pragma once

// The numbers the player screen writes: the speed step's label and the time
// texts of the linear slider. Both cut their decimals and never round
// (EffectiveText), so a time never reads later than the animation stands.

#include <string>

namespace orvant::velmora {

// "x" and the factor: one decimal when the factor is a whole multiple of 0.5,
// two otherwise ("x1.0", "x0.75", "x0.5", "x0.25").
std::string PlayerSpeedLabel(float speed_factor);

// Seconds and hundredths with ":" before the hundredths, seconds on two digits:
// 3.456 s reads "03:45", 9.99 s "09:99", 10 s "10:00". From one minute on the
// minutes come first and the seconds keep two digits: 65.5 s reads "1:05:50".
// Negative times read as 0.
std::string PlayerTimeText(float seconds);

}  // namespace orvant::velmora
