#pragma once

// DictionaryActions: maps actions to their hashtags and localized texts for the header and the
// player screen. A single scene component; its list is configured in the scene.

#include <string>
#include <vector>

#include "core/dictionary_lookup.h"
#include "engine/core/instance_component.h"

namespace orvant::velmora {

class DictionaryActions : public engine::InstanceComponent<DictionaryActions> {
 public:
  std::vector<LocalizedAction> actions;

  // The hashtag of the first entry with `action`; null when none.
  ::orvant::velmora::Hashtag* GetHashtag(FigureSkatingAction action) const {
    const LocalizedAction* entry = FindDictionaryEntry(actions, &LocalizedAction::Action, action);
    return entry ? entry->Hashtag.Get() : nullptr;
  }
  // The localized text of the first entry with `action`; null when none.
  const LocalizedString* GetLocalizedText(FigureSkatingAction action) const {
    const LocalizedAction* entry = FindDictionaryEntry(actions, &LocalizedAction::Action, action);
    return entry ? &entry->Localized_text : nullptr;
  }
  // That text in the current language; empty when there is none.
  std::string GetTranslation(FigureSkatingAction action) {
    return TranslateDictionaryText(World(), GetLocalizedText(action));
  }
};

}  // namespace orvant::velmora
