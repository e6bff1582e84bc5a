#pragma once

// ColorRepeater: copies its own control's colour to another image or text,
// bound to a button's pointer events so that a label or icon follows the
// button's state. With a Button on its object the state colours of the
// button are copied; otherwise its image's colour, otherwise its text's.
// Nothing happens while the component is disabled.

#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/core/weak_ref.h"

namespace velmora::engine::ui {
class Button;
class Graphic;
class Image;
class Text;
}  // namespace velmora::engine::ui

namespace orvant::velmora {

namespace engine = ::velmora::engine;

class ColorRepeater : public engine::Component {
 public:
  engine::WeakRef<engine::ui::Text> main_text;
  engine::WeakRef<engine::ui::Image> main_image;
  engine::WeakRef<engine::ui::Button> main_button;

  void CopyNormalColorToItem(engine::ui::Graphic& item);
  void CopyHighlightedColorToItem(engine::ui::Graphic& item);
  void CopyPressedColorToItem(engine::ui::Graphic& item);

  void OnCreated() override { TakeControls(); }
  void OnEnabled() override { TakeControls(); }

 private:
  enum class Which { Normal, Highlighted, Pressed };
  void TakeControls();
  void Copy(engine::ui::Graphic& item, Which which);
};

}  // namespace orvant::velmora
