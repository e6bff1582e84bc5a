/*
 * Resolves a dictionary's text through the world's LocalizationLink, looked up on each call; the
 * null test must precede Empty(), which dereferences the pointer.
 */
#include "core/dictionary_lookup.h"

#include "core/find_link.h"
#include "core/localization_links.h"

namespace orvant::velmora {

std::string TranslateDictionaryText(engine::World& world, const LocalizedString* text) {
  if (text == nullptr || text->Empty()) return {};
  const auto* localization = FindLink<LocalizationLink>(world);
  if (localization == nullptr) return {};
  return localization->Text(*text);
}

}  // namespace orvant::velmora
