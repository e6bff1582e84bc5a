/*
 * Delays a button's action behind a short pressed look. OnCreated binds the click to
 * OnClickButton, which starts PressAnimation; that task swaps the shadows, waits, restores the
 * look and then invokes on_click_button. is_animating spans the whole run: it blocks a second
 * start and tells OnDisabled whether there is a press to undo.
 */
#include "ui/button_control.h"

#include "core/settings_control.h"
#include "engine/core/scene_object.h"
#include "engine/core/world.h"
#include "engine/ui/button.h"
#include "engine/ui/image.h"
#include "ui/canvas_base.h"

namespace orvant::velmora {

void ButtonControl::OnCreated() {
  if (!main_button) main_button = Object().GetComponent<engine::ui::Button>();
  // A main_button on another object gets no listener here, though the animation still changes its
  // look.
  if (engine::ui::Button* button = main_button.Get();
      button != nullptr && &button->Object() == &Object()) {
    listener_ = button->On_click().AddListener([this] { OnClickButton(); });
    bound_button_ = button;
  }
}

// Goes through bound_button_, since the public main_button may have been reassigned after the
// listener was added.
void ButtonControl::OnDestroyed() {
  if (engine::ui::Button* button = bound_button_.Get())
    button->On_click().RemoveListener(listener_);
}

void ButtonControl::ShowResting() {
  if (engine::ui::Image* soft = soft_shadow_image.Get()) soft->SetEnabled(true);
  if (engine::ui::Image* sharp = sharp_shadow_image.Get()) sharp->SetEnabled(false);
}

void ButtonControl::OnEnabled() { ShowResting(); }

void ButtonControl::OnDisabled() {
  // The press animation ends with the component: give the button back its
  // interactability, or it would stay dead once enabled again.
  if (is_animating) {
    is_animating = false;
    if (engine::ui::Button* button = main_button.Get()) button->Interactable(true);
    ShowResting();
  }
}

float ButtonControl::Pressing_timeout() const {
  if (const SettingsControl* settings = SettingsControl::Instance(World()))
    return settings->Buttons_pressing_timeout();
  return buttons_pressing_timeout;
}

void ButtonControl::OnClickButton() {
  if (is_animating || !Is_active_and_enabled()) return;
  StartTask(PressAnimation());
}

void ButtonControl::ResetButton() {
  if (engine::ui::Button* button = main_button.Get())
    modules::generic::CanvasBase::ResetButton(*button);
}

engine::Task ButtonControl::PressAnimation() {
  is_animating = true;
  if (engine::ui::Button* button = main_button.Get()) button->Interactable(false);
  if (engine::ui::Image* soft = soft_shadow_image.Get()) soft->SetEnabled(false);
  if (engine::ui::Image* sharp = sharp_shadow_image.Get()) sharp->SetEnabled(true);
  const float timeout = Pressing_timeout();
  float elapsed = 0.0f;
  // The wait ends on a whole frame: 0.15 s at 0.06 s a frame takes three, 0.18 s. A timeout of 0
  // skips it.
  while (elapsed < timeout) {
    co_await engine::NextFrame();
    elapsed += World().Time().Unscaled_delta_time();
  }
  ShowResting();
  ResetButton();  // interactable again, without the pressed look
  on_click_button.Invoke();
  // Cleared after the listeners, so a click raised from inside on_click_button is ignored.
  is_animating = false;
}

}  // namespace orvant::velmora
