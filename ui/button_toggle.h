#pragma once

// ButtonToggle: the two-state look of a button. On: the button image and the
// icon take their normal colours; off: their "fireless" colours. Colours are
// applied whole (red, green, blue and alpha).

#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/core/weak_ref.h"

namespace velmora::engine::ui {
class Button;
class Image;
class Text;
}  // namespace velmora::engine::ui

namespace orvant::velmora {

namespace engine = ::velmora::engine;

class ButtonToggle : public engine::Component {
 public:
  engine::Vec4 button_normal_alpha{1.0f};
  engine::Vec4 button_fireless_alpha{1.0f};
  engine::Vec4 icon_normal_alpha{0.5f, 0.5f, 0.5f, 1.0f};
  engine::Vec4 icon_fireless_alpha{0.5f, 0.5f, 0.5f, 1.0f};
  engine::WeakRef<engine::ui::Image> frame_image;
  engine::WeakRef<engine::ui::Image> button_image;
  engine::WeakRef<engine::ui::Image> icon_image;
  engine::WeakRef<engine::ui::Text> icon_text;

  bool Is_on() const { return is_on; }
  void Is_on(bool on);
  // The button on button_image, taken before the first frame.
  engine::ui::Button* Button() const { return button_.Get(); }

  void OnStart() override;

 private:
  bool is_on = false;
  engine::WeakRef<engine::ui::Button> button_;
};

}  // namespace orvant::velmora
