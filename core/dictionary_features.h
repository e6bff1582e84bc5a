#pragma once

// DictionaryFeatures: maps features to their hashtags and localized texts for the header and the
// player screen. A single scene component; its list is configured in the scene.

#include <string>
#include <vector>

#include "core/dictionary_lookup.h"
#include "engine/core/instance_component.h"

namespace orvant::velmora {

class DictionaryFeatures : public engine::InstanceComponent<DictionaryFeatures> {
 public:
  std::vector<LocalizedFeature> features;

  // The hashtag of the first entry with `feature`; null when none.
  ::orvant::velmora::Hashtag* GetHashtag(FigureSkatingFeature feature) const {
    const LocalizedFeature* entry =
        FindDictionaryEntry(features, &LocalizedFeature::Feature, feature);
    return entry ? entry->Hashtag.Get() : nullptr;
  }
  // The localized text of the first entry with `feature`; null when none.
  const LocalizedString* GetLocalizedText(FigureSkatingFeature feature) const {
    const LocalizedFeature* entry =
        FindDictionaryEntry(features, &LocalizedFeature::Feature, feature);
    return entry ? &entry->Localized_text : nullptr;
  }
  // That text in the current language; empty when there is none.
  std::string GetTranslation(FigureSkatingFeature feature) {
    return TranslateDictionaryText(World(), GetLocalizedText(feature));
  }
};

}  // namespace orvant::velmora
