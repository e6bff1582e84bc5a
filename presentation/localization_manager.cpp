/*
 * Keeps the current language and answers text requests through a LocalizationTable. The table is
 * either handed in filled or read from the folder in OnCreated, after which the language records
 * are copied out of it. Setting a language checks those copies, so a language set before the
 * records exist falls back to default_language. Kits and shared texts hold ids only and stay the
 * same when the language changes; Text resolves them on each call.
 */
#include "presentation/localization_manager.h"

#include "engine/core/diagnostics.h"

namespace orvant::velmora::modules::generic {

LocalizationManager::LocalizationManager(std::filesystem::path folder)
    : folder_(std::move(folder)) {
  InitializeKits();
}

LocalizationManager::LocalizationManager(LocalizationTable table)
    : loaded_(true), table_(std::move(table)) {
  InitializeKits();
  language_features_ = table_.Features();
}

void LocalizationManager::InitializeKits() {
// Stringizing the field name ties each id to it: renaming dialog_low_end_device would change the
// ids looked up, and the language files would have to follow.
#define VELMORA_INIT_KIT(field, property)                          \
  field.Message = LocalizedString{#field ".message"};              \
  field.Button_caption_first = LocalizedString{#field ".first"};   \
  field.Button_caption_second = LocalizedString{#field ".second"}; \
  field.Button_caption_third = LocalizedString{#field ".third"};
  VELMORA_DIALOG_KITS(VELMORA_INIT_KIT)
#undef VELMORA_INIT_KIT
#define VELMORA_INIT_TEXT(field, property) field = LocalizedString{#field};
  VELMORA_SHARED_TEXTS(VELMORA_INIT_TEXT)
#undef VELMORA_INIT_TEXT
}

void LocalizationManager::OnCreated() {
  if (loaded_) return;
  // Set before loading, so a load that finds nothing is not repeated by another call.
  loaded_ = true;
  if (table_.LoadFolder(folder_) == 0) {
    engine::Log(engine::Severity::Error, "No localization files found: " + folder_.string());
  }
  language_features_ = table_.Features();
}

void LocalizationManager::Current_language(SystemLanguage value) {
  bool localized = false;
  for (const LanguageFeatures& features : language_features_) {
    if (features.Language == value && features.Localized_in_the_project) {
      localized = true;
      break;
    }
  }
  current_language_ = localized ? value : default_language;
  // Listeners run after the new value is in place, and also when the language is the same as
  // before.
  if (!language_changed_.Empty()) language_changed_.Invoke();
}

const LanguageFeatures* LocalizationManager::GetLanguageFeatures() const {
  for (const LanguageFeatures& features : language_features_) {
    if (features.Language == current_language_) return &features;
  }
  return nullptr;
}

bool LocalizationManager::IsPresent(SystemLanguage language) const {
  for (const LanguageFeatures& features : language_features_) {
    if (features.Language == language && features.Localized_in_the_project) return true;
  }
  return false;
}

SystemLanguage LocalizationManager::StartingLanguage(const SettingsStore* store,
                                                     SystemLanguage starting_language) {
  if (starting_language != SystemLanguage::Unknown) return starting_language;
  if (store != nullptr && store->Has_key("VELMORA_Language")) {
    // Whether the stored language has texts is not checked here; Current_language does that when
    // the result is set.
    return SystemLanguageFromInt(store->GetInt("VELMORA_Language"));
  }
  return DeviceSystemLanguage();
}

std::string LocalizationManager::Text(const LocalizedString& text) const {
  return table_.Text(text, current_language_, default_language);
}

std::vector<std::pair<std::string_view, const LocalizedDialogTexts*>>
LocalizationManager::Dialog_kits() const {
  // The pointers refer to this object's own fields, so they must not outlive it.
  return {
#define VELMORA_LIST_KIT(field, property) {#field, &field},
      VELMORA_DIALOG_KITS(VELMORA_LIST_KIT)
#undef VELMORA_LIST_KIT
  };
}

std::vector<std::pair<std::string_view, const LocalizedString*>> LocalizationManager::Shared_texts()
    const {
  return {
#define VELMORA_LIST_TEXT(field, property) {#field, &field},
      VELMORA_SHARED_TEXTS(VELMORA_LIST_TEXT)
#undef VELMORA_LIST_TEXT
  };
}

}  // namespace orvant::velmora::modules::generic
