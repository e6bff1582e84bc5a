/*
 * Recolours a button's image and icon for an on or off state, and finds the Button beside that
 * image at start.
 */
#include "ui/button_toggle.h"

#include "engine/core/scene_object.h"
#include "engine/ui/button.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"

namespace orvant::velmora {

void ButtonToggle::OnStart() {
  if (engine::ui::Image* image = button_image.Get())
    button_ = image->Object().GetComponent<engine::ui::Button>();
}

void ButtonToggle::Is_on(bool on) {
  // The state changes even when an image is absent; a present one is still coloured.
  is_on = on;
  if (engine::ui::Image* image = button_image.Get())
    image->Color(on ? button_normal_alpha : button_fireless_alpha);
  if (engine::ui::Image* icon = icon_image.Get())
    icon->Color(on ? icon_normal_alpha : icon_fireless_alpha);
}

}  // namespace orvant::velmora
