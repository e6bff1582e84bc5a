#pragma once

// The layout of the main level in each screen mode, as the screen-mode
// transitions animate it. The reveal amounts run from 0 (the part is off screen)
// to 1 (fully in place); each screen turns them into its own geometry for the
// screen's orientation. The viewport is the part of the screen the 3D view takes,
// normalized (x, y from the bottom left, width, height).

#include "core/enumerations.h"
#include "engine/core/math.h"

namespace orvant::velmora {

namespace engine = ::velmora::engine;

struct ScreenLayout {
  float header = 1.0f;      // the header bar at the top
  float bars = 0.0f;        // the player's linear-slider bar and main-buttons bar
  float additional = 0.0f;  // the additional-buttons bar (half expanded and expanded)
  float frames = 0.0f;      // the frames-strip bar (expanded)
  float curtain = 0.0f;     // the expand/collapse curtain handle
  engine::Vec4 viewport{0.0f, 0.0f, 1.0f, 1.0f};
};

// Sizes of the bars as fractions of the screen, given by the player screen for the
// current orientation (landscape: widths of side bars; portrait: heights of bottom
// bars), and the header's height as a fraction of the screen height.
struct ScreenLayoutMetrics {
  bool landscape = true;
  float header = 0.09f;
  float slider_bar = 0.07f;
  float main_bar = 0.08f;
  float additional_bar = 0.08f;
  float frames_bar = 0.15f;
  float curtain = 0.02f;
};

// Where every part stands once a transition to `mode` is complete.
ScreenLayout ScreenLayoutFor(ScreenMode mode, const ScreenLayoutMetrics& metrics);
// `from` moved towards `to` by `t` (0: from, 1: to), every value alike.
ScreenLayout LerpScreenLayout(const ScreenLayout& from, const ScreenLayout& to, float t);

// Implemented by what follows the layout (the player screen's bars, the cameras'
// viewports); the main level calls every live one each frame the layout changes.
class ScreenLayoutLink {
 public:
  virtual ~ScreenLayoutLink() = default;
  virtual void ApplyScreenLayout(const ScreenLayout& layout) = 0;
};

// Implemented by the player screen: the metrics of its bars now.
class ScreenLayoutMetricsLink {
 public:
  virtual ~ScreenLayoutMetricsLink() = default;
  virtual ScreenLayoutMetrics Screen_layout_metrics() const = 0;
};

}  // namespace orvant::velmora
