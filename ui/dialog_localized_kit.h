#pragma once

// What a dialog says, as references into the localization data, and how the
// screens read a reference in the current language. The kits themselves are
// fields of LocalizationManager (LocalizedDialogTexts there).

#include <cstdint>
#include <string>

#include "core/localized_string.h"
#include "engine/core/world.h"
#include "presentation/localization_manager.h"

namespace orvant::velmora::modules::generic {

namespace engine = ::velmora::engine;

using LocalizedTextReference = LocalizedString;
// Message and the captions of buttons 0, 1 (and a third no Show uses).
using DialogLocalizedKit = LocalizedDialogTexts;

// The reference's text in the current language from the World's localization
// manager; without one, the id itself (a missing localization shows which
// text is missing, never a blank).
std::string ResolveLocalizedText(engine::World& world, const LocalizedTextReference& reference);
// The code point that ends a line of a dialog message in the current
// language; 10 without a manager or a record for the language.
std::uint32_t ResolveNewLineCode(engine::World& world);

}  // namespace orvant::velmora::modules::generic
