#pragma once

// RectMask: clips everything drawn below its object to its rect (the viewport
// of a scroll view). Pointers outside the rect do not hit what it clips.
// Clipping is by screen-aligned rectangle: a rotated mask clips to its bounds.

#include "engine/core/component.h"

namespace velmora::engine::ui {

class RectMask : public Component {
 public:
  // Enabled masks are known to the UiSystem (see CanvasGroup).
  void OnEnabled() override;
  void OnDisabled() override;
};

}  // namespace velmora::engine::ui
