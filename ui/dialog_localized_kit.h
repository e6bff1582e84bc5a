#pragma once

// What a dialog says, as references into the localization data, and what the
// screens ask of the localization: the text of a reference in the current
// language and the character that ends a line of a dialog message there.
// LocalizationManager implements LocalizedTextSource and holds the kits.

#include <cstdint>
#include <string>

#include "engine/core/world.h"

namespace orvant::velmora::modules::generic {

namespace engine = ::velmora::engine;

// One text of the localization data, by its id ("button_ok"). Empty: no text.
struct LocalizedTextReference {
  std::string id;
  bool Empty() const { return id.empty(); }
  friend bool operator==(const LocalizedTextReference&, const LocalizedTextReference&) = default;
};

struct DialogLocalizedKit {
  LocalizedTextReference Message;
  LocalizedTextReference Button_caption_first;
  LocalizedTextReference Button_caption_second;
  LocalizedTextReference Button_caption_third;  // no Show of the dialog uses it
};

class LocalizedTextSource {
 public:
  virtual ~LocalizedTextSource() = default;
  // The text of `reference` in the current language.
  virtual std::string LocalizedValue(const LocalizedTextReference& reference) const = 0;
  // The character (a code point) that ends a line of a dialog message in the
  // current language.
  virtual std::uint32_t Current_new_line_code() const = 0;
};

// The World's text source: a live component that implements LocalizedTextSource.
LocalizedTextSource* FindLocalizedTextSource(engine::World& world);
// The reference's text from the World's source; without a source, the id itself
// (so a missing localization shows which text is missing, never a blank).
std::string ResolveLocalizedText(engine::World& world, const LocalizedTextReference& reference);
// The current new-line code; 10 without a source.
std::uint32_t ResolveNewLineCode(engine::World& world);

}  // namespace orvant::velmora::modules::generic
