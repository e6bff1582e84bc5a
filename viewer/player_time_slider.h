#pragma once

// PlayerTimeSlider: the linear time slider of the player. It knows whether a
// pointer holds it, so a change made by keys or by a script (no pointer) can
// end at once, and it tells the screen when the pointer lets it go.

#include <functional>

#include "engine/ui/slider.h"

namespace orvant::velmora {

class PlayerTimeSlider : public ::velmora::engine::ui::Slider {
 public:
  // Runs when the pointer that held the slider goes up.
  std::function<void()> on_released;

  bool Is_held() const { return held_; }

  void OnPointerDown(::velmora::engine::ui::PointerEventData& event) override;
  void OnPointerUp(::velmora::engine::ui::PointerEventData& event) override;
  void OnDisabled() override;

 private:
  bool held_ = false;
};

}  // namespace orvant::velmora
