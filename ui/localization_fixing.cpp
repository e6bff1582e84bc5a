/*
 * Finds the text field beside each listed caption once, then compares it with the resolved text at
 * every update.
 */
#include "ui/localization_fixing.h"

#include "engine/core/scene_object.h"
#include "engine/ui/text.h"
#include "ui/dialog_localized_kit.h"
#include "ui/localized_caption.h"

namespace orvant::velmora::modules::generic {

void LocalizationFixing::OnEnabled() {
  if (localized_texts.empty()) {
    SetEnabled(false);
    // Leaves is_initialized_ false, so enabling the component again after the list is filled still
    // looks up the fields.
    return;
  }
  if (is_initialized_) return;
  for (FixedLocalizedText& entry : localized_texts) {
    if (LocalizedCaption* caption = entry.Localized_text_behaviour.Get()) {
      entry.Text_field = caption->Object().GetComponent<::velmora::engine::ui::Text>();
    }
  }
  is_initialized_ = true;
}

void LocalizationFixing::OnUpdate() {
  for (const FixedLocalizedText& entry : localized_texts) {
    const LocalizedCaption* caption = entry.Localized_text_behaviour.Get();
    ::velmora::engine::ui::Text* field = entry.Text_field.Get();
    // Entries whose caption or field is gone are skipped; the others still update.
    if (caption == nullptr || field == nullptr) continue;
    std::string value = ResolveLocalizedText(World(), caption->Reference());
    // Writes only when the text differs, so an unchanged field is not set every frame.
    if (value != field->Content()) field->Content(std::move(value));
  }
}

}  // namespace orvant::velmora::modules::generic
