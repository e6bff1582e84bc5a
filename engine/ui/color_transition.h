#pragma once

// Colour tint of selectable controls: a ColorBlock per visual state and a
// cross-fade between state colours over UNSCALED seconds (dialogs stop the clock,
// buttons must still respond).

#include "engine/core/math.h"

namespace velmora::engine::ui {

enum class SelectionState { Normal, Highlighted, Pressed, Selected, Disabled };

struct ColorBlock {
  Vec4 normal_color{1.0f, 1.0f, 1.0f, 1.0f};
  Vec4 highlighted_color{0.96f, 0.96f, 0.96f, 1.0f};
  Vec4 pressed_color{0.78f, 0.78f, 0.78f, 1.0f};
  Vec4 selected_color{0.96f, 0.96f, 0.96f, 1.0f};
  Vec4 disabled_color{0.78f, 0.78f, 0.78f, 0.5f};
  float color_multiplier = 1.0f;  // scales the state colour (1..5 in editors)
  float fade_duration = 0.1f;     // unscaled seconds

  // The state's colour times the multiplier (alpha included), clamped to 0..1.
  Vec4 ColorFor(SelectionState state) const;
};

// The state a control shows: disabled wins, then pressed, selected, highlighted.
SelectionState ResolveSelectionState(bool interactable, bool pressed, bool hovered, bool selected);

class ColorTransition {
 public:
  // Fades from the current colour to `target` over `duration` unscaled seconds;
  // 0 jumps at once.
  void FadeTo(Vec4 target, float duration);
  void Snap(Vec4 color);
  // Advances by `unscaled_dt` seconds; returns the colour now.
  Vec4 Advance(float unscaled_dt);
  Vec4 Current() const;
  Vec4 Target() const { return to_; }
  bool Fading() const { return elapsed_ < duration_; }

 private:
  Vec4 from_{1.0f};
  Vec4 to_{1.0f};
  float duration_ = 0.0f;
  float elapsed_ = 0.0f;
};

}  // namespace velmora::engine::ui
