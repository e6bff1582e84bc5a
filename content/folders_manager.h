#pragma once

// FoldersManager: where the content lives on this device. Everything sits under the
// persistent data folder (the data folder of engine/platform/folders.h):
//
//   <asset_bundles_folder>/          element archives (<bundle name>.zip), the bundles
//                                    unpacked from them, the catalogue copy
//                                    (<Asset_bundles_json_filename>.json)
//   <sliders_folder>/                picture strips (<bundle name>.<jpg|png|exr>)
//   <version_update_device_folder>/  the version file (<Version_filename>.txt) while read
//   <themes_folder>/, <tutorials_folder>/
//
// Element file names come from ElementPaths only. One live instance per World; it keeps no
// state beyond its configuration. StreamHelper offers the separator rule without one.

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "content/element_paths.h"
#include "core/enumerations.h"
#include "core/settings_control.h"
#include "core/target_platform_feature.h"
#include "engine/core/instance_component.h"

namespace orvant::velmora {

namespace engine = ::velmora::engine;

// Folder names below the persistent data folder, from the running application update and
// the current content generation.
struct DeviceFolderNames {
  std::string asset_bundles_folder = "AssetBundles";
  std::string sliders_folder = "Sliders";
  std::string version_update_device_folder = "Version";
  std::string themes_folder = "Themes";
  std::string tutorials_folder = "Tutorials";
};

// Separator normalisation. On Android, iPhone and the Windows and macOS builds every
// backslash becomes a slash; on other platforms (Linux, where a backslash is an ordinary
// character of a name) the path is returned unchanged.
class StreamHelper {
 public:
  static std::string ArrangeSlashes(std::string_view path);
  static std::string ArrangeSlashes(std::string_view path, RuntimePlatform platform);
};

// "jpg", "png", "exr": the lower-case member name, the picture strips' extension.
std::string_view FileEncodingExtension(FileEncodingType type);

class FoldersManager : public engine::InstanceComponent<FoldersManager> {
 public:
  // --- configured when the content level is built ---
  // The persistent data folder (absolute).
  std::filesystem::path persistent_data_folder;
  DeviceFolderNames folder_names;
  // How the current content generation names its bundles.
  BundleNaming bundle_naming;
  FileEncodingType slider_texture_encoding_file_type = FileEncodingType::JPG;
  std::vector<TargetPlatformFeature> platform_features = DefaultTargetPlatformFeatures();
  RuntimePlatform running_platform = CurrentRuntimePlatform();

  // --- paths (separators arranged for the running platform) ---
  std::string MakeApplicationDataFolderForDevice(std::string_view final_folder) const;
  std::string MakeApplicationDataPathForDevice(std::string_view final_folder,
                                               std::string_view file_name) const;
  // The current generation's device folder.
  std::string GetAssetBundlesFolderOnDevice() const;
  // The device folder of a generation whose folder name is `asset_bundles_folder`.
  std::string GetAssetBundlesFolderOnDevice(std::string_view asset_bundles_folder) const;
  std::string GetSliderTexturesFolderOnDevice() const;
  std::string GetVersionFolderOnDevice() const;
  std::string GetThemesFolderOnDevice() const;
  std::string GetTutorialsFolderOnDevice() const;
  // The device copy of the catalogue; empty when the running platform has no row.
  std::string GetAssetBundlesListPathOnDevice() const;
  // The downloaded version file; empty when the running platform has no row.
  std::string GetVersionFilePathOnDevice() const;
  // The element's picture strip; empty for an element without content (ElementPaths).
  std::string GetSliderTexturePathOnDevice(AvatarType avatar_type, FigureSkatingAction action,
                                           FigureSkatingFeature feature,
                                           FigureSkatingOption option) const;
  // The builder of every element file, for the current generation.
  ElementPaths Element_paths() const;

  // Creates the folder holding `path` with its missing parents (private to the user);
  // failures are ignored.
  static void CreateFolder(const std::filesystem::path& path);

  std::string ArrangeSlashes(std::string_view path) const {
    return StreamHelper::ArrangeSlashes(path, running_platform);
  }
  static std::string ArrangeSlashes(std::string_view path, RuntimePlatform platform) {
    return StreamHelper::ArrangeSlashes(path, platform);
  }

  // --- the platform features table ---
  // Runtime_folder of the first row of the platform; its name when no row matches.
  std::string GetFolderForPlatform(RuntimePlatform platform) const;
  std::string GetFolderForRunningPlatform() const;
  // Store_name and Store_reference of the running platform's row; empty when none.
  std::string GetStoreName() const;
  std::string GetStoreReference() const;

 private:
  std::string Join(std::string_view folder, std::string_view file_name) const;
};

}  // namespace orvant::velmora
