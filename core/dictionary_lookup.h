#pragma once

// Lookups shared by the three dictionaries (actions, features, spins): the first
// entry with a value wins; a value without an entry yields null, or empty text for
// a translation.

#include <string>
#include <vector>

#include "core/localized_entries.h"
#include "engine/core/world.h"

namespace orvant::velmora {

template <class Entry, class Value>
const Entry* FindDictionaryEntry(const std::vector<Entry>& entries, Value Entry::*key,
                                 Value value) {
  for (const Entry& entry : entries) {
    if (entry.*key == value) return &entry;
  }
  return nullptr;
}

// The text in the world's current language; empty when `text` is null or empty or
// the world has no localization manager.
std::string TranslateDictionaryText(engine::World& world, const LocalizedString* text);

}  // namespace orvant::velmora
