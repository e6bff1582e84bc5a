#pragma once

// TargetPlatformFeature: the folder and file names the content server uses for one
// platform, and the store the application is sold in there. The settings hold the
// list; lookups take the first row of the asked platform.

#include <string>
#include <string_view>
#include <vector>

#include "engine/platform/system_info.h"

namespace orvant::velmora {

// The platform a build runs on, telling the development (editor) builds of the
// desktop systems from the shipped (player) builds.
enum class RuntimePlatform {
  Android,
  IPhone,
  Windows_editor,
  Windows_player,
  Mac_editor,
  Mac_player,
  Linux_editor,
  Linux_player,
};

// "Android", "IPhone", "WindowsEditor", "WindowsPlayer", "MacEditor", "MacPlayer",
// "LinuxEditor", "LinuxPlayer".
std::string_view RuntimePlatformName(RuntimePlatform platform);
// The shipped build of the device's platform.
RuntimePlatform RuntimePlatformOf(::velmora::engine::platform::PlatformId platform);
RuntimePlatform CurrentRuntimePlatform();

struct TargetPlatformFeature {
  RuntimePlatform Target_platform = RuntimePlatform::Windows_editor;
  std::string Runtime_folder = "Windows";
  std::string Version_filename;
  std::string Asset_bundles_json_filename;
  std::string Store_name;
  // Web link of the application's page in that store; configuration, empty until set.
  std::string Store_reference;
};

// The rows a new settings component starts with: Android, iPhone, the Windows and
// macOS editor and player, then the Linux editor and player.
std::vector<TargetPlatformFeature> DefaultTargetPlatformFeatures();

// First row of `platform`, or nullptr.
const TargetPlatformFeature* FindTargetPlatformFeature(
    const std::vector<TargetPlatformFeature>& features, RuntimePlatform platform);
// The row's folder; RuntimePlatformName(platform) when no row matches.
std::string RuntimeFolderFor(const std::vector<TargetPlatformFeature>& features,
                             RuntimePlatform platform);
// The row's names; empty when no row matches.
std::string VersionFilenameFor(const std::vector<TargetPlatformFeature>& features,
                               RuntimePlatform platform);
std::string AssetBundlesJsonFilenameFor(const std::vector<TargetPlatformFeature>& features,
                                        RuntimePlatform platform);
std::string StoreNameFor(const std::vector<TargetPlatformFeature>& features,
                         RuntimePlatform platform);
std::string StoreReferenceFor(const std::vector<TargetPlatformFeature>& features,
                              RuntimePlatform platform);

}  // namespace orvant::velmora
