#pragma once

// Icon: a Text in the icon font, set by code point (U+E037) or by the icon's
// ligature name ("play_arrow"), which the font's own substitution turns into
// the glyph. Sized by Font_size like any text.

#include <string>

#include "engine/ui/text.h"

namespace velmora::engine::ui {

class Icon : public Text {
 public:
  Icon();
  void Code_point(char32_t code_point);
  void Name(std::string ligature_name) { Content(std::move(ligature_name)); }
};

}  // namespace velmora::engine::ui
