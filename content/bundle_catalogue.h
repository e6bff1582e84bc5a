#pragma once

// The catalogue of element archives published on the content server, the content
// generations with the naming of their archives, the server locations, and the plan of
// archives to update (device archives whose size differs from the catalogue's).
//
// Catalogue texts are only ever compared: the names of files on the device and on the
// server are built from an element's identity and the generation (fixed texts), never taken
// from the catalogue, so a catalogue cannot point a download anywhere else.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "content/element_paths.h"
#include "core/enumerations.h"
#include "core/model_element.h"

namespace orvant::velmora {

// One archive of the catalogue. `Sha256` (64 hex digits) is optional: when present the
// downloaded archive must have it before it replaces anything.
struct AssetBundleFileInfo {
  std::string Filename;
  std::string Time;
  int64_t Length = 0;
  AvatarType Avatar_type = AvatarType::Dummy;
  FigureSkatingAction Action = FigureSkatingAction::None;
  FigureSkatingFeature Feature = FigureSkatingFeature::None;
  FigureSkatingOption Option = FigureSkatingOption::None;
  FigureSkatingSpin Spin = FigureSkatingSpin::None;
  std::string Sha256;
};

// The catalogue holder.
class AssetBundlesInfoCollector {
 public:
  std::vector<AssetBundleFileInfo> Asset_bundle_files_list;
  const std::vector<AssetBundleFileInfo>& Asset_bundle_files() const {
    return Asset_bundle_files_list;
  }

  // Indented JSON replacing any file there (written atomically); failures are ignored.
  void SerializeAssetBundlesToJson(const std::filesystem::path& json_file_path) const;
  // Replaces the list with the file's when it parses to an object; a missing, unreadable
  // or unparsable file leaves the list as it was. True when the list was replaced.
  bool DeserializeAssetBundlesFromJson(const std::filesystem::path& json_file_path);
  // The same from text.
  bool DeserializeAssetBundlesFromText(std::string_view json_text);
};

// An entry of a list of archives to download.
struct AssetBundleDownloadingData : ModelElement {
  std::string Filename;
  int64_t File_size_in_bytes = 0;
  float File_size_in_megabytes = 0.0f;  // bytes × 0.000001
  std::string Sha256;                   // from the catalogue; empty: not checked
};

// One published generation of content.
struct AssetBundlesGeneration {
  std::string generation;  // version number as text, "1.00"
  std::string asset_bundles_folder = "AssetBundles";
  std::string generation_remote_folder;
  std::string generation_upload_folder;
  std::string generation_prefab_folder;
  std::string generation_suffix;
  std::string prefab_suffix;

  const std::string& Generation() const { return generation; }
  const std::string& Asset_bundles_folder() const { return asset_bundles_folder; }
  // How this generation names its bundles, for ElementPaths and FoldersManager.
  BundleNaming Naming() const { return BundleNaming{generation, prefab_suffix}; }
  // Avatar, action and feature texts, and " Study" for that option; no suffix
  // (ModelBaseName). Empty for an element without downloadable content.
  static std::string GetModelBaseName(AvatarType avatar_type, FigureSkatingAction action,
                                      FigureSkatingFeature feature, FigureSkatingOption option);
  // The bundle (and prefab) name, BundleName of Naming(): the avatar alone in generation
  // "0.90", else the base name; then " " + prefab_suffix when there is one. Empty for an
  // element without downloadable content.
  std::string GetAssetBundleName(AvatarType avatar_type, FigureSkatingAction action,
                                 FigureSkatingFeature feature, FigureSkatingOption option) const;
  std::string GetPrefabName(AvatarType avatar_type, FigureSkatingAction action,
                            FigureSkatingFeature feature, FigureSkatingOption option) const {
    return GetAssetBundleName(avatar_type, action, feature, option);
  }
  // The bundle name + ".zip"; empty for an element without downloadable content.
  std::string GetAssetBundleZipFilename(AvatarType avatar_type, FigureSkatingAction action,
                                        FigureSkatingFeature feature,
                                        FigureSkatingOption option) const;
  // asset_bundles_folder / platform folder / generation_remote_folder.
  std::string GetAssetBundlesRemoteFolder(std::string_view platform_folder) const;
  const std::string& GetAssetBundleRootRemoteFolder() const { return asset_bundles_folder; }
  const std::string& GetAssetBundleGenerationRemoteFolder() const {
    return generation_remote_folder;
  }
  // False only for Dummy in generation "0.90", whose models come with the application.
  bool HasModelsThatShouldBeDownloadedAsAssetBundles(AvatarType avatar_type) const;
  // " " + generation_suffix, or empty.
  std::string MakeGenerationSuffix() const;
};

// The path of a file of the generation below a location's address: the generation's
// remote folder (asset_bundles_folder / platform folder / generation_remote_folder) and
// `file_name`, every segment percent-encoded, joined with "/" ("AssetBundles/Linux/1.00/
// Woman%20AXEL%202%20Turns.zip"). Empty segments are left out.
std::string AssetBundleRemotePath(const AssetBundlesGeneration& generation,
                                  std::string_view platform_folder, std::string_view file_name);

// `base_url` joined with AssetBundleRemotePath, with exactly one "/" between them.
std::string AssetBundleRemoteUrl(std::string_view base_url,
                                 const AssetBundlesGeneration& generation,
                                 std::string_view platform_folder, std::string_view file_name);

// An archive file on the device, in the order the file system listed it.
struct DeviceArchiveFile {
  std::string name;
  int64_t size = 0;
};

// The ".zip" files directly in `folder`, in listing order; empty when it does not exist.
std::vector<DeviceArchiveFile> ListDeviceArchives(const std::filesystem::path& folder);

// The archives to update: for each device archive, the first catalogue entry whose
// Filename equals its name, when that entry's identity names the same file in `generation`
// and its Length differs from the file's size. Time is not compared.
std::vector<AssetBundleDownloadingData> PlanAssetBundlesToUpdate(
    const std::vector<AssetBundleFileInfo>& catalogue, const AssetBundlesGeneration& generation,
    const std::vector<DeviceArchiveFile>& device_archives);

// A download entry from a catalogue entry.
AssetBundleDownloadingData MakeDownloadingData(const AssetBundleFileInfo& info,
                                               const AssetBundlesGeneration& generation);

}  // namespace orvant::velmora
