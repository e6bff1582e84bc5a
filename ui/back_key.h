#pragma once

// The back key as the application reads it: Escape (a phone's back key arrives
// as Escape) or the mouse's back button, going down this frame. Holding Escape
// does not repeat it. It does not count while a text field has the focus: there
// Escape ends the edit, and a "-" typed into the field is no zoom either.

#include "engine/core/input.h"

namespace velmora::engine {
class World;
}

namespace orvant::velmora::modules::generic {

namespace engine = ::velmora::engine;

// Whether an engine text field is being edited: the event system's selected
// object has a focused InputField.
bool TextFieldHasFocus(engine::World& world);

// Reads the back key once a frame. A text field ends its edit on Escape in its
// own update, before or after the reader's; the focus seen at the previous read
// therefore counts too, so the Escape that ends an edit is never also a back.
class BackKeyReader {
 public:
  struct Reading {
    bool back_pressed = false;
    bool text_field_has_focus = false;  // now or at the previous read
  };
  Reading Read(engine::World& world);

 private:
  bool text_field_had_focus_ = false;
  bool escape_was_held_ = false;
};

}  // namespace orvant::velmora::modules::generic
