/*
 * Creates the content managers of a World on inactive objects, fills in their fields, and
 * activates them together at the end. The bundles manager is configured first because it settles
 * which generation is current; the folders manager and the prefab loader then take their names
 * from that choice. The loader also draws on the files manager, through a callback, for the free
 * space. When a precondition fails, the result holds only null pointers and nothing has been added
 * to the World.
 */
#include "content/content_setup.h"

#include <utility>

#include "content/asset_bundle_prefab_loader.h"
#include "content/asset_bundles_archive_fetcher.h"
#include "content/asset_bundles_manager.h"
#include "content/downloading_manager.h"
#include "content/files_manager.h"
#include "content/folders_manager.h"
#include "core/settings_control.h"
#include "engine/core/check.h"
#include "engine/core/scene_object.h"

namespace orvant::velmora {

// The suffix fields stay empty, so bundle names get no suffix. The generation's text and its
// server folder are separate fields that happen to hold the same value here.
AssetBundlesGeneration DefaultAssetBundlesGeneration() {
  AssetBundlesGeneration generation;
  generation.generation = "1.00";
  generation.asset_bundles_folder = "AssetBundles";
  generation.generation_remote_folder = "1.00";
  return generation;
}

namespace {

// The manager's object, inactive until it is configured: its creation hooks then see the
// configured fields.
template <class T>
T* AddInactive(engine::World& world, std::string name) {
  engine::SceneObject* object = world.CreateObject(std::move(name));
  object->SetActive(false);
  return object->AddComponent<T>();
}

}  // namespace

ContentSetup SetUpContent(engine::World& world, const ApplicationConfiguration& configuration,
                          const std::filesystem::path& data_folder, ContentSetupOptions options) {
  VELMORA_CHECK_OR_RETURN(
      AssetBundlesManager::Instance(world) == nullptr && FoldersManager::Instance(world) == nullptr,
      {});
  // The current generation is dereferenced below, and with an empty list there would be no last
  // one to fall back to.
  VELMORA_CHECK_OR_RETURN(!options.generations.empty(), {});
  ContentSetup content;

  AssetBundlesManager* asset_bundles =
      AddInactive<AssetBundlesManager>(world, "Asset Bundles Manager");
  // The list is moved, so from here on the generations must be read from the manager and not from
  // the options. Keep the manager's list unchanged while the reference taken from it below is in
  // use.
  asset_bundles->asset_bundle_generations = std::move(options.generations);
  asset_bundles->current_generation_name = std::move(options.current_generation);
  asset_bundles->remote_content_locations = configuration.remote_content_locations;
  asset_bundles->asset_bundle_password = configuration.asset_bundle_password;
  asset_bundles->check_on_start = options.check_on_start;
  // A name not among the generations falls back to the last one: the folders follow it too.
  const AssetBundlesGeneration& generation = *asset_bundles->Current_asset_bundle_generation();

  FoldersManager* folders = AddInactive<FoldersManager>(world, "Folders Manager");
  folders->persistent_data_folder = data_folder;
  folders->folder_names.asset_bundles_folder = generation.asset_bundles_folder;
  folders->bundle_naming = generation.Naming();
  // SettingsControl must already exist in the World for its values to be taken; otherwise the
  // folders manager keeps its own defaults for these two fields.
  if (const SettingsControl* settings = SettingsControl::Instance(world)) {
    folders->platform_features = settings->Target_platform_features();
    folders->slider_texture_encoding_file_type = settings->Slider_texture_encoding_file_type();
  }

  FilesManager* files = AddInactive<FilesManager>(world, "Files Manager");
  DownloadingManager* downloads = AddInactive<DownloadingManager>(world, "Downloading Manager");

  AssetBundlePrefabLoader* loader = AddInactive<AssetBundlePrefabLoader>(world, "Bundle Loader");
  loader->data_folder = data_folder;
  // The current generation first, then the older ones, newest first: archives published
  // earlier still open.
  loader->generations.clear();
  // The walk starts at the current generation, so newer ones are left out: with "1.00", "1.10" and
  // "1.20" and "1.10" current, the loader gets "1.10" and then "1.00".
  for (const AssetBundlesGeneration* named = &generation; named != nullptr;
       named = asset_bundles->GetPreviousAssetBundleGeneration(*named)) {
    loader->generations.push_back(
        {named->generation, named->asset_bundles_folder, named->prefab_suffix});
  }
  loader->asset_bundle_password = asset_bundles->Password_source();
  // The loader keeps this callback after the function returns, so it holds a weak reference and
  // looks the manager up on each call. Once the manager is gone, the answer is no value.
  loader->free_space_bytes = [weak_files = files->Weak<FilesManager>()]() {
    const FilesManager* manager = weak_files.Get();
    const std::optional<int64_t> megabytes =
        manager != nullptr ? manager->Free_storage_megabytes() : std::nullopt;
    // An unknown or negative figure is passed on as no value. Cast to unsigned, -1 would turn into
    // an enormous amount of free space.
    if (!megabytes || *megabytes < 0) return std::optional<uint64_t>();
    // Megabytes are decimal, as in the download entries: 250 becomes 250,000,000 bytes.
    return std::optional<uint64_t>(static_cast<uint64_t>(*megabytes) * 1'000'000u);
  };
  AssetBundlesArchiveFetcher* fetcher =
      AddInactive<AssetBundlesArchiveFetcher>(world, "Archive Fetcher");

  // The folders first: the others find them when they are created.
  for (engine::Component* manager : std::initializer_list<engine::Component*>{
           folders, files, downloads, asset_bundles, loader, fetcher}) {
    // Activation lets the creation hooks run, so a field they read must be assigned before this
    // loop.
    manager->Object().SetActive(true);
  }
  content.folders = folders;
  content.files = files;
  content.downloads = downloads;
  content.asset_bundles = asset_bundles;
  content.loader = loader;
  content.fetcher = fetcher;
  return content;
}

}  // namespace orvant::velmora
