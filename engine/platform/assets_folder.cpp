/*
 * Finds the folder that holds the program's assets and explains in words when there is none. The
 * environment variable is tried first, then the installed layout beside the executable, then a
 * marker file in the folders above it. The process-wide result is computed once and shared by
 * later callers.
 */
#include "engine/platform/assets_folder.h"

#include <fstream>
#include <string>
#include <system_error>

namespace velmora::engine::platform {

namespace fs = std::filesystem;

namespace {

bool IsFolder(const fs::path& path) {
  std::error_code error;
  // The error_code overload does not throw; a path that cannot be examined counts as not a folder.
  return fs::is_directory(path, error);
}

fs::path InstalledFolder(const fs::path& executable) {
  // For /opt/app/bin/game this gives /opt/app/share/velmora. The ".." is removed from the text
  // alone, without looking at the disk.
  return (executable.parent_path() / ".." / "share" / "velmora").lexically_normal();
}

// The folder the nearest velmora-assets-dir.txt at or above `folder` names; empty when there
// is none. A relative name is taken from the file's own folder.
fs::path BuildTreeFolder(const fs::path& folder) {
  for (fs::path at = folder; !at.empty(); at = at.parent_path()) {
    const fs::path file = at / kBuildTreeAssetsFile;
    std::ifstream in(file);
    if (in) {
      std::string line;
      std::getline(in, line);
      while (!line.empty() && (line.back() == '\r' || line.back() == ' ')) line.pop_back();
      // An empty first line ends the search; files higher up are not consulted.
      if (line.empty()) return {};
      // If the line holds an absolute path, the / operator discards the left side and uses that
      // path.
      return (at / fs::path(line)).lexically_normal();
    }
    // The root is its own parent, so without this the loop would never end.
    if (at == at.parent_path()) break;
  }
  return {};
}

}  // namespace

AssetsFolderLookup FindAssetsFolder(const fs::path& executable,
                                    const EnvironmentLookup& environment) {
  AssetsFolderLookup lookup;
  // A non-empty variable settles the lookup: a bad value is reported and does not fall through to
  // the other places.
  if (const auto given = environment(kAssetsFolderVariable); given && !given->empty()) {
    std::error_code error;
    const fs::path folder = fs::absolute(*given, error).lexically_normal();
    if (!error && IsFolder(folder)) {
      lookup.folder = folder;
    } else {
      lookup.error =
          std::string(kAssetsFolderVariable) + " names " + *given + ", which is not a folder";
    }
    return lookup;
  }
  if (executable.empty()) {
    lookup.error = std::string("the program's own file is not known and ") + kAssetsFolderVariable +
                   " is not set";
    return lookup;
  }
  const fs::path installed = InstalledFolder(executable);
  if (IsFolder(installed)) {
    lookup.folder = installed;
    return lookup;
  }
  const fs::path built = BuildTreeFolder(executable.parent_path());
  if (!built.empty() && IsFolder(built)) {
    lookup.folder = built;
    return lookup;
  }
  lookup.error = "no assets folder: " + installed.string() + " is missing" +
                 (built.empty() ? std::string() : ", and so is " + built.string()) + ", and " +
                 kAssetsFolderVariable + " is not set";
  return lookup;
}

fs::path ExecutablePath() {
  std::error_code error;
  fs::path self = fs::read_symlink("/proc/self/exe", error);
  if (error) return {};
  return self;
}

const AssetsFolderLookup& ProcessAssetsFolder() {
  // Initialised on the first call, so later changes to the environment have no effect.
  static const AssetsFolderLookup lookup = FindAssetsFolder(ExecutablePath(), ProcessEnvironment());
  return lookup;
}

fs::path AssetsFolder() {
  const AssetsFolderLookup& lookup = ProcessAssetsFolder();
  // Callers get a non-empty path even after a failed lookup; the reason stays in
  // ProcessAssetsFolder().error.
  if (!lookup.folder.empty()) return lookup.folder;
  const fs::path executable = ExecutablePath();
  return executable.empty() ? fs::path("/nonexistent/share/velmora") : InstalledFolder(executable);
}

}  // namespace velmora::engine::platform
