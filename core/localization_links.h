#pragma once

// What the settings and the dictionaries ask of the localization manager, which
// lives above them (presentation/localization_manager.h implements it). They find
// the first live component that does, inactive objects included, when they need
// it; without one the language is neither loaded nor saved and dictionary texts
// are empty.

#include <string>

#include "core/localized_string.h"
#include "core/system_language.h"

namespace orvant::velmora {

class LocalizationLink {
 public:
  virtual ~LocalizationLink() = default;
  virtual modules::generic::SystemLanguage Current_language() const = 0;
  // Takes the language when the project is localized in it, else the default one.
  virtual void Current_language(modules::generic::SystemLanguage value) = 0;
  // The text in the current language, else in the default one, else empty.
  virtual std::string Text(const modules::generic::LocalizedString& text) const = 0;
};

}  // namespace orvant::velmora
