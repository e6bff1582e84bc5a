#pragma once

// ButtonControl: a button that shows a short pressed look before it acts.
// A click starts the press animation (ignored while one runs or while the
// component is disabled): the button turns non-interactable and swaps its
// soft shadow for the sharp one; after the pressing time it drops its pressed
// look (interactability off and on), restores the soft shadow and runs
// on_click_button. Times are unscaled seconds, so buttons answer while
// dialogs hold the clock at 0.

#include "engine/core/action_list.h"
#include "engine/core/component.h"
#include "engine/core/task.h"
#include "engine/core/weak_ref.h"
#include "engine/ui/ui_action.h"

namespace velmora::engine::ui {
class Button;
class Image;
}  // namespace velmora::engine::ui

namespace orvant::velmora {

namespace engine = ::velmora::engine;

class ButtonControl : public engine::Component {
 public:
  static constexpr float kDefaultPressingTimeout = 0.15f;  // seconds

  engine::ActionList<> on_click_button;                   // runs after the press animation
  engine::WeakRef<engine::ui::Image> soft_shadow_image;   // resting; may be absent
  engine::WeakRef<engine::ui::Image> sharp_shadow_image;  // pressed; may be absent
  // Defaults to the Button on the same object, whose click is bound to OnClickButton.
  engine::WeakRef<engine::ui::Button> main_button;
  // Seconds; used only where the World has no SettingsControl, whose
  // Buttons_pressing_timeout is the application's pressing time.
  float buttons_pressing_timeout = kDefaultPressingTimeout;

  engine::ui::Image* Soft_shadow_image() const { return soft_shadow_image.Get(); }
  engine::ui::Image* Sharp_shadow_image() const { return sharp_shadow_image.Get(); }
  engine::ui::Button* Main_button() const { return main_button.Get(); }
  bool Is_animating() const { return is_animating; }
  float Pressing_timeout() const;

  void OnClickButton();
  // Drops the main button's highlighted or pressed look.
  void ResetButton();

  void OnCreated() override;
  void OnEnabled() override;
  void OnDisabled() override;
  void OnDestroyed() override;

 private:
  engine::Task PressAnimation();
  void ShowResting();

  bool is_animating = false;
  engine::WeakRef<engine::ui::Button> bound_button_;
  engine::ui::UiAction<>::ListenerId listener_ = 0;
};

}  // namespace orvant::velmora
