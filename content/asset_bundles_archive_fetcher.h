#pragma once

// AssetBundlesArchiveFetcher: the element instantiation's link to the content
// downloads (archive_fetcher.h) over the World's AssetBundlesManager and
// DownloadingManager. Put it on any object of a level that opens elements; the
// managers are looked up at each call, so they may come and go. Without a
// bundles manager the catalogue reads as empty and nothing is downloaded.

#include "content/archive_fetcher.h"
#include "engine/core/component.h"

namespace orvant::velmora {

class AssetBundlesArchiveFetcher : public ::velmora::engine::Component, public ArchiveFetcher {
 public:
  bool Catalogue_is_empty() const override;
  void StartCatalogueCheck() override;
  bool Catalogue_is_checking() const override;
  std::optional<ArchiveCatalogueEntry> FindCatalogueEntry(
      AvatarType avatar_type, FigureSkatingAction action, FigureSkatingFeature feature,
      FigureSkatingOption option) const override;
  bool Internet_is_reachable() const override;
  bool Is_downloading() const override;
  // The download flow with the single-element question.
  void DownloadArchive(const ArchiveDownloadRequest& request, bool show_progress,
                       ArchiveDownloadCallbacks callbacks) override;
  bool Last_download_canceled() const override;
  void CancelDownloading() override;
};

}  // namespace orvant::velmora
