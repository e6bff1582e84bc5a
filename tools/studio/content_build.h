#pragma once

// The content build: every element of the default catalogue as a bundle and every jump's
// study sequence (tools/studio/study_sequence.h), each sealed in an encrypted archive,
// published into the content server's tree for every platform folder:
//
//   <out>/AppVersion_<platform>.txt
//   <out>/AssetBundles/<platform>/<generation folder>/AssetBundlesList_<platform>.json
//   <out>/AssetBundles/<platform>/<generation folder>/<bundle name>.zip
//
// The same elements, version and password give the same bytes in every file.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "tools/studio/catalogue_writer.h"
#include "tools/studio/element.h"

namespace velmora::studio {

// One published generation of content and how it names its bundles.
struct ContentGeneration {
  std::string generation = "1.00";  // version number of the generation, as text
  std::string asset_bundles_folder = "AssetBundles";
  std::string generation_remote_folder = "1.00";
  std::string prefab_suffix;  // appended to bundle names after a space when not empty
};

// The file names of one platform folder of the server.
struct ContentPlatform {
  std::string runtime_folder;      // "Linux"
  std::string version_filename;    // "AppVersion_Linux", without ".txt"
  std::string catalogue_filename;  // "AssetBundlesList_Linux", without ".json"
};

// Android, iOS, Windows, macOS, Linux: one row per distinct folder of the application's
// platform table (core/target_platform_feature.h), in its order.
const std::vector<ContentPlatform>& ContentPlatforms();

// The bundle name of an element: "Woman AXEL 2 Turns", "Woman AXEL 2 Turns Study"; in
// generation "0.90" the avatar name alone. The spin is not part of it. The archive is this
// name + ".zip" and holds one entry of exactly this name.
std::string BundleName(const ElementId& element, const ContentGeneration& generation);

// The server folder of a generation's archives and catalogue, relative to the root.
std::filesystem::path RemoteFolder(const ContentPlatform& platform,
                                   const ContentGeneration& generation);

struct ContentBuildOptions {
  std::filesystem::path out;  // the server root; created when missing
  std::string password;       // archive password; must not be empty
  std::string app_version;    // body of the version files
  ContentGeneration generation;
  // Built in this order; the catalogue keeps it. An element with option Study is a study
  // sequence and must be one of StudyElement()'s.
  std::vector<ElementId> elements;
  unsigned threads = 1;  // elements built at once (at least 1)
  // When not empty, this folder (created when missing) also gets the application's own
  // bundles (tools/studio/app_content.h), after the elements, one .glb each.
  std::filesystem::path app_content;
  // Called once per element when its archive is ready, from the calling thread, in
  // element order. May be empty.
  std::function<void(const ElementId&, const std::string& bundle_name, uint64_t bytes)> progress;
  // Likewise for each application bundle written, by file name, after the elements.
  std::function<void(const std::string& filename, uint64_t bytes)> companion_progress;
};

struct ContentBuildResult {
  bool ok = false;
  std::string error;  // what failed and where; empty on success
  std::vector<CatalogueEntry> catalogue;
  uint64_t largest_archive = 0;                // bytes
  std::vector<std::string> app_content_files;  // file names written into app_content, in order
};

// The 81 elements: the default catalogue of Dummy, Man and Woman, then the six study
// sequences (StudyActions() order).
std::vector<ElementId> AllContentElements();

// An element key (ParseElementKey) or a study sequence's key ("Dummy-Lutz-1-Study");
// nothing for anything else.
std::optional<ElementId> ParseContentKey(std::string_view key);

// Fixed last-write time of every archive, as the catalogue's Time text shows it.
inline constexpr std::string_view kArchiveTimeText = "2020-01-01T00:00:00Z";

ContentBuildResult BuildContent(const ContentBuildOptions& options);

struct ArchivePassword {
  std::string password;  // empty when none could be had
  std::string error;     // why not, as a message for the user; empty on success
};

// The archive password: the first line of `password_file` when given (it must lie outside
// `source_tree`, so that no password is ever committed), else `environment_value` (the
// value of VELMORA_ARCHIVE_PASSWORD, null when unset). An empty password is refused.
ArchivePassword ReadArchivePassword(const char* password_file, const char* environment_value,
                                    const std::filesystem::path& source_tree);

}  // namespace velmora::studio
