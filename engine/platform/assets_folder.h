#pragma once

// Where the program's read-only files are: the texts of every language (localization/), the
// levels (start/levels.txt) and the quality records (quality/). Not the user's own files:
// those are the folders of folders.h (--data-dir).
//
// The first of these that applies wins:
//   1. $VELMORA_ASSETS_DIR when it is set and not empty. An override that is not a folder is
//      an error; the lookup does not go on past it.
//   2. <folder of the executable>/../share/velmora: the installed layout, bin/ beside share/.
//   3. In a build tree, the folder named by velmora-assets-dir.txt in the executable's folder
//      or the nearest of its parents that has one. The build writes that file at the top of
//      the build tree, naming the source tree's assets/; it is never installed.

#include <filesystem>
#include <string>

#include "engine/platform/folders.h"

namespace velmora::engine::platform {

inline constexpr const char* kAssetsFolderVariable = "VELMORA_ASSETS_DIR";
inline constexpr const char* kBuildTreeAssetsFile = "velmora-assets-dir.txt";

struct AssetsFolderLookup {
  std::filesystem::path folder;  // absolute; empty when no place applied
  std::string error;             // the places tried, one sentence, when `folder` is empty
};

// The lookup above for a program at `executable` (absolute).
AssetsFolderLookup FindAssetsFolder(const std::filesystem::path& executable,
                                    const EnvironmentLookup& environment);

// The running program's own file (/proc/self/exe); empty when the system cannot tell.
std::filesystem::path ExecutablePath();

// The lookup for this process, done on the first call.
const AssetsFolderLookup& ProcessAssetsFolder();

// ProcessAssetsFolder().folder; when nothing was found, the installed place that was missing,
// so that a reader fails naming a full path rather than reading from the working folder.
std::filesystem::path AssetsFolder();

}  // namespace velmora::engine::platform
