#include "core/dictionary_lookup.h"

#include "presentation/localization_manager.h"

namespace orvant::velmora {

std::string TranslateDictionaryText(engine::World& world, const LocalizedString* text) {
  if (text == nullptr || text->Empty()) return {};
  const auto* localization = modules::generic::LocalizationManager::Instance(world);
  if (localization == nullptr) return {};
  return localization->Text(*text);
}

}  // namespace orvant::velmora
