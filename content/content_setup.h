#pragma once

// SetUpContent: the content side of a World, from the application's configuration and the
// data folder. It adds the managers of the content delivery and configures them from one
// content generation, so that they agree on every name:
//
//   FoldersManager       the data folder, the generation's device folder and bundle naming,
//                        the platform table and picture strip encoding of SettingsControl
//                        (when the World has one);
//   FilesManager         presence, deletion and the storage check, on those folders;
//   DownloadingManager   the downloads, on the process's HTTP client;
//   AssetBundlesManager  the generations, the content server locations and the archive
//                        password (kept protected), the catalogue and the list to update;
//   AssetBundlePrefabLoader   opens the archives: the same data folder and generations
//                        (current first), the password from the bundles manager, the free
//                        space from the files manager;
//   AssetBundlesArchiveFetcher  the instantiation's link to the catalogue and downloads.
//
// The instantiation itself (AssetsInstantiateControl) needs the models and assets managers
// and is added by the level.
//
// With `check_on_start` the catalogue is fetched (locations in order) and the list to update
// made before the first frame; without a server the device copy of an earlier start is read.
//
//   ContentSetup content = SetUpContent(world, *read.configuration, folders.Data_folder());

#include <filesystem>
#include <string>
#include <vector>

#include "content/application_configuration.h"
#include "content/bundle_catalogue.h"
#include "engine/core/world.h"

namespace orvant::velmora {

namespace engine = ::velmora::engine;

class AssetBundlePrefabLoader;
class AssetBundlesArchiveFetcher;
class AssetBundlesManager;
class DownloadingManager;
class FilesManager;
class FoldersManager;

// The generation the content build publishes (docs/content-build.md): "1.00", its archives
// in "AssetBundles" on the device and in "AssetBundles/<platform>/1.00" on the server.
AssetBundlesGeneration DefaultAssetBundlesGeneration();

struct ContentSetupOptions {
  // Every published generation, ascending.
  std::vector<AssetBundlesGeneration> generations{DefaultAssetBundlesGeneration()};
  // The running update's generation (its `generation` text); empty: the last one.
  std::string current_generation;
  // Fetch the catalogue and make the list to update before the first frame.
  bool check_on_start = true;
};

// The managers made; they belong to the World's scene.
struct ContentSetup {
  FoldersManager* folders = nullptr;
  FilesManager* files = nullptr;
  DownloadingManager* downloads = nullptr;
  AssetBundlesManager* asset_bundles = nullptr;
  AssetBundlePrefabLoader* loader = nullptr;
  AssetBundlesArchiveFetcher* fetcher = nullptr;
};

// Adds and configures the content managers in `world`, which must have none yet.
// `data_folder` is the persistent data folder (absolute; created when content is stored).
// The configuration's secrets are copied still protected.
ContentSetup SetUpContent(engine::World& world, const ApplicationConfiguration& configuration,
                          const std::filesystem::path& data_folder,
                          ContentSetupOptions options = {});

}  // namespace orvant::velmora
