#pragma once

// LocalizationManager: the current language with English as the fallback, the
// features of every language, and the application's dialog kits and shared texts.
// One live instance per World (the first one created registers itself).
//
// A dialog kit's texts have the ids "<kit>.message", "<kit>.first", "<kit>.second"
// and "<kit>.third" in the language files; a shared text has its field name as id.

#include <array>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "core/localization_links.h"
#include "core/localized_string.h"
#include "core/settings_store.h"
#include "core/system_language.h"
#include "engine/core/action_list.h"
#include "engine/core/instance_component.h"
#include "presentation/language_features.h"
#include "presentation/localization_table.h"

namespace orvant::velmora::modules::generic {

namespace engine = ::velmora::engine;

// Message and button captions of one dialog.
struct LocalizedDialogTexts {
  LocalizedString Message;
  LocalizedString Button_caption_first;
  LocalizedString Button_caption_second;
  LocalizedString Button_caption_third;
};

// The dialog kits in field order: 31 dialogs, then the 4 questionnaire results.
#define VELMORA_DIALOG_KITS(X)                                                    \
  X(dialog_back_to_library, Dialog_back_to_library)                               \
  X(dialog_application_quit, Dialog_application_quit)                             \
  X(dialog_low_memory_error, Dialog_low_memory_error)                             \
  X(dialog_check_for_low_memory, Dialog_check_for_low_memory)                     \
  X(dialog_insufficient_memory_error, Dialog_insufficient_memory_error)           \
  X(dialog_reading_from_storage_error, Dialog_reading_from_storage_error)         \
  X(dialog_writing_to_storage_error, Dialog_writing_to_storage_error)             \
  X(dialog_download_avatar, Dialog_download_avatar)                               \
  X(dialog_delete_avatar, Dialog_delete_avatar)                                   \
  X(dialog_avatar_downloaded, Dialog_avatar_downloaded)                           \
  X(dialog_avatar_deleted, Dialog_avatar_deleted)                                 \
  X(dialog_download_single_element, Dialog_download_single_element)               \
  X(dialog_update_asset_bundle, Dialog_update_asset_bundle)                       \
  X(dialog_asset_bundles_download_content, Dialog_asset_bundles_download_content) \
  X(dialog_no_internet_connection, Dialog_no_internet_connection)                 \
  X(dialog_no_wifi_available, Dialog_no_wifi_available)                           \
  X(dialog_insufficient_space, Dialog_insufficient_space)                         \
  X(dialog_internet_timeout_error, Dialog_internet_timeout_error)                 \
  X(dialog_server_access_error, Dialog_server_access_error)                       \
  X(dialog_out_of_space_error, Dialog_out_of_space_error)                         \
  X(dialog_writing_data_error, Dialog_writing_data_error)                         \
  X(dialog_extracting_data_error, Dialog_extracting_data_error)                   \
  X(dialog_bundle_not_opened, Dialog_bundle_not_opened)                           \
  X(dialog_network_access_error, Dialog_network_access_error)                     \
  X(dialog_unknown_network_error, Dialog_unknown_network_error)                   \
  X(dialog_reduce_quality, Dialog_reduce_quality)                                 \
  X(dialog_zip_file_not_exist, Dialog_zip_file_not_exist)                         \
  X(dialog_update_application, Dialog_update_application)                         \
  X(dialog_update_bundles, Dialog_update_bundles)                                 \
  X(dialog_latest_version, Dialog_latest_version)                                 \
  X(dialog_asset_bundles_updated, Dialog_asset_bundles_updated)                   \
  X(dialog_low_end_device, Dialog_low_end_device)                                 \
  X(questionnaire_sending_failure, Questionnaire_sending_failure)                 \
  X(questionnaire_server_error, Questionnaire_server_error)                       \
  X(questionnaire_unknown_error, Questionnaire_unknown_error)                     \
  X(questionnaire_sending_success, Questionnaire_sending_success)

// The shared texts in field order.
#define VELMORA_SHARED_TEXTS(X)                                           \
  X(button_ok, Button_ok)                                                 \
  X(button_continue, Button_continue)                                     \
  X(button_now, Button_now)                                               \
  X(button_later, Button_later)                                           \
  X(label_version, Label_version)                                         \
  X(label_version_of, Label_version_of)                                   \
  X(message_memory_size_in_mb, Message_memory_size_in_mb)                 \
  X(message_texture_is_recording, Message_texture_is_recording)           \
  X(message_file_is_downloading, Message_file_is_downloading)             \
  X(message_button_ok, Message_button_ok)                                 \
  X(message_button_cancel, Message_button_cancel)                         \
  X(message_settings_are_changing, Message_settings_are_changing)         \
  X(message_current_quality, Message_current_quality)                     \
  X(message_quality_high, Message_quality_high)                           \
  X(message_quality_medium, Message_quality_medium)                       \
  X(message_quality_low, Message_quality_low)                             \
  X(message_current_environment, Message_current_environment)             \
  X(message_environment_stadium, Message_environment_stadium)             \
  X(message_environment_rink, Message_environment_rink)                   \
  X(message_environment_ice, Message_environment_ice)                     \
  X(message_zip_file_is_decompressing, Message_zip_file_is_decompressing) \
  X(message_model_is_preparing, Message_model_is_preparing)               \
  X(message_download_elements, Message_download_elements)                 \
  X(message_delete_elements, Message_delete_elements)

class LocalizationManager : public engine::InstanceComponent<LocalizationManager>,
                            public LocalizationLink {
 public:
  // Reads the language files of `folder` when the component is created.
  explicit LocalizationManager(std::filesystem::path folder = DefaultLocalizationFolder());
  // Uses an already filled table (tests, tools).
  explicit LocalizationManager(LocalizationTable table);

  SystemLanguage default_language = SystemLanguage::English;

  SystemLanguage Current_language() const override { return current_language_; }
  // Takes `value` when a record localized in the project has it, else
  // default_language; then invokes Language_changed.
  void Current_language(SystemLanguage value) override;

  const std::vector<LanguageFeatures>& Language_features() const { return language_features_; }
  void Language_features(std::vector<LanguageFeatures> features) {
    language_features_ = std::move(features);
  }
  // The first record of the current language, localized or not; nullptr when none.
  const LanguageFeatures* GetLanguageFeatures() const;
  bool IsPresent(SystemLanguage language) const;

  // Called after every change of the current language. Per World rather than
  // process-wide, like every manager reached through the Instance registry.
  engine::ActionList<>& Language_changed() { return language_changed_; }

  // The text in the current language, else in default_language, else empty.
  std::string Text(const LocalizedString& text) const override;
  std::string Text(std::string_view id) const { return Text(LocalizedString{std::string(id)}); }
  const LocalizationTable& Table() const { return table_; }

  // The language to start in: `starting_language` unless Unknown; else the stored
  // VELMORA_Language when present; else the device's language.
  static SystemLanguage StartingLanguage(
      const SettingsStore* store, SystemLanguage starting_language = SystemLanguage::Unknown);

#define VELMORA_DECLARE_KIT(field, property) \
  const LocalizedDialogTexts& property() const { return field; }
  VELMORA_DIALOG_KITS(VELMORA_DECLARE_KIT)
#undef VELMORA_DECLARE_KIT
#define VELMORA_DECLARE_TEXT(field, property) \
  const LocalizedString& property() const { return field; }
  VELMORA_SHARED_TEXTS(VELMORA_DECLARE_TEXT)
#undef VELMORA_DECLARE_TEXT

  // Every kit by its field name, in field order, for tools and tests.
  std::vector<std::pair<std::string_view, const LocalizedDialogTexts*>> Dialog_kits() const;
  std::vector<std::pair<std::string_view, const LocalizedString*>> Shared_texts() const;

  void OnCreated() override;

 private:
  void InitializeKits();

  std::filesystem::path folder_;
  bool loaded_ = false;
  LocalizationTable table_;
  SystemLanguage current_language_ = SystemLanguage::English;
  std::vector<LanguageFeatures> language_features_;
  engine::ActionList<> language_changed_;

#define VELMORA_KIT_FIELD(field, property) LocalizedDialogTexts field;
  VELMORA_DIALOG_KITS(VELMORA_KIT_FIELD)
#undef VELMORA_KIT_FIELD
#define VELMORA_TEXT_FIELD(field, property) LocalizedString field;
  VELMORA_SHARED_TEXTS(VELMORA_TEXT_FIELD)
#undef VELMORA_TEXT_FIELD
};

}  // namespace orvant::velmora::modules::generic
