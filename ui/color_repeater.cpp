/*
 * Picks one colour from its own control and sets it on a graphic handed in by the caller. The
 * public copy methods differ only in the state they pass to Copy, which reads the references that
 * TakeControls fills on creation and again on enabling.
 */
#include "ui/color_repeater.h"

#include "engine/core/scene_object.h"
#include "engine/ui/button.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"

namespace orvant::velmora {

// Only empty references are looked up, so one assigned beforehand stays.
void ColorRepeater::TakeControls() {
  if (!main_text) main_text = Object().GetComponent<engine::ui::Text>();
  if (!main_image) main_image = Object().GetComponent<engine::ui::Image>();
  if (!main_button) main_button = Object().GetComponent<engine::ui::Button>();
}

void ColorRepeater::CopyNormalColorToItem(engine::ui::Graphic& item) { Copy(item, Which::Normal); }
void ColorRepeater::CopyHighlightedColorToItem(engine::ui::Graphic& item) {
  Copy(item, Which::Highlighted);
}
void ColorRepeater::CopyPressedColorToItem(engine::ui::Graphic& item) {
  Copy(item, Which::Pressed);
}

// An image or text has a single colour, so the state matters only with a button; with no control
// found, the item keeps its colour.
void ColorRepeater::Copy(engine::ui::Graphic& item, Which which) {
  if (!Is_active_and_enabled()) return;
  if (engine::ui::Button* button = main_button.Get()) {
    const engine::ui::ColorBlock& colors = button->colors;
    item.Color(which == Which::Normal        ? colors.normal_color
               : which == Which::Highlighted ? colors.highlighted_color
                                             : colors.pressed_color);
  } else if (engine::ui::Image* image = main_image.Get()) {
    item.Color(image->Color());
  } else if (engine::ui::Text* text = main_text.Get()) {
    item.Color(text->Color());
  }
}

}  // namespace orvant::velmora
