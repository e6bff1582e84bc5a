#pragma once

// ScreenOrientation: the four ways a screen can be turned, with the whole numbers
// the phones report. The settings ask for one, the display screen reports one and
// the canvases are laid out for it.

namespace orvant::velmora {

enum class ScreenOrientation {
  Portrait = 1,
  Portrait_upside_down = 2,
  Landscape_left = 3,
  Landscape_right = 4,
};

inline bool IsLandscape(ScreenOrientation o) {
  return o == ScreenOrientation::Landscape_left || o == ScreenOrientation::Landscape_right;
}

}  // namespace orvant::velmora
