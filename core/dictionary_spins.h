#pragma once

// DictionarySpins: maps spins to their hashtags and localized texts for the header and the
// player screen. A single scene component; its list is configured in the scene.

#include <string>
#include <vector>

#include "core/dictionary_lookup.h"
#include "engine/core/instance_component.h"

namespace orvant::velmora {

class DictionarySpins : public engine::InstanceComponent<DictionarySpins> {
 public:
  std::vector<LocalizedSpin> spins;

  // The hashtag of the first entry with `spin`; null when none.
  ::orvant::velmora::Hashtag* GetHashtag(FigureSkatingSpin spin) const {
    const LocalizedSpin* entry = FindDictionaryEntry(spins, &LocalizedSpin::Spin, spin);
    return entry ? entry->Hashtag.Get() : nullptr;
  }
  // The localized text of the first entry with `spin`; null when none.
  const LocalizedString* GetLocalizedText(FigureSkatingSpin spin) const {
    const LocalizedSpin* entry = FindDictionaryEntry(spins, &LocalizedSpin::Spin, spin);
    return entry ? &entry->Localized_text : nullptr;
  }
  // That text in the current language; empty when there is none.
  std::string GetTranslation(FigureSkatingSpin spin) {
    return TranslateDictionaryText(World(), GetLocalizedText(spin));
  }
};

}  // namespace orvant::velmora
