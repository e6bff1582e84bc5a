/*
 * Keeps the catalogue of downloadable content current and fetches archives, both as tasks that
 * advance frame by frame. A check downloads the catalogue and reads it into the collector;
 * comparing that with the archives on the device gives the list to update. The download flow takes
 * a caller's list or that update list, puts its questions to the user, then fetches one archive
 * after another. One flag for checking and one for downloading keep each kind of task from
 * overlapping itself, which matters because the callbacks, the current transfer and the last
 * states are shared members.
 */
#include "content/asset_bundles_manager.h"

#include <algorithm>
#include <cmath>
#include <system_error>
#include <utility>

#include "content/downloading_manager.h"
#include "content/files_manager.h"
#include "content/folders_manager.h"
#include "core/parser.h"
#include "core/settings_control.h"
#include "engine/core/diagnostics.h"
#include "engine/core/world.h"
#include "model/models_control.h"
#include "ui/canvas_dialog.h"
#include "ui/canvas_fade.h"
#include "ui/canvas_progress.h"
#include "ui/effective_text.h"

namespace orvant::velmora {

namespace platform = ::velmora::engine::platform;
using engine::Severity;
using modules::generic::CanvasDialog;
using modules::generic::CanvasFade;
using modules::generic::DialogState;

// --- where things are ---

const AssetBundlesGeneration* AssetBundlesManager::Current_asset_bundle_generation() const {
  // A name that matches nothing falls back to the last generation, just as an empty name does.
  // With generations 1.00 and 1.10, the name 1.05 gives 1.10. The result points into the vector,
  // so it must not be kept across a change of the list.
  if (asset_bundle_generations.empty()) return nullptr;
  if (!current_generation_name.empty()) {
    for (const AssetBundlesGeneration& generation : asset_bundle_generations) {
      if (generation.generation == current_generation_name) return &generation;
    }
  }
  return &asset_bundle_generations.back();
}

// The callback may outlive the manager, so it holds a weak handle and gives an empty password once
// the manager is gone. The password is decrypted at each call rather than stored in the callback.
AssetBundlesManager::PasswordSource AssetBundlesManager::Password_source() {
  return [manager = Weak<AssetBundlesManager>()] {
    const AssetBundlesManager* self = manager.Get();
    return self != nullptr ? self->asset_bundle_password.GetDecryptedString() : PlainText();
  };
}

ElementPaths AssetBundlesManager::Element_paths() const {
  if (const FoldersManager* folders = FoldersManager::Instance(World()))
    return folders->Element_paths();
  return ElementPaths({}, {}, {});
}

std::filesystem::path AssetBundlesManager::Asset_bundles_device_folder() const {
  return Element_paths().Asset_bundles_folder();
}

std::string AssetBundlesManager::Platform_folder() const {
  const FoldersManager* folders = FoldersManager::Instance(World());
  return folders != nullptr ? folders->GetFolderForRunningPlatform() : std::string();
}

// An empty path means that there is no folders manager; the catalogue task tests for it before
// downloading.
std::filesystem::path AssetBundlesManager::Catalogue_device_path() const {
  const FoldersManager* folders = FoldersManager::Instance(World());
  return folders != nullptr ? std::filesystem::path(folders->GetAssetBundlesListPathOnDevice())
                            : std::filesystem::path();
}

// The server's catalogue is requested under the same file name as the device copy.
std::string AssetBundlesManager::Catalogue_file_name() const {
  return Catalogue_device_path().filename().string();
}

// False for an avatar type without downloadable models in the current generation, even if files
// for it are present. UpdateOutcome uses the answer to decide whether the shown avatar can stay.
bool AssetBundlesManager::AvatarExistsOnDevice(AvatarType avatar_type) const {
  const AssetBundlesGeneration* generation = Current_asset_bundle_generation();
  if (generation == nullptr ||
      !generation->HasModelsThatShouldBeDownloadedAsAssetBundles(avatar_type))
    return false;
  const FilesManager* files = FilesManager::Instance(World());
  return files != nullptr && files->AvatarExistsOnDevice(avatar_type);
}

// --- catalogue ---

void AssetBundlesManager::OnStart() {
  if (!check_on_start) return;
  // The checking flag is already up when this call returns, so the collecting task started next
  // waits for the new catalogue instead of planning from an empty one.
  CheckForLatestAssetBundles(true, true);
  CollectAssetBundlesToUpdate();
}

void AssetBundlesManager::CheckForLatestAssetBundles(bool wait_for_checking_of_application_update,
                                                     bool update_user_interface) {
  if (asset_bundles_are_checking) return;
  // Raised here rather than inside the task, so a second call is ignored and a waiting task sees
  // the check from the start.
  asset_bundles_are_checking = true;
  StartTask(CatalogueTask(wait_for_checking_of_application_update, update_user_interface));
}

engine::Task AssetBundlesManager::CatalogueTask(bool wait_for_checking_of_application_update,
                                                bool update_user_interface) {
  // Without a callback to ask, the wait is skipped; otherwise the task would have no way to learn
  // that the application check is over.
  if (wait_for_checking_of_application_update && application_version_was_checked) {
    while (!application_version_was_checked()) co_await engine::NextFrame();
  }
  const AssetBundlesGeneration* generation = Current_asset_bundle_generation();
  DownloadingManager* downloads = DownloadingManager::Instance(World());
  const std::filesystem::path device_path = Catalogue_device_path();
  if (device_path.empty()) {
    engine::Log(Severity::Warning, "The device has no place for the catalogue of the content");
  } else if (generation != nullptr && downloads != nullptr) {
    FoldersManager::CreateFolder(device_path);
    // The device copy stays until a complete new one replaces it, so a start without the
    // server still knows the catalogue.
    const std::string remote_path =
        AssetBundleRemotePath(*generation, Platform_folder(), Catalogue_file_name());
    // Locations are tried in their order until one delivers. If all of them fail, the copy from an
    // earlier run is still read below.
    for (const ProtectedRemoteLocationData& location : remote_content_locations) {
      if (!location.Is_usable()) continue;
      DownloadingProcess* process = downloads->DownloadFile(location, remote_path, device_path);
      while (process->Is_downloading()) co_await engine::NextFrame();
      // The state has to be read before the process is destroyed on the next line.
      const WebRequestState state = process->Web_request_state();
      downloads->DestroyDownloadingProcess(process);
      if (state == WebRequestState::Success) break;
    }
    std::error_code ignored;
    // Reads whatever copy is on the device, new or old. The error code overload keeps a file
    // system failure from throwing, and such a failure counts as no file.
    if (std::filesystem::exists(device_path, ignored)) {
      if (!all_asset_bundles_info_collector.DeserializeAssetBundlesFromJson(device_path))
        engine::Log(Severity::Warning, "The catalogue of the content could not be read");
      // The copy goes even if it could not be read. With this option on, the next start has no
      // earlier catalogue to fall back on.
      if (delete_json_file_after_reading) FilesManager::DeleteFile(device_path);
    }
  }
  // Listeners run while the flag is still up, so a check requested from inside one is ignored. The
  // flag is lowered on every way through the task, or the collecting task would wait forever.
  if (update_user_interface) on_asset_bundles_list_changed_.Invoke();
  asset_bundles_are_checking = false;
}

void AssetBundlesManager::CollectAssetBundlesToUpdate() { StartTask(CollectTask()); }

// The first frame gives a check requested in the same frame time to raise its flag. Planning then
// follows the check whether or not it succeeded, using what the collector holds.
engine::Task AssetBundlesManager::CollectTask() {
  co_await engine::NextFrame();
  while (asset_bundles_are_checking) co_await engine::NextFrame();
  MakeLatestAssetBundlesListToUpdate();
}

// The old list is cleared first, so without a generation or a catalogue it ends up empty.
// Listeners are told only when something is left to update; UpdateOutcome therefore raises the
// event itself.
void AssetBundlesManager::MakeLatestAssetBundlesListToUpdate() {
  asset_bundles_to_update.clear();
  const AssetBundlesGeneration* generation = Current_asset_bundle_generation();
  if (generation == nullptr || all_asset_bundles_info_collector.Asset_bundle_files().empty())
    return;
  asset_bundles_to_update =
      PlanAssetBundlesToUpdate(all_asset_bundles_info_collector.Asset_bundle_files(), *generation,
                               ListDeviceArchives(Asset_bundles_device_folder()));
  if (!asset_bundles_to_update.empty()) on_asset_bundles_list_changed_.Invoke();
}

// Four identity fields decide the match; spin, file name and size are not compared. Nothing
// happens when the element is not listed, as for a first download.
void AssetBundlesManager::RemoveDataFromLatestAssetBundlesListIfContains(const ModelElement& data) {
  const auto it =
      std::find_if(asset_bundles_to_update.begin(), asset_bundles_to_update.end(),
                   [&data](const AssetBundleDownloadingData& entry) {
                     return entry.Avatar_type == data.Avatar_type && entry.Action == data.Action &&
                            entry.Feature == data.Feature && entry.Option == data.Option;
                   });
  if (it != asset_bundles_to_update.end()) asset_bundles_to_update.erase(it);
}

// The first match wins and null means that the catalogue does not list the element. The pointer
// leads into the collector's list, so use it at once and do not keep it across a catalogue check.
const AssetBundleFileInfo* AssetBundlesManager::GetAssetBundleFileInfo(
    AvatarType avatar_type, FigureSkatingAction action, FigureSkatingFeature feature,
    FigureSkatingOption option) const {
  for (const AssetBundleFileInfo& info : all_asset_bundles_info_collector.Asset_bundle_files()) {
    if (info.Avatar_type == avatar_type && info.Action == action && info.Feature == feature &&
        info.Option == option)
      return &info;
  }
  return nullptr;
}

// Searches from the back and takes the first lower version, which is the nearest one only while
// the list runs from old to new. With 1.00, 1.10 and 1.20, asking for 1.20 gives 1.10, and asking
// for 1.00 gives null. Versions are compared as numbers because as text "10.00" would sort before
// "9.00".
const AssetBundlesGeneration* AssetBundlesManager::GetPreviousAssetBundleGeneration(
    const AssetBundlesGeneration& asset_bundle_generation) const {
  const float version = Parser::ConvertStringToFloat(asset_bundle_generation.generation);
  for (auto it = asset_bundle_generations.rbegin(); it != asset_bundle_generations.rend(); ++it) {
    if (Parser::ConvertStringToFloat(it->generation) < version) return &*it;
  }
  return nullptr;
}

// --- dialogs and overlays ---

AssetBundlesManager::DialogKit AssetBundlesManager::KitByName(const char* name) const {
  const std::string base(name);
  return DialogKit{{base + ".message"}, {base + ".first"}, {base + ".second"}, {}};
}

// High enough for a dialog once the progress overlay is hidden, and for the overlay itself.
// Dialogs that may open while the overlay is visible need OrderAboveFadeAndProgress.
int AssetBundlesManager::OrderAboveFade() const {
  const CanvasFade* fade = CanvasFade::Instance(World());
  return (fade != nullptr ? modules::generic::SortingOrderOf(*fade) : 0) + 1;
}

int AssetBundlesManager::OrderAboveFadeAndProgress() const {
  const CanvasFade* fade = CanvasFade::Instance(World());
  const CanvasProgress* progress = CanvasProgress::Instance(World());
  const int fade_order = fade != nullptr ? modules::generic::SortingOrderOf(*fade) : 0;
  const int progress_order = progress != nullptr ? modules::generic::SortingOrderOf(*progress) : 0;
  // With the fade at 10 and the progress overlay at 20 the dialog gets 21; with neither present it
  // gets 1.
  return std::max(fade_order, progress_order) + 1;
}

void AssetBundlesManager::HideProgress() {
  if (CanvasProgress* progress = CanvasProgress::Instance(World())) progress->Hide();
}

// Shows a notice with one working button, which closes it and ends WaitForDialog. Without a canvas
// the text key is logged and the flow goes on, since the later wait then returns at once.
void AssetBundlesManager::ShowMessage(const DialogKit& kit, int sorting_order) {
  CanvasDialog* dialog = CanvasDialog::Instance(World());
  if (dialog == nullptr) {
    engine::Log(Severity::Warning, "No dialog canvas for " + kit.Message.id);
    return;
  }
  dialog->Show(
      kit,
      [dialog] {
        dialog->Hide();
        dialog->Dialog_state(DialogState::Canceled);
      },
      {}, sorting_order);
}

// Returns whether the question could be shown, not the answer. The answer is left in the canvas's
// Dialog_state, to be read after WaitForDialog. Callers in the download flow treat false as a
// refusal.
bool AssetBundlesManager::ShowQuestion(const DialogKit& kit, const std::string& suffix,
                                       int sorting_order) {
  CanvasDialog* dialog = CanvasDialog::Instance(World());
  if (dialog == nullptr) return false;
  dialog->Show(
      kit,
      [this, dialog] {
        dialog->Hide();
        HideProgress();
        dialog->Dialog_state(DialogState::Accepted);
      },
      [this, dialog] {
        dialog->Hide();
        HideProgress();
        dialog->Dialog_state(DialogState::Canceled);
      },
      suffix, sorting_order);
  return true;
}

// Also ends when the dialog is hidden without an answer, so callers must test for Accepted instead
// of ruling out Canceled.
engine::Task AssetBundlesManager::WaitForDialog() {
  CanvasDialog* dialog = CanvasDialog::Instance(World());
  if (dialog == nullptr) co_return;
  auto answered = engine::Until(
      [dialog] { return dialog->Dialog_state() != DialogState::Waiting || !dialog->Is_active(); });
  co_await std::move(answered);
}

// Adds up the needs of the whole list before the first transfer, so that a shortage is noticed
// before anything is downloaded. Without a files manager the check passes with a warning.
bool AssetBundlesManager::CheckForAvailableStorageSpace(
    const std::vector<AssetBundleDownloadingData>& entries) {
  FilesManager* files = FilesManager::Instance(World());
  if (files == nullptr) {
    engine::Log(Severity::Warning, "No files manager: the free storage space is not checked");
    return true;
  }
  // Each archive with the room to unpack it, as the files manager counts it.
  int64_t needed_bytes = 0;
  for (const AssetBundleDownloadingData& entry : entries)
    needed_bytes += FilesManager::SpaceNeededForArchive(entry.File_size_in_bytes, 0);
  return files->CheckForAvailableStorageSpace(needed_bytes);
}

// --- download flow ---

void AssetBundlesManager::DownloadAssetBundles(
    std::vector<AssetBundleDownloadingData> asset_bundles,
    std::optional<DialogKit> downloading_dialog, bool show_progress, Callback on_start_downloading,
    Callback on_success, Callback on_failure, Callback on_cancel) {
  // A call while a download is running, or with an empty list, is dropped without running any of
  // its callbacks.
  if (asset_bundles_are_downloading || asset_bundles.empty()) return;
  asset_bundles_are_downloading = true;
  last_downloading_state = FileDownloadingState::None;
  // Replaces an empty callback with one that does nothing, because the flow calls them without
  // testing.
  auto or_nothing = [](Callback callback) {
    return callback ? std::move(callback) : Callback([] {});
  };
  on_downloading_asset_bundle_started = or_nothing(std::move(on_start_downloading));
  on_downloading_asset_bundle_success = or_nothing(std::move(on_success));
  on_downloading_asset_bundle_failure = or_nothing(std::move(on_failure));
  on_downloading_asset_bundle_cancel = or_nothing(std::move(on_cancel));
  StartTask(DownloadFlow(std::move(asset_bundles), std::move(downloading_dialog), show_progress,
                         /*update_to_latest=*/false));
}

// Works on the transfer in progress; while the flow shows its questions there is none and the call
// has no effect. The flow notices the cancellation when its waiting loop ends and then runs the
// cancel callback.
void AssetBundlesManager::CancelDownloadingAssetBundles() {
  if (downloading_process != nullptr) downloading_process->Cancel();
}

// Each way out of the flow has to come through here, or the flag would block later downloads.
// Clearing the callbacks also releases whatever they captured. The last states are kept for
// callers that ask afterwards.
void AssetBundlesManager::ClearFlow() {
  asset_bundles_are_downloading = false;
  on_downloading_asset_bundle_started = nullptr;
  on_downloading_asset_bundle_success = nullptr;
  on_downloading_asset_bundle_failure = nullptr;
  on_downloading_asset_bundle_cancel = nullptr;
}

// Runs in three stages: the checks and questions, the transfers, and the report of the outcome.
// Leaving during the first stage goes through end_cancelled and skips the other two, UpdateOutcome
// included.
engine::Task AssetBundlesManager::DownloadFlow(std::vector<AssetBundleDownloadingData> working,
                                               std::optional<DialogKit> downloading_dialog,
                                               bool show_progress, bool update_to_latest) {
  const AssetBundlesGeneration* generation = Current_asset_bundle_generation();
  DownloadingManager* downloads = DownloadingManager::Instance(World());
  CanvasDialog* dialog = CanvasDialog::Instance(World());
  CanvasProgress* progress = CanvasProgress::Instance(World());
  download_progress_ = 0.0f;

  int64_t total_bytes = 0;
  for (const AssetBundleDownloadingData& entry : working) total_bytes += entry.File_size_in_bytes;
  const double total_megabytes = static_cast<double>(total_bytes) * 0.000001;

  // Runs no callback itself. Where the cancel callback is wanted it must be called before this,
  // because ClearFlow empties it.
  auto end_cancelled = [this] {
    last_downloading_state = FileDownloadingState::Canceled;
    last_request_state_ = WebRequestState::Canceled;
    ClearFlow();
  };

  // A total of zero means that the catalogue gave no usable sizes, which is reported as a server
  // problem. The test also guards the later uses of the generation and the downloading manager.
  if (total_bytes == 0 || generation == nullptr || downloads == nullptr) {
    HideProgress();
    ShowMessage(KitByName("dialog_server_access_error"), OrderAboveFade());
    co_await WaitForDialog();
    end_cancelled();
    co_return;
  }
  // A server on the device itself needs no internet, so the connection is tested only if some
  // usable location is elsewhere. One loopback and one unusable location skip the test; adding a
  // usable remote one brings it back.
  const bool all_loopback = std::all_of(
      remote_content_locations.begin(), remote_content_locations.end(),
      [](const ProtectedRemoteLocationData& l) { return !l.Is_usable() || IsLoopbackLocation(l); });
  if (!all_loopback && !downloads->CheckForInternetConnection()) {
    ShowMessage(KitByName("dialog_no_internet_connection"), OrderAboveFadeAndProgress());
    co_await WaitForDialog();
    HideProgress();
    end_cancelled();
    co_return;
  }
  if (!CheckForAvailableStorageSpace(working)) {
    // The overlay is hidden first so that it does not cover a dialog that is open; the wait
    // returns at once if there is none.
    HideProgress();
    co_await WaitForDialog();
    end_cancelled();
    co_return;
  }
  if (downloading_dialog) {
    // Sizes are decimal megabytes: 25400000 bytes are shown as 25, while 3400000 bytes, not above
    // 10, keep one decimal and are shown as 3.4.
    const std::string size =
        total_megabytes > 10.0
            ? std::to_string(static_cast<int64_t>(std::floor(total_megabytes)))
            : EffectiveText::FloatToString(static_cast<float>(total_megabytes), 1, ".");
    const auto* localization = modules::generic::LocalizationManager::Instance(World());
    auto text = [localization](const char* id) {
      return localization != nullptr ? localization->Text(id) : std::string();
    };
    std::string suffix = " " + size + " " + text("message_memory_size_in_mb") + ".";
    // The count goes on a second line, for example ": 3" after the localized word. It is left out
    // for the single-element question and when the localization has no text for it.
    const std::string elements = text("message_download_elements");
    if (!elements.empty() &&
        downloading_dialog->Message.id != "dialog_download_single_element.message")
      suffix += "\n" + elements + ": " + std::to_string(working.size());
    if (!ShowQuestion(*downloading_dialog, suffix, OrderAboveFadeAndProgress())) {
      on_downloading_asset_bundle_cancel();
      end_cancelled();
      co_return;
    }
    co_await WaitForDialog();
    // A dialog hidden without an answer counts as a refusal too.
    if (dialog->Dialog_state() != DialogState::Accepted) {
      on_downloading_asset_bundle_cancel();
      end_cancelled();
      co_return;
    }
  }
  // Mobile internet: ask before a large download without Wi-Fi; the check box stops the
  // question for good once the user has said yes with it ticked.
  SettingsControl* settings = SettingsControl::Instance(World());
  // The question comes up only above the limit: with a limit of 50, exactly 50 megabytes pass
  // without it. Wi-Fi is looked up last, when the other two conditions already hold.
  if (settings != nullptr && settings->Check_for_mobile_internet() &&
      total_megabytes > settings->Mobile_limit_in_megabytes() &&
      !downloads->CheckForWiFiAvailable()) {
    bool asked =
        ShowQuestion(KitByName("dialog_no_wifi_available"), {}, OrderAboveFadeAndProgress());
    if (asked) {
      dialog->ShowCheckox(false, modules::generic::LocalizedString{kDontAskAgainKey});
      co_await WaitForDialog();
    }
    if (!asked || dialog->Dialog_state() != DialogState::Accepted) {
      HideProgress();
      on_downloading_asset_bundle_cancel();
      end_cancelled();
      co_return;
    }
    if (dialog->Checkbox_is_checked()) {
      settings->Check_for_mobile_internet(false);
      settings->AddChange(SettingsChanges::VELMORA_Check_for_mobile_internet);
      settings->SaveGeneralSettings();
    }
  }

  // Called after all the questions, so a refused download never reports a start.
  on_downloading_asset_bundle_started();
  // The list shrinks as archives complete, so its first size is kept for the progress shares.
  const std::size_t count = working.size();
  // The builder that names the unpacked bundle and the picture strip when they are made.
  const ElementPaths paths = Element_paths();
  const std::string platform_folder = Platform_folder();
  WebRequestState state = WebRequestState::Success;
  platform::HttpError failure = platform::HttpError::None;
  while (!working.empty()) {
    // Works from the back, so the archive listed last is fetched first. An entry is removed only
    // after its success; one that fails stays, ends the loop and leaves the remaining archives
    // unfetched, while those already finished are kept.
    const AssetBundleDownloadingData entry = working.back();
    // The names come from the element's identity, never from the catalogue's texts.
    const std::optional<std::string> file_name =
        paths.Archive_filename(entry.Avatar_type, entry.Action, entry.Feature, entry.Option);
    const std::optional<std::filesystem::path> device_path = paths.ArchivePath(entry);
    if (!file_name || !device_path) {
      engine::Log(Severity::Error, "An element without downloadable content was asked for");
      // Error has no text of its own below, so the user sees the unknown network error and the
      // failure callback runs.
      state = WebRequestState::Error;
      last_downloading_state = FileDownloadingState::Canceled;
      break;
    }
    FoldersManager::CreateFolder(*device_path);

    // An archive is requested from the first usable location, while the catalogue check goes
    // through them in turn. With no usable location the flow ends as cancelled, without a message.
    const auto location =
        std::find_if(remote_content_locations.begin(), remote_content_locations.end(),
                     [](const ProtectedRemoteLocationData& l) { return l.Is_usable(); });
    if (location == remote_content_locations.end()) {
      state = WebRequestState::Canceled;
      last_downloading_state = FileDownloadingState::Canceled;
      break;
    }
    // The expected hash goes along with the request; a mismatch comes back as Checksum_mismatch
    // and selects the damaged download text below.
    downloading_process = downloads->DownloadFile(
        *location, AssetBundleRemotePath(*generation, platform_folder, *file_name), *device_path,
        entry.Sha256);

    // Each archive has an equal share of the bar whatever its size. With four archives, the second
    // one starts at 25.
    const float done =
        (100.0f / static_cast<float>(count)) * static_cast<float>(count - working.size());
    download_progress_ = done;
    if (show_progress && progress != nullptr) {
      progress->ShowCircles(OrderAboveFade());
      progress->UpdateProgress(0.0f, true);
      progress->Show(modules::generic::LocalizedString{"message_button_cancel"},
                     [this] { CancelDownloadingAssetBundles(); });
      const auto* localization = modules::generic::LocalizationManager::Instance(World());
      if (localization != nullptr)
        progress->UpdateMessage(localization->Text("message_file_is_downloading"));
    }
    last_downloading_state = FileDownloadingState::Processing;
    while (downloading_process->Is_downloading()) {
      // Halfway through the second of four archives this gives 0.01 * 50 * 25 + 25 = 37.5.
      download_progress_ = 0.01f * static_cast<float>(downloading_process->Progress()) *
                               (100.0f / static_cast<float>(count)) +
                           done;
      if (show_progress && progress != nullptr) progress->UpdateProgress(download_progress_, false);
      co_await engine::NextFrame();
    }
    // The transfer may be over before the file has been checked, so the flow gives the check a
    // limited time. Unscaled time keeps that limit running when the game's time is slowed or
    // paused.
    const double waited_from = World().Time().Unscaled_time();
    while (!downloading_process->Is_checked() &&
           World().Time().Unscaled_time() - waited_from < dispose_downloading_file_timeout)
      co_await engine::NextFrame();
    // Released now if its task has not yet done so; the outcome it reached stays (a
    // cancel here would turn a finished download or a time-out into a cancellation).
    if (!downloading_process->Is_disposed()) downloading_process->Dispose();
    // Both results must be taken before the process is destroyed. The pointer is then set to null
    // so that a later cancel request does not reach a destroyed process.
    state = downloading_process->Web_request_state();
    failure = downloading_process->Failure();
    downloads->DestroyDownloadingProcess(downloading_process);
    downloading_process = nullptr;

    if (state == WebRequestState::Success) {
      last_downloading_state = FileDownloadingState::Complete;
      // The new archive is in place: what was made from the old one is stale.
      for (const std::optional<std::filesystem::path>& stale :
           {paths.BundlePath(entry), paths.StripPath(entry)}) {
        if (stale) FilesManager::DeleteFile(*stale);
      }
      // Dropped from the update list at once, so an update that stops halfway leaves just the
      // archives still to be fetched.
      RemoveDataFromLatestAssetBundlesListIfContains(entry);
      working.pop_back();
      continue;
    }
    last_downloading_state = FileDownloadingState::Canceled;
    co_await engine::NextFrame();
    // The transfer engine has removed the partial archive (or kept it beside the old one to
    // be resumed); the archive under its own name is the old one, untouched.
    break;
  }
  last_request_state_ = state;

  bool succeeded = false;
  if (state == WebRequestState::Success && working.empty()) {
    if (show_progress && progress != nullptr) {
      progress->UpdateProgress(100.0f, false);
      download_progress_ = 100.0f;
      // Keeps the full bar in view for a moment before success is reported; without the overlay
      // there is no delay.
      auto delay = engine::UnscaledSeconds(progress->Progress_complete_delay());
      co_await std::move(delay);
    }
    download_progress_ = 100.0f;
    succeeded = true;
    on_downloading_asset_bundle_success();
  } else if (state == WebRequestState::Canceled) {
    // A cancellation shows no message.
    on_downloading_asset_bundle_cancel();
  } else {
    const char* kit = "dialog_unknown_network_error";
    switch (state) {
      case WebRequestState::Internet_error:
        kit = "dialog_no_internet_connection";
        break;
      case WebRequestState::Timeout_error:
        kit = "dialog_internet_timeout_error";
        break;
      case WebRequestState::Server_access_error:
        kit = "dialog_server_access_error";
        break;
      case WebRequestState::Out_of_space_error:
        kit = "dialog_out_of_space_error";
        break;
      case WebRequestState::Input_output_error:
        kit = "dialog_writing_data_error";
        break;
      default:
        // A damaged file has no request state of its own in this switch, so it is recognized here
        // by the transfer's failure code.
        if (failure == platform::HttpError::Checksum_mismatch) kit = kDamagedDownloadKit;
        break;
    }
    HideProgress();
    ShowMessage(KitByName(kit), OrderAboveFade());
    // Runs while the message is still open; the wait for the user's answer comes after it.
    on_downloading_asset_bundle_failure();
  }
  // Waits out the error message or a dialog that a callback has opened, and goes straight on when
  // none is active.
  co_await WaitForDialog();
  HideProgress();
  if (dialog != nullptr && dialog->Is_active()) dialog->Hide();
  // The downloading flag stays up until here, so a download requested from inside one of the
  // callbacks above is ignored.
  ClearFlow();
  if (update_to_latest) co_await UpdateOutcome(succeeded);
}

void AssetBundlesManager::UpdateAssetBundlesToLatestGeneration() {
  if (asset_bundles_are_downloading || asset_bundles_to_update.empty()) return;
  asset_bundles_are_downloading = true;
  last_downloading_state = FileDownloadingState::None;
  on_downloading_asset_bundle_started = [] {};
  on_downloading_asset_bundle_success = [] {};
  on_downloading_asset_bundle_failure = [] {};
  on_downloading_asset_bundle_cancel = [] {};
  // The flow receives a copy of the list, because it removes finished entries from the member
  // while it is still working through its own.
  StartTask(DownloadFlow(asset_bundles_to_update, KitByName("dialog_update_asset_bundle"), true,
                         /*update_to_latest=*/true));
}

// Plans again from the archives now on the device, so finished ones drop out and the rest stay
// listed. Success ends with a notice; otherwise the shown avatar is checked against what the
// device holds.
engine::Task AssetBundlesManager::UpdateOutcome(bool succeeded) {
  MakeLatestAssetBundlesListToUpdate();
  // Needed because planning raises no event for an empty list. When entries remain, listeners are
  // called twice and must cope with that.
  on_asset_bundles_list_changed_.Invoke();
  if (succeeded) {
    HideProgress();
    CanvasDialog* dialog = CanvasDialog::Instance(World());
    if (dialog != nullptr) {
      dialog->Show(
          KitByName("dialog_asset_bundles_updated"),
          [this, dialog] {
            if (CanvasFade* fade = CanvasFade::Instance(World())) {
              const float fast = fade->Screen_fast_fade_duration();
              // A fast duration of -1 stands for "not set" and selects the default: with -1 and a
              // default of 0.5 the fade takes 0.5.
              fade->FadeIn(nullptr, nullptr, true,
                           fast == -1.0f ? fade->Screen_default_fade_duration() : fast);
            }
            dialog->Hide();
            dialog->Dialog_state(DialogState::Accepted);
          },
          {}, OrderAboveFade());
    }
    co_return;
  }
  ModelsControl* models = ModelsControl::Instance(World());
  ModelFigureSkaterDetails* details = models != nullptr ? models->Current_model_details() : nullptr;
  // After an incomplete update the current avatar may lack its archives, so the model falls back
  // to the dummy.
  if (details != nullptr && !AvatarExistsOnDevice(details->Avatar()))
    details->Avatar(AvatarType::Dummy);
}

}  // namespace orvant::velmora
