/*
 * Turns the configured folder names and the platform table into paths on the device, store details
 * and version or list file names. Nearly every path goes through Join(), which puts the parts
 * below `persistent_data_folder` and settles the slashes; element files are named by an
 * ElementPaths object built from the same folders. Apart from CreateFolder() these methods only
 * compute text, so a returned path says nothing about whether the file or folder exists. Where no
 * usable name is found, the file path methods return an empty string, which callers must test for.
 */
#include "content/folders_manager.h"

#include <system_error>

#include "engine/platform/folders.h"

namespace orvant::velmora {

namespace fs = std::filesystem;

namespace {

// The platforms whose paths may come with backslashes and take slashes throughout.
bool ArrangesSlashes(RuntimePlatform platform) {
  switch (platform) {
    case RuntimePlatform::Android:
    case RuntimePlatform::IPhone:
    case RuntimePlatform::Windows_editor:
    case RuntimePlatform::Windows_player:
    case RuntimePlatform::Mac_editor:
    case RuntimePlatform::Mac_player:
      return true;
    // On Linux a backslash is an ordinary character in a file name, so replacing it would point to
    // another file.
    case RuntimePlatform::Linux_editor:
    case RuntimePlatform::Linux_player:
      return false;
  }
  return false;
}

}  // namespace

std::string StreamHelper::ArrangeSlashes(std::string_view path) {
  return ArrangeSlashes(path, CurrentRuntimePlatform());
}

std::string StreamHelper::ArrangeSlashes(std::string_view path, RuntimePlatform platform) {
  std::string arranged(path);
  if (ArrangesSlashes(platform)) {
    for (char& c : arranged) {
      if (c == '\\') c = '/';
    }
  }
  return arranged;
}

std::string_view FileEncodingExtension(FileEncodingType type) {
  switch (type) {
    case FileEncodingType::PNG:
      return "png";
    case FileEncodingType::JPG:
      return "jpg";
    case FileEncodingType::EXR:
      return "exr";
  }
  // Reached only by a value outside the enumeration, which is treated as JPG.
  return "jpg";
}

std::string FoldersManager::Join(std::string_view folder, std::string_view file_name) const {
  // Joined as text: a part that starts with a separator stays below the data folder
  // instead of replacing it, as a path join would.
  std::string joined = persistent_data_folder.string();
  for (const std::string_view part : {folder, file_name}) {
    if (part.empty()) continue;
    // A separator is added only where the text so far lacks one: "/data" with "bundles/" and
    // "a.zip" gives "/data/bundles/a.zip". An empty part is skipped, so asking for a folder alone
    // adds no trailing slash.
    if (!joined.empty() && joined.back() != '/') joined += '/';
    joined += part;
  }
  return ArrangeSlashes(joined);
}

std::string FoldersManager::MakeApplicationDataFolderForDevice(
    std::string_view final_folder) const {
  return Join(final_folder, {});
}

std::string FoldersManager::MakeApplicationDataPathForDevice(std::string_view final_folder,
                                                             std::string_view file_name) const {
  return Join(final_folder, file_name);
}

std::string FoldersManager::GetAssetBundlesFolderOnDevice() const {
  return GetAssetBundlesFolderOnDevice(folder_names.asset_bundles_folder);
}

std::string FoldersManager::GetAssetBundlesFolderOnDevice(
    std::string_view asset_bundles_folder) const {
  return Join(asset_bundles_folder, {});
}

std::string FoldersManager::GetSliderTexturesFolderOnDevice() const {
  return Join(folder_names.sliders_folder, {});
}

std::string FoldersManager::GetVersionFolderOnDevice() const {
  return Join(folder_names.version_update_device_folder, {});
}

std::string FoldersManager::GetThemesFolderOnDevice() const {
  return Join(folder_names.themes_folder, {});
}

std::string FoldersManager::GetTutorialsFolderOnDevice() const {
  return Join(folder_names.tutorials_folder, {});
}

std::string FoldersManager::GetAssetBundlesListPathOnDevice() const {
  const std::string name = AssetBundlesJsonFilenameFor(platform_features, running_platform);
  // The name is checked before the extension is added; otherwise an empty one would pass as a file
  // called ".json".
  if (name.empty() || !IsSafeFileName(name)) return {};
  return Join(folder_names.asset_bundles_folder, name + ".json");
}

std::string FoldersManager::GetVersionFilePathOnDevice() const {
  const std::string name = VersionFilenameFor(platform_features, running_platform);
  if (name.empty() || !IsSafeFileName(name)) return {};
  return Join(folder_names.version_update_device_folder, name + ".txt");
}

std::string FoldersManager::GetSliderTexturePathOnDevice(AvatarType avatar_type,
                                                         FigureSkatingAction action,
                                                         FigureSkatingFeature feature,
                                                         FigureSkatingOption option) const {
  const std::optional<fs::path> path =
      Element_paths().StripPath(avatar_type, action, feature, option);
  return path ? path->string() : std::string();
}

// Built anew from the current settings on each call, so a changed folder name or encoding type
// shows in the next object, while one obtained earlier keeps its own folder texts.
ElementPaths FoldersManager::Element_paths() const {
  return ElementPaths(GetAssetBundlesFolderOnDevice(), GetSliderTexturesFolderOnDevice(),
                      bundle_naming,
                      std::string(FileEncodingExtension(slider_texture_encoding_file_type)));
}

// Expects the path of a file and makes the folders above it: "a/b/c.zip" creates "a/b". A folder
// path needs a trailing slash, since "a/b" alone would create just "a". A failure is not reported
// here, so it shows only when the file is written.
void FoldersManager::CreateFolder(const fs::path& path) {
  const fs::path folder = path.parent_path();
  if (folder.empty()) return;
  std::error_code error;
  // A folder that already exists keeps its permissions; the private mode is asked for only when
  // folders have to be made.
  if (fs::is_directory(folder, error)) return;
  // The content is the user's own: folders made for it are private, as the data folder is.
  ::velmora::engine::platform::CreateFolders(folder, 0700);
}

std::string FoldersManager::GetFolderForPlatform(RuntimePlatform platform) const {
  return RuntimeFolderFor(platform_features, platform);
}

std::string FoldersManager::GetFolderForRunningPlatform() const {
  return GetFolderForPlatform(running_platform);
}

std::string FoldersManager::GetStoreName() const {
  return StoreNameFor(platform_features, running_platform);
}

std::string FoldersManager::GetStoreReference() const {
  return StoreReferenceFor(platform_features, running_platform);
}

}  // namespace orvant::velmora
