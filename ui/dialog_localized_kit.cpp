/*
 * Looks up dialog text and the line-ending code point through the World's LocalizationManager,
 * with a fallback for each when there is none.
 */
#include "ui/dialog_localized_kit.h"

namespace orvant::velmora::modules::generic {

std::string ResolveLocalizedText(engine::World& world, const LocalizedTextReference& reference) {
  // An empty reference gives an empty string even without a manager, before the id fallback
  // applies.
  if (reference.Empty()) return {};
  if (const LocalizationManager* manager = LocalizationManager::Instance(world))
    return manager->Text(reference);
  return reference.id;
}

std::uint32_t ResolveNewLineCode(engine::World& world) {
  const LocalizationManager* manager = LocalizationManager::Instance(world);
  const LanguageFeatures* features = manager != nullptr ? manager->GetLanguageFeatures() : nullptr;
  return features != nullptr ? static_cast<std::uint32_t>(features->New_line_code()) : 10u;
}

}  // namespace orvant::velmora::modules::generic
