/*
 * Finds the content folder, file names and store details that belong to a platform. The device's
 * platform is first turned into a runtime platform, which then selects a row from a list supplied
 * by the caller. The getters share one search and differ only in what they return when no row
 * matches. Nothing is cached, so a changed list takes effect at the next call.
 */
#include "core/target_platform_feature.h"

namespace orvant::velmora {

namespace platform = ::velmora::engine::platform;

// The switch has no default, which lets compilers warn when a new platform lacks a name; "Unknown"
// is left for values outside the enumeration.
std::string_view RuntimePlatformName(RuntimePlatform platform) {
  switch (platform) {
    case RuntimePlatform::Android:
      return "Android";
    case RuntimePlatform::IPhone:
      return "IPhone";
    case RuntimePlatform::Windows_editor:
      return "WindowsEditor";
    case RuntimePlatform::Windows_player:
      return "WindowsPlayer";
    case RuntimePlatform::Mac_editor:
      return "MacEditor";
    case RuntimePlatform::Mac_player:
      return "MacPlayer";
    case RuntimePlatform::Linux_editor:
      return "LinuxEditor";
    case RuntimePlatform::Linux_player:
      return "LinuxPlayer";
  }
  return "Unknown";
}

// Never gives an editor value, so editor rows are reached only by callers that name an editor
// platform themselves. An id outside the listed ones counts as the Linux player.
RuntimePlatform RuntimePlatformOf(platform::PlatformId id) {
  switch (id) {
    case platform::PlatformId::Android:
      return RuntimePlatform::Android;
    case platform::PlatformId::IPhone:
      return RuntimePlatform::IPhone;
    case platform::PlatformId::Windows:
      return RuntimePlatform::Windows_player;
    case platform::PlatformId::Mac:
      return RuntimePlatform::Mac_player;
    case platform::PlatformId::Linux:
      return RuntimePlatform::Linux_player;
  }
  return RuntimePlatform::Linux_player;
}

RuntimePlatform CurrentRuntimePlatform() {
  return RuntimePlatformOf(platform::SystemInfo::Platform());
}

std::vector<TargetPlatformFeature> DefaultTargetPlatformFeatures() {
  // Both file names derive from the folder: "iOS" gives "AppVersion_iOS" and
  // "AssetBundlesList_iOS", without an extension. Store_reference keeps its empty default.
  const auto row = [](RuntimePlatform target, const char* folder, const char* store) {
    TargetPlatformFeature feature;
    feature.Target_platform = target;
    feature.Runtime_folder = folder;
    feature.Version_filename = std::string("AppVersion_") + folder;
    feature.Asset_bundles_json_filename = std::string("AssetBundlesList_") + folder;
    feature.Store_name = store;
    return feature;
  };
  return {
      row(RuntimePlatform::Android, "Android", "Google Play Market"),
      row(RuntimePlatform::IPhone, "iOS", "Apple App Store"),
      row(RuntimePlatform::Windows_editor, "Windows", "Microsoft Store"),
      row(RuntimePlatform::Windows_player, "Windows", "Microsoft Store"),
      row(RuntimePlatform::Mac_editor, "macOS", "Apple App Store"),
      row(RuntimePlatform::Mac_player, "macOS", "Apple App Store"),
      // Desktop Linux builds are not sold through a store.
      row(RuntimePlatform::Linux_editor, "Linux", ""),
      row(RuntimePlatform::Linux_player, "Linux", ""),
  };
}

// The pointer leads into the caller's vector and dangles once that vector is changed or destroyed.
// Later rows for the same platform are never reached.
const TargetPlatformFeature* FindTargetPlatformFeature(
    const std::vector<TargetPlatformFeature>& features, RuntimePlatform platform) {
  for (const TargetPlatformFeature& feature : features) {
    if (feature.Target_platform == platform) return &feature;
  }
  return nullptr;
}

// The fallback name can differ from the default folder: IPhone gives "iOS" with its default row
// but "IPhone" without one. A row whose folder is empty returns the empty text, not the fallback.
std::string RuntimeFolderFor(const std::vector<TargetPlatformFeature>& features,
                             RuntimePlatform platform) {
  const TargetPlatformFeature* feature = FindTargetPlatformFeature(features, platform);
  return feature ? feature->Runtime_folder : std::string(RuntimePlatformName(platform));
}

// Returns a copy, so the result outlives the list.
std::string VersionFilenameFor(const std::vector<TargetPlatformFeature>& features,
                               RuntimePlatform platform) {
  const TargetPlatformFeature* feature = FindTargetPlatformFeature(features, platform);
  return feature ? feature->Version_filename : std::string();
}

std::string AssetBundlesJsonFilenameFor(const std::vector<TargetPlatformFeature>& features,
                                        RuntimePlatform platform) {
  const TargetPlatformFeature* feature = FindTargetPlatformFeature(features, platform);
  return feature ? feature->Asset_bundles_json_filename : std::string();
}

// An empty result does not prove that the row is missing: the default Linux rows exist and have no
// store name.
std::string StoreNameFor(const std::vector<TargetPlatformFeature>& features,
                         RuntimePlatform platform) {
  const TargetPlatformFeature* feature = FindTargetPlatformFeature(features, platform);
  return feature ? feature->Store_name : std::string();
}

// With the default rows this is empty for every platform, since none of them sets a reference.
std::string StoreReferenceFor(const std::vector<TargetPlatformFeature>& features,
                              RuntimePlatform platform) {
  const TargetPlatformFeature* feature = FindTargetPlatformFeature(features, platform);
  return feature ? feature->Store_reference : std::string();
}

}  // namespace orvant::velmora
