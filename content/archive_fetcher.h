#pragma once

// ArchiveFetcher: what element instantiation needs from the content catalogue
// and the download flow when an element's archive is not on the device. The
// content delivery binds it to the bundle catalogue and its download flow; the
// instantiation never talks to the network itself.
//
// The download request names the archive from the element's identity; the
// catalogue entry's file name is only compared with it, never used as a path.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "core/enumerations.h"

namespace orvant::velmora {

// The catalogue's record of one published archive.
struct ArchiveCatalogueEntry {
  std::string filename;  // as published; compared, never used to build a path
  uint64_t length = 0;   // bytes
  std::string sha256;    // lower-case hex; empty when the catalogue gives none
};

// A one-archive download list.
struct ArchiveDownloadRequest {
  AvatarType avatar_type = AvatarType::Dummy;
  std::string asset_name;
  FigureSkatingAction action = FigureSkatingAction::None;
  FigureSkatingFeature feature = FigureSkatingFeature::None;
  FigureSkatingOption option = FigureSkatingOption::None;
  FigureSkatingSpin spin = FigureSkatingSpin::None;
  std::string filename;  // the archive's name on the device and on the server
  uint64_t file_size_in_bytes = 0;
  double file_size_in_megabytes = 0.0;  // bytes × 0.000001
  std::string sha256;                   // the catalogue's, for the download to check
};

// The callbacks of a download flow; each may be empty.
struct ArchiveDownloadCallbacks {
  std::function<void()> on_start;
  std::function<void()> on_success;
  std::function<void()> on_failure;
  std::function<void()> on_cancel;
};

class ArchiveFetcher {
 public:
  virtual ~ArchiveFetcher() = default;

  // --- catalogue ---
  virtual bool Catalogue_is_empty() const = 0;
  // Starts the catalogue task without waiting for the version check and
  // without refreshing the menu; nothing when one is running.
  virtual void StartCatalogueCheck() = 0;
  virtual bool Catalogue_is_checking() const = 0;
  // The first catalogue entry of those four values (the spin is ignored).
  virtual std::optional<ArchiveCatalogueEntry> FindCatalogueEntry(
      AvatarType avatar_type, FigureSkatingAction action, FigureSkatingFeature feature,
      FigureSkatingOption option) const = 0;

  // --- network and downloads ---
  virtual bool Internet_is_reachable() const = 0;
  // A download flow is running (a second one would be ignored).
  virtual bool Is_downloading() const = 0;
  // Starts the download flow over `request` with the single-element dialog.
  virtual void DownloadArchive(const ArchiveDownloadRequest& request, bool show_progress,
                               ArchiveDownloadCallbacks callbacks) = 0;
  // The last download flow ended cancelled (declined, failed or cancelled).
  virtual bool Last_download_canceled() const = 0;
  // Cancels the file download in progress, if any.
  virtual void CancelDownloading() = 0;
};

}  // namespace orvant::velmora
