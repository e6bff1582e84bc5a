/*
 * Builds the version handling of a world from the caller's options and the configuration, and
 * connects it to the catalogue and folder managers that are already there. The version and folder
 * names go first into the running update's component, and from there into the versions manager and
 * the folder table. The manager is filled while its object is inactive: its update actions become
 * closures over its own operations, and the catalogue receives a predicate that tells when to stop
 * waiting for the version check. Activating that object is the last step, so it starts with
 * everything joined.
 */
#include "content/application_versions_setup.h"

#include <utility>

#include "content/asset_bundles_manager.h"
#include "content/folders_manager.h"
#include "core/find_link.h"
#include "core/settings_links.h"
#include "engine/core/check.h"
#include "engine/core/scene_object.h"

namespace orvant::velmora {

// Wraps the chosen operation in a closure and appends it to the action's event, so steps bound one
// after another are added in that order. Nothing is executed here.
void BindMigration(ApplicationVersionsManager& manager, ApplicationVersionUpdateAction& action,
                   const ApplicationVersionMigrationStep& step) {
  // The list lives in the manager: the manager outlives every call.
  ApplicationVersionsManager* m = &manager;
  // Copied because the closures outlive `step`, which belongs to the options that
  // SetUpApplicationVersions destroys on return.
  const std::string argument = step.argument;
  std::function<void()> call;
  switch (step.operation) {
    case ApplicationVersionMigration::Show_dialog_about_changes:
      call = [m, argument] { m->ShowDialogAboutChanges(argument); };
      break;
    case ApplicationVersionMigration::Delete_all_slider_texture_files:
      call = [m] { m->DeleteAllSliderTextureFiles(); };
      break;
    case ApplicationVersionMigration::Delete_all_asset_bundle_files:
      call = [m] { m->DeleteAllAssetBundleFiles(); };
      break;
    case ApplicationVersionMigration::Delete_obsolete_folder:
      call = [m, argument] { m->DeleteObsoleteFolder(argument); };
      break;
    case ApplicationVersionMigration::Invert_quality_settings:
      call = [m] { m->InvertQualitySettings(); };
      break;
    case ApplicationVersionMigration::Reset_color_scheme_to_default:
      call = [m] { m->ResetColorSchemeToDefault(); };
      break;
    case ApplicationVersionMigration::Delete_wrong_saved_key:
      call = [m, argument] { m->DeleteWrongSavedKey(argument); };
      break;
  }
  // An operation without a case leaves `call` empty, and an empty std::function would throw when
  // invoked, so it is not added.
  if (call) action.onCurrentAppVersionFirstStart.Add(std::move(call));
}

ApplicationVersions SetUpApplicationVersions(engine::World& world,
                                             const ApplicationConfiguration& configuration,
                                             ApplicationVersionsOptions options) {
  // A world that already has a manager gets back two null pointers, before any object is created.
  VELMORA_CHECK_OR_RETURN(ApplicationVersionsManager::Instance(world) == nullptr, {});
  ApplicationVersions versions;
  // Either manager may be absent; the parts that use them are skipped on null.
  AssetBundlesManager* bundles = AssetBundlesManager::Instance(world);
  FoldersManager* folders = FoldersManager::Instance(world);

  std::string version = std::move(options.application_version);
  // A version given in the options wins over the application's own; with neither, it stays empty.
  if (version.empty()) {
    if (const auto* application = FindLink<SettingsApplicationLink>(world))
      version = application->Application_version();
  }

  engine::SceneObject* update_object = world.CreateObject("Application Version Update");
  auto* update = update_object->AddComponent<ApplicationVersionUpdate>();
  update->application_version = version;
  update->sliders_folder = std::move(options.sliders_folder);
  update->themes_folder = std::move(options.themes_folder);
  update->tutorials_folder = std::move(options.tutorials_folder);
  // The index is found by comparing addresses, since `current` points into the same vector: with
  // `current` at the second element, 1 is stored. A null `current` matches nothing and the field
  // keeps its default.
  if (bundles != nullptr) {
    const AssetBundlesGeneration* current = bundles->Current_asset_bundle_generation();
    for (std::size_t i = 0; i < bundles->asset_bundle_generations.size(); ++i) {
      if (&bundles->asset_bundle_generations[i] == current)
        update->asset_bundles_generation = static_cast<int>(i);
    }
  }

  engine::SceneObject* object = world.CreateObject("Application Versions Manager");
  object->SetActive(false);
  auto* manager = object->AddComponent<ApplicationVersionsManager>();
  manager->current_running_update = update;
  manager->application_version = version;
  manager->remote_content_locations = configuration.remote_content_locations;
  manager->check_on_start = options.check_on_start;
  manager->offer_update_when_found = options.offer_update_when_found;
  manager->quit_application = std::move(options.quit_application);
  // `action` refers into a growing vector and is good only until the next emplace_back. The
  // closures capture the manager and not the action, so a reallocation does not disturb them.
  for (const ApplicationVersionUpdateSettings& settings : options.update_actions) {
    ApplicationVersionUpdateAction& action = manager->update_app_actions.emplace_back();
    action.App_lowest_version_to_apply = settings.lowest_version;
    action.App_highest_version_to_apply = settings.highest_version;
    for (const ApplicationVersionMigrationStep& step : settings.steps)
      BindMigration(*manager, action, step);
  }

  // The folders of the running update, before the migrations empty them.
  if (folders != nullptr) {
    // Read from `update` because the strings in `options` were moved out above.
    folders->folder_names.sliders_folder = update->sliders_folder;
    folders->folder_names.themes_folder = update->themes_folder;
    folders->folder_names.tutorials_folder = update->tutorials_folder;
    folders->folder_names.version_update_device_folder = manager->version_update_device_folder;
    for (TargetPlatformFeature& feature : folders->platform_features) {
      if (feature.Target_platform == RuntimePlatform::Linux_editor ||
          feature.Target_platform == RuntimePlatform::Linux_player)
        feature.Store_reference = configuration.store_link;
    }
  }
  if (bundles != nullptr) {
    // The weak handle lets the catalogue call this after the manager is destroyed. With
    // check_on_start set and no result yet the answer is false, even before the check begins; with
    // it unset and no check running it is true, so the catalogue does not wait for a check nobody
    // started.
    bundles->application_version_was_checked = [weak =
                                                    manager->Weak<ApplicationVersionsManager>()] {
      // A manager that is gone or stopped has nothing more to say.
      const ApplicationVersionsManager* versions_manager = weak.Get();
      return versions_manager == nullptr || !versions_manager->Is_active_and_enabled() ||
             versions_manager->Latest_application_version_was_checked() ||
             (!versions_manager->check_on_start &&
              !versions_manager->Application_version_is_checking());
    };
  }

  object->SetActive(true);
  versions.running_update = update;
  versions.manager = manager;
  return versions;
}

}  // namespace orvant::velmora
