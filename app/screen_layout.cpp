#include "app/screen_layout.h"

#include <algorithm>

namespace orvant::velmora {

ScreenLayout ScreenLayoutFor(ScreenMode mode, const ScreenLayoutMetrics& metrics) {
  ScreenLayout layout;
  switch (mode) {
    case ScreenMode::Header:
      break;
    case ScreenMode::Collapsed_window:
      layout.bars = 1.0f;
      layout.curtain = 1.0f;
      break;
    case ScreenMode::Half_expanded_window:
      layout.bars = 1.0f;
      layout.additional = 1.0f;
      layout.curtain = 1.0f;
      break;
    case ScreenMode::Expanded_window:
      layout.bars = 1.0f;
      layout.additional = 1.0f;
      layout.frames = 1.0f;
      layout.curtain = 1.0f;
      break;
    case ScreenMode::Fullscreen:
      layout.header = 0.0f;
      break;
    default:
      break;
  }
  // The 3D view takes what the header and the shown bars leave: below the header,
  // and beside the side bars (landscape) or above the bottom bars (portrait).
  const float top = std::clamp(layout.header * metrics.header, 0.0f, 1.0f);
  const float bars = std::clamp(layout.bars * (metrics.slider_bar + metrics.main_bar) +
                                    layout.additional * metrics.additional_bar +
                                    layout.frames * metrics.frames_bar,
                                0.0f, 1.0f - top);
  if (metrics.landscape) {
    layout.viewport = engine::Vec4(0.0f, 0.0f, 1.0f - bars, 1.0f - top);
  } else {
    layout.viewport = engine::Vec4(0.0f, bars, 1.0f, 1.0f - top - bars);
  }
  return layout;
}

ScreenLayout LerpScreenLayout(const ScreenLayout& from, const ScreenLayout& to, float t) {
  const auto mix = [t](float a, float b) { return a + (b - a) * t; };
  ScreenLayout layout;
  layout.header = mix(from.header, to.header);
  layout.bars = mix(from.bars, to.bars);
  layout.additional = mix(from.additional, to.additional);
  layout.frames = mix(from.frames, to.frames);
  layout.curtain = mix(from.curtain, to.curtain);
  layout.viewport = from.viewport + (to.viewport - from.viewport) * t;
  return layout;
}

}  // namespace orvant::velmora
