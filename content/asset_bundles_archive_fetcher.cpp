/*
 * Connects the element instantiation to the World's managers without keeping any state of its own.
 * A caller can start a catalogue check, poll until it ends, look the element up and pass what it
 * found into a download request. The download is handed on as a list of one archive with its own
 * question texts. Its end is reported through the callbacks, while the running and cancelled
 * states are polled from the manager.
 */
#include "content/asset_bundles_archive_fetcher.h"

#include <string>
#include <utility>
#include <vector>

#include "content/asset_bundles_manager.h"
#include "content/bundle_catalogue.h"
#include "content/download_states.h"
#include "content/downloading_manager.h"
#include "engine/core/world.h"

namespace orvant::velmora {

namespace {

constexpr const char* kSingleElementKit = "dialog_download_single_element";

// Only text keys are set, such as "dialog_download_single_element.message". The download flow
// compares that message key to leave the element count out of the question, so the two strings
// must stay equal.
modules::generic::LocalizedDialogTexts SingleElementKit() {
  modules::generic::LocalizedDialogTexts kit;
  kit.Message.id = std::string(kSingleElementKit) + ".message";
  kit.Button_caption_first.id = std::string(kSingleElementKit) + ".first";
  kit.Button_caption_second.id = std::string(kSingleElementKit) + ".second";
  return kit;
}

}  // namespace

bool AssetBundlesArchiveFetcher::Catalogue_is_empty() const {
  const AssetBundlesManager* manager = AssetBundlesManager::Instance(World());
  return manager == nullptr ||
         manager->All_asset_bundles_info_collector().Asset_bundle_files().empty();
}

// The two false flags mean that the check does not wait for the application update check and does
// not announce a changed list. A check already running makes this call do nothing.
void AssetBundlesArchiveFetcher::StartCatalogueCheck() {
  if (AssetBundlesManager* manager = AssetBundlesManager::Instance(World())) {
    manager->CheckForLatestAssetBundles(false, false);
  }
}

bool AssetBundlesArchiveFetcher::Catalogue_is_checking() const {
  const AssetBundlesManager* manager = AssetBundlesManager::Instance(World());
  return manager != nullptr && manager->Asset_bundles_are_checking();
}

std::optional<ArchiveCatalogueEntry> AssetBundlesArchiveFetcher::FindCatalogueEntry(
    AvatarType avatar_type, FigureSkatingAction action, FigureSkatingFeature feature,
    FigureSkatingOption option) const {
  const AssetBundlesManager* manager = AssetBundlesManager::Instance(World());
  const AssetBundleFileInfo* info =
      manager ? manager->GetAssetBundleFileInfo(avatar_type, action, feature, option) : nullptr;
  // A negative length must be refused before the cast, since -1 would turn into
  // 18446744073709551615 bytes. A length of 0 passes here, but the download flow then ends with
  // the server access message.
  if (info == nullptr || info->Length < 0) return std::nullopt;
  return ArchiveCatalogueEntry{info->Filename, static_cast<uint64_t>(info->Length), info->Sha256};
}

bool AssetBundlesArchiveFetcher::Internet_is_reachable() const {
  const DownloadingManager* downloads = DownloadingManager::Instance(World());
  return downloads != nullptr && downloads->CheckForInternetConnection();
}

bool AssetBundlesArchiveFetcher::Is_downloading() const {
  const AssetBundlesManager* manager = AssetBundlesManager::Instance(World());
  return manager != nullptr && manager->Asset_bunle_is_downloading();
}

// No callback runs when the manager is absent or already downloading, so a caller should look at
// Is_downloading first.
void AssetBundlesArchiveFetcher::DownloadArchive(const ArchiveDownloadRequest& request,
                                                 bool show_progress,
                                                 ArchiveDownloadCallbacks callbacks) {
  AssetBundlesManager* manager = AssetBundlesManager::Instance(World());
  if (manager == nullptr) return;
  AssetBundleDownloadingData data;
  // Avatar type, action, feature and option decide which archive is fetched and where it is
  // stored; the flow does not build its paths from Filename.
  data.Avatar_type = request.avatar_type;
  data.Asset_name = request.asset_name;
  data.Action = request.action;
  data.Feature = request.feature;
  data.Option = request.option;
  data.Spin = request.spin;
  data.Filename = request.filename;
  data.File_size_in_bytes = static_cast<int64_t>(request.file_size_in_bytes);
  data.File_size_in_megabytes = static_cast<float>(request.file_size_in_megabytes);
  data.Sha256 = request.sha256;
  std::vector<AssetBundleDownloadingData> list;
  list.push_back(std::move(data));
  manager->DownloadAssetBundles(std::move(list), SingleElementKit(), show_progress,
                                std::move(callbacks.on_start), std::move(callbacks.on_success),
                                std::move(callbacks.on_failure), std::move(callbacks.on_cancel));
}

// The manager stores Canceled for a failed transfer too, so true means that the last download did
// not complete, not that the user stopped it.
bool AssetBundlesArchiveFetcher::Last_download_canceled() const {
  const AssetBundlesManager* manager = AssetBundlesManager::Instance(World());
  return manager == nullptr || manager->Last_downloading_state() == FileDownloadingState::Canceled;
}

void AssetBundlesArchiveFetcher::CancelDownloading() {
  if (AssetBundlesManager* manager = AssetBundlesManager::Instance(World())) {
    manager->CancelDownloadingAssetBundles();
  }
}

}  // namespace orvant::velmora
