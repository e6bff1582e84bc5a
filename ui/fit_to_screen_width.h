#pragma once

// FitToScreenWidth: shrinks a window designed for a landscape screen (a dialog
// of fixed width) uniformly, so it keeps a margin on each side of a narrow,
// upright screen; on a wide screen it keeps its designed size. Text, buttons
// and padding shrink together, so the window reads the same, only smaller.

#include "engine/core/component.h"

namespace orvant::velmora::modules::generic {

namespace engine = ::velmora::engine;

class FitToScreenWidth : public engine::Component {
 public:
  float margin = 32.0f;  // canvas units on each side

  // The scale the window takes inside a canvas `canvas_width` units wide.
  static float ScaleFor(float designed_width, float canvas_width, float margin);

  void OnLateUpdate() override;
};

}  // namespace orvant::velmora::modules::generic
