#pragma once

// AssetBundlesManager: which element archives exist and which must be fetched. It keeps
// the content generations and the naming of their archives, fetches the catalogue of the
// current generation from the content server (locations in order, the device copy kept
// until a complete new one replaces it), compares it with the archives on the device (the
// list to update), and runs the flow that downloads a list of archives one after the other
// with its questions (confirmation, mobile internet, storage space), progress, cancel and
// error dialogs.
//
// Archives are verified before they replace anything: the download goes to a partial file
// and is renamed only when complete and, when the catalogue gives one, with the right
// SHA-256. A failed or cancelled update keeps the old archive with its unpacked bundle and
// picture strip.
//
// Device paths come from the World's FoldersManager (ElementPaths, the builder that also
// names the unpacked bundle and the picture strip when they are made) and the storage check
// from its FilesManager; ContentSetup (content_setup.h) configures the folders from the
// same generation as this manager. Server locations and the archive password stay
// protected texts; they are unscrambled only while a request is made or an archive opened.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "content/bundle_catalogue.h"
#include "content/download_states.h"
#include "content/element_paths.h"
#include "core/localized_string.h"
#include "engine/core/action_list.h"
#include "engine/core/instance_component.h"
#include "engine/core/task.h"
#include "presentation/localization_manager.h"
#include "services/plain_text.h"
#include "services/protected_remote_location_data.h"
#include "services/protected_text.h"

namespace orvant::velmora {

class DownloadingProcess;

class AssetBundlesManager : public engine::InstanceComponent<AssetBundlesManager> {
 public:
  using Callback = std::function<void()>;
  using DialogKit = modules::generic::LocalizedDialogTexts;
  // The archive password in the clear for one use; empty when none can be had.
  using PasswordSource = std::function<PlainText()>;

  // --- configured in the scene ---
  std::vector<AssetBundlesGeneration> asset_bundle_generations;  // ascending
  // The running update's generation (its `generation` text); empty: the last one known.
  std::string current_generation_name;
  // The password of the archives (opening them is the instantiation's work).
  ProtectedText asset_bundle_password;
  // Tried in this order for the catalogue; archives come from the first usable one.
  std::vector<ProtectedRemoteLocationData> remote_content_locations;
  float dispose_downloading_file_timeout = 0.25f;
  bool delete_json_file_after_reading = false;
  // Start the catalogue task and the list to update before the first frame.
  bool check_on_start = true;
  // The application version check has finished; none: nothing to wait for.
  std::function<bool()> application_version_was_checked;

  // Raised whenever the list to update changes (the main menu's information panel and the
  // avatar screen refresh from it).
  engine::ActionList<>& On_asset_bundles_list_changed() { return on_asset_bundles_list_changed_; }

  // --- state ---
  const AssetBundlesInfoCollector& All_asset_bundles_info_collector() const {
    return all_asset_bundles_info_collector;
  }
  const std::vector<AssetBundleDownloadingData>& Asset_bundles_to_update() const {
    return asset_bundles_to_update;
  }
  bool Need_to_update_asset_bundles() const { return !asset_bundles_to_update.empty(); }
  bool Asset_bundles_are_checking() const { return asset_bundles_are_checking; }
  bool Asset_bunle_is_downloading() const { return asset_bundles_are_downloading; }
  bool Prefab_is_loading() const { return prefab_is_loading; }
  FileDownloadingState Last_downloading_state() const { return last_downloading_state; }
  WebRequestState Last_request_state() const { return last_request_state_; }
  // The running update's generation; nullptr while none is configured.
  const AssetBundlesGeneration* Current_asset_bundle_generation() const;
  // The percentage the flow shows (0–100), also without a progress overlay.
  float Download_progress() const { return download_progress_; }

  // --- operations ---
  void CheckForLatestAssetBundles(bool wait_for_checking_of_application_update,
                                  bool update_user_interface);
  void CollectAssetBundlesToUpdate();
  void MakeLatestAssetBundlesListToUpdate();
  // Starts the download flow unless one runs. `downloading_dialog`: the confirmation to
  // ask first, or none.
  void DownloadAssetBundles(std::vector<AssetBundleDownloadingData> asset_bundles,
                            std::optional<DialogKit> downloading_dialog, bool show_progress,
                            Callback on_start_downloading, Callback on_success, Callback on_failure,
                            Callback on_cancel);
  void CancelDownloadingAssetBundles();
  void RemoveDataFromLatestAssetBundlesListIfContains(const ModelElement& downloading_data);
  void UpdateAssetBundlesToLatestGeneration();
  const AssetBundleFileInfo* GetAssetBundleFileInfo(AvatarType avatar_type,
                                                    FigureSkatingAction action,
                                                    FigureSkatingFeature feature,
                                                    FigureSkatingOption option) const;
  const AssetBundlesGeneration* GetPreviousAssetBundleGeneration(
      const AssetBundlesGeneration& asset_bundle_generation) const;

  // The password for whoever opens the archives: unscrambles asset_bundle_password at each
  // call; empty once this manager is gone.
  PasswordSource Password_source();

  // Where things are, from the World's FoldersManager (empty paths without one).
  ElementPaths Element_paths() const;
  std::filesystem::path Asset_bundles_device_folder() const;
  // The device copy of the catalogue (FoldersManager::GetAssetBundlesListPathOnDevice).
  std::filesystem::path Catalogue_device_path() const;
  // The running platform's folder on the server (FoldersManager::GetFolderForRunningPlatform).
  std::string Platform_folder() const;
  std::string Catalogue_file_name() const;
  // An archive of that avatar type in the device folder.
  bool AvatarExistsOnDevice(AvatarType avatar_type) const;

  // The localization key of the check box beside the mobile-internet question.
  static constexpr const char* kDontAskAgainKey = "content_delivery_dont_ask_again";
  // The dialog of an archive whose checksum does not match the catalogue.
  static constexpr const char* kDamagedDownloadKit = "dialog_download_damaged";

  void OnStart() override;

 private:
  engine::Task CatalogueTask(bool wait_for_checking_of_application_update,
                             bool update_user_interface);
  engine::Task CollectTask();
  engine::Task DownloadFlow(std::vector<AssetBundleDownloadingData> working,
                            std::optional<DialogKit> downloading_dialog, bool show_progress,
                            bool update_to_latest);
  engine::Task WaitForDialog();
  engine::Task UpdateOutcome(bool succeeded);
  void ShowMessage(const DialogKit& kit, int sorting_order);
  bool ShowQuestion(const DialogKit& kit, const std::string& suffix, int sorting_order);
  bool CheckForAvailableStorageSpace(const std::vector<AssetBundleDownloadingData>& entries);
  int OrderAboveFade() const;
  int OrderAboveFadeAndProgress() const;
  void HideProgress();
  DialogKit KitByName(const char* name) const;
  void ClearFlow();

  AssetBundlesInfoCollector all_asset_bundles_info_collector;
  std::vector<AssetBundleDownloadingData> asset_bundles_to_update;
  Callback on_downloading_asset_bundle_started;
  Callback on_downloading_asset_bundle_success;
  Callback on_downloading_asset_bundle_failure;
  Callback on_downloading_asset_bundle_cancel;
  bool asset_bundles_are_checking = false;
  bool asset_bundles_are_downloading = false;
  bool asset_bundles_info_is_getting = false;
  bool prefab_is_loading = false;
  FileDownloadingState last_downloading_state = FileDownloadingState::None;
  WebRequestState last_request_state_ = WebRequestState::Success;
  DownloadingProcess* downloading_process = nullptr;
  float download_progress_ = 0.0f;
  engine::ActionList<> on_asset_bundles_list_changed_;
};

}  // namespace orvant::velmora
