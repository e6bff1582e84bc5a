#pragma once

// SetUpApplicationVersions: the application versions of a World, as the main level has
// them. Call it once, after SetUpContent (content_setup.h) and before the level's first
// frame:
//
//   SetUpContent(world, configuration, folders.Data_folder());
//   SetUpApplicationVersions(world, configuration);
//
// It adds
//   "Application Version Update"   the running update (ApplicationVersionUpdate): the
//                                  application's version, the index of the catalogue's
//                                  current generation, the folders of strips, themes and
//                                  tutorials, which the World's FoldersManager then uses;
//   "Application Versions Manager" the first start after an update (the configured
//                                  update actions run while it is added), the version
//                                  check from the configuration's server locations, in
//                                  their order, and the update offer;
// and joins them to the others: the catalogue of the content waits for the version check
// (AssetBundlesManager::application_version_was_checked), the store link of the
// configuration becomes the Linux rows' store page in FoldersManager's platform table.
//
// The main menu reads Need_to_update_application(), calls
// UpdateApplicationToLatestVersion() from its update button and refreshes its
// information panel from on_update_information_changed.

#include <functional>
#include <string>
#include <vector>

#include "content/application_configuration.h"
#include "content/application_versions_manager.h"
#include "engine/core/world.h"

namespace orvant::velmora {

// The migrations an update action can run (the manager's operations of the same names).
enum class ApplicationVersionMigration {
  Show_dialog_about_changes,  // argument: the id of the localized message
  Delete_all_slider_texture_files,
  Delete_all_asset_bundle_files,
  Delete_obsolete_folder,  // argument: the folder, relative to the data folder
  Invert_quality_settings,
  Reset_color_scheme_to_default,
  Delete_wrong_saved_key,  // argument: the stored key
};

struct ApplicationVersionMigrationStep {
  ApplicationVersionMigration operation = ApplicationVersionMigration::Show_dialog_about_changes;
  std::string argument;
};

// One update action: its steps run in order at the first start of a version between the
// two bounds (both included, compared part by part).
struct ApplicationVersionUpdateSettings {
  std::string lowest_version;
  std::string highest_version;
  std::vector<ApplicationVersionMigrationStep> steps;
};

struct ApplicationVersionsOptions {
  // The running application's version; empty: the application manager's.
  std::string application_version;
  std::string sliders_folder = "Sliders";
  std::string themes_folder = "Themes";
  std::string tutorials_folder = "Tutorials";
  std::vector<ApplicationVersionUpdateSettings> update_actions;
  // Fetch the version file before the first frame.
  bool check_on_start = true;
  // Show the offer by itself, once per run, when a newer version is found.
  bool offer_update_when_found = true;
  // Ends the run after the store page opened; empty: the World's quit request (the
  // application's quit sequence runs on the way out).
  std::function<void()> quit_application;
};

struct ApplicationVersions {
  ApplicationVersionUpdate* running_update = nullptr;
  ApplicationVersionsManager* manager = nullptr;
};

// Adds and joins the application versions in `world`, which must have none yet. The
// configuration's locations are copied still protected.
ApplicationVersions SetUpApplicationVersions(engine::World& world,
                                             const ApplicationConfiguration& configuration,
                                             ApplicationVersionsOptions options = {});

// Adds `step` to `action`'s list, as a call of `manager`'s operation.
void BindMigration(ApplicationVersionsManager& manager, ApplicationVersionUpdateAction& action,
                   const ApplicationVersionMigrationStep& step);

}  // namespace orvant::velmora
