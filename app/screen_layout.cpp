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
  // The 3D view takes what the header and the shown bars leave, as the player
  // places them: in landscape the slider bar at the left edge and, from the right
  // edge inwards, the main, additional and frames bars and the curtain; in
  // portrait all of them stacked from the bottom edge.
  const float top = std::clamp(layout.header * metrics.header, 0.0f, 1.0f);
  const float inner = layout.additional * metrics.additional_bar +
                      layout.frames * metrics.frames_bar + layout.curtain * metrics.curtain;
  if (metrics.landscape) {
    const float left = std::clamp(layout.bars * metrics.slider_bar, 0.0f, 1.0f);
    const float right = std::clamp(layout.bars * metrics.main_bar + inner, 0.0f, 1.0f - left);
    layout.viewport = engine::Vec4(left, 0.0f, 1.0f - left - right, 1.0f - top);
  } else {
    const float bottom =
        std::clamp(layout.bars * (metrics.slider_bar + metrics.main_bar) + inner, 0.0f, 1.0f - top);
    layout.viewport = engine::Vec4(0.0f, bottom, 1.0f, 1.0f - top - bottom);
  }
  return layout;
}

ScreenLayout LerpScreenLayout(const ScreenLayout& from, const ScreenLayout& to, float t) {
  // The ends exactly, so that a finished transition stands where its mode does.
  if (t <= 0.0f) return from;
  if (t >= 1.0f) return to;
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
