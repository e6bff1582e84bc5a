/*
 * Turns the stored reference into text and writes it to the Text on the same object; setting a
 * reference, enabling and each update share this one path.
 */
#include "ui/localized_caption.h"

#include "engine/core/scene_object.h"
#include "engine/ui/text.h"

namespace orvant::velmora::modules::generic {

void LocalizedCaption::Reference(LocalizedTextReference reference) {
  reference_ = std::move(reference);
  Refresh();
}

void LocalizedCaption::Refresh() {
  auto* text = Object().GetComponent<engine::ui::Text>();
  // An empty reference leaves the present content untouched.
  if (text == nullptr || reference_.Empty()) return;
  std::string value = ResolveLocalizedText(World(), reference_);
  if (value != text->Content()) text->Content(std::move(value));
}

}  // namespace orvant::velmora::modules::generic
