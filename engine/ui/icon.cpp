/*
 * Sets up a Text for the icon family, centred at size 24 with horizontal overflow; a code point
 * becomes its UTF-8 content.
 */
#include "engine/ui/icon.h"

#include "engine/ui/utf8.h"

namespace velmora::engine::ui {

Icon::Icon() {
  Font_family(std::string(kIconFamily));
  Alignment(TextAnchor::Middle_center);
  Horizontal_overflow(HorizontalOverflow::Overflow);
  Font_size(24.0f);
}

void Icon::Code_point(char32_t code_point) {
  std::string content;
  AppendUtf8(content, code_point);
  Content(std::move(content));
}

}  // namespace velmora::engine::ui
