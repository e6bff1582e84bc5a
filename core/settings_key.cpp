/*
 * Deletes or flushes one named key through a store looked up afresh on each call, so an empty name
 * or a missing store makes both operations do nothing.
 */
#include "core/settings_key.h"

#include "core/settings_store.h"
#include "engine/core/world.h"

namespace orvant::velmora {

SettingsStore* SettingsKey::Store() const {
  if (key_name_.empty()) return nullptr;
  return SettingsStore::Instance(World());
}

void SettingsKey::ClearSavedKey() {
  SettingsStore* store = Store();
  if (store && store->Has_key(key_name_)) store->DeleteKey(key_name_);
}

void SettingsKey::OnDisabled() {
  SettingsStore* store = Store();
  if (store && store->Has_key(key_name_)) store->Flush();
}

}  // namespace orvant::velmora
