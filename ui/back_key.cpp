/*
 * Turns raw Escape and mouse-back input into single back presses, withheld while a text field is
 * edited. Read compares this frame's focus and Escape state with those stored by its previous
 * call, so a frame without a call leaves both stale.
 */
#include "ui/back_key.h"

#include "engine/core/instance_component.h"
#include "engine/core/scene_object.h"
#include "engine/core/world.h"
#include "engine/ui/event_system.h"
#include "engine/ui/input_field.h"

namespace orvant::velmora::modules::generic {

bool TextFieldHasFocus(engine::World& world) {
  auto* events = engine::Instance<engine::ui::EventSystem>::Get(world);
  if (events == nullptr) return false;
  engine::SceneObject* selected = events->Selected();
  if (selected == nullptr) return false;
  const auto* field = selected->GetComponent<engine::ui::InputField>();
  return field != nullptr && field->Is_focused();
}

BackKeyReader::Reading BackKeyReader::Read(engine::World& world) {
  const engine::Input& input = world.Input();
  const bool focused_now = TextFieldHasFocus(world);
  Reading reading;
  reading.text_field_has_focus = focused_now || text_field_had_focus_;
  // The input counts key repeats as presses; a held Escape goes down once.
  const bool escape_went_down = input.Pressed(engine::Key::Escape) &&
                                (!escape_was_held_ || input.Released(engine::Key::Escape));
  // A release in the same frame as a press means Escape came up in between, so that counts as a
  // new press.
  const bool back = escape_went_down || input.Pressed(engine::MouseButton::Back);
  reading.back_pressed = back && !reading.text_field_has_focus;
  // Stored last, as the tests above need the previous values.
  text_field_had_focus_ = focused_now;
  escape_was_held_ = input.Held(engine::Key::Escape);
  return reading;
}

}  // namespace orvant::velmora::modules::generic
