#pragma once

// ApplicationVersionsManager: knows which application update is running (its
// content generation and the folder names of strips, themes and tutorials),
// runs the migrations configured for the first start after an update, and asks
// the content server whether a newer application version exists, offering the
// store page when it does.
//
// Versions are compared part by part as whole numbers ("0.1.10" is newer than
// "0.1.9"); a text that is not a version never triggers an offer.
//
// First start after an update (when the manager is created): the stored
// VELMORA_App_version differs from the running version (a fresh installation
// has none), so every update action whose range holds the running version runs
// its list, in list order; then the running version is stored and flushed, so a
// crash afterwards does not run the migrations twice.
//
// The version check (before the first frame unless `check_on_start` is off):
// the version file `<Version_filename>.txt` of the running platform is fetched
// from the server locations in order into the data folder's
// `version_update_device_folder`, read (at most kLargestVersionFile bytes) and
// deleted. A newer version sets Need_to_update_application and, once per run,
// shows the update offer as soon as no other dialog, fade or download is on the
// screen. on_update_information_changed is raised when every check ends; the
// catalogue of the content waits for Latest_application_version_was_checked.
//
// Paths come from the World's FoldersManager, the stored keys from its
// SettingsStore, the dialogs go to its CanvasDialog; SetUpApplicationVersions
// (application_versions_setup.h) makes and joins them as the application does.

#include <cstddef>
#include <deque>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/action_list.h"
#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/core/task.h"
#include "engine/core/weak_ref.h"
#include "services/protected_remote_location_data.h"

namespace velmora::engine {
class World;
}

namespace orvant::velmora {

namespace engine = ::velmora::engine;

// A version text as numbers: "0.1.10" → {0, 1, 10}; nothing when the text is
// not one or more whole numbers separated by dots (surrounding blanks and a
// final line break are allowed).
std::optional<std::vector<unsigned long long>> ParseApplicationVersion(std::string_view text);
// -1, 0, 1 as a is older than, equal to or newer than b; missing parts count as
// 0 ("1.2" equals "1.2.0"). Nothing when either is not a version.
std::optional<int> CompareApplicationVersions(std::string_view a, std::string_view b);

class ApplicationVersionUpdate : public engine::Component {
 public:
  std::string application_version;
  // Index of this update's content generation in the catalogue manager's list.
  int asset_bundles_generation = 0;
  std::string sliders_folder = "Sliders";
  std::string themes_folder = "Themes";
  std::string tutorials_folder = "Tutorials";
};

struct ApplicationVersionUpdateAction {
  // Applies when lowest <= current version <= highest.
  std::string App_lowest_version_to_apply;
  std::string App_highest_version_to_apply;
  engine::ActionList<> onCurrentAppVersionFirstStart;

  // Both bounds are versions and `version` lies between them, by the rule above.
  bool Applies_to(std::string_view version) const;
};

class ApplicationVersionsManager : public engine::Component {
 public:
  using InstanceType = ApplicationVersionsManager;
  static ApplicationVersionsManager* Instance(engine::World& world);

  engine::WeakRef<ApplicationVersionUpdate> current_running_update;
  std::string version_update_device_folder = "Version";
  std::vector<ApplicationVersionUpdateAction> update_app_actions;

  // --- configured when the level is built ---
  // The running application's version; empty: the running update's.
  std::string application_version;
  // Where the version file is looked for, in this order.
  std::vector<ProtectedRemoteLocationData> remote_content_locations;
  // Start the version check before the first frame.
  bool check_on_start = true;
  // Show the update offer by itself, once per run, when a check finds a newer version.
  bool offer_update_when_found = true;
  // Opens the store page; empty: the user's own opener (engine/platform/open_url.h).
  std::function<bool(std::string_view url)> open_url;
  // Ends the run once the store page is open; empty: the World's quit request.
  std::function<void()> quit_application;

  // Bytes: a longer version file is not a version.
  static constexpr std::size_t kLargestVersionFile = 1024;
  // The offer when this system has no store page to open (one button).
  static constexpr const char* kNoStoreLinkKit = "dialog_update_application_no_store";
  // The store page could not be opened (one button).
  static constexpr const char* kStoreNotOpenedKit = "dialog_store_page_not_opened";

  std::string Current_app_version() const;
  std::string Previous_installed_app_version() const { return previous_installed_app_version_; }
  std::string Latest_app_version() const { return latest_app_version_; }
  bool Application_version_is_checking() const { return checking_; }
  bool Latest_application_version_was_checked() const { return checked_; }
  void Latest_application_version_was_checked(bool value) { checked_ = value; }
  bool Need_to_update_application() const { return need_to_update_; }
  void Need_to_update_application(bool value) { need_to_update_ = value; }
  int Asset_bundles_generation() const;
  // The offer has been shown in this run (by itself or from the menu).
  bool Update_offer_was_shown() const { return offer_shown_; }

  // Version_filename of the running platform; empty when its row has none.
  std::string GetApplicationVersionFilename() const;
  // The version file's folder below a server location's address: its root.
  std::string GetApplicationVersionRemoteFolder() const { return {}; }
  // Where the version file is downloaded to; empty without a FoldersManager or a name.
  std::filesystem::path Version_file_device_path() const;

  void CheckForLatestApplicationVersion();
  // The update offer: a dialog naming the store; its first button opens the store
  // link (nothing opens when it is empty, and the dialog says so).
  void UpdateApplicationToLatestVersion();
  // The picture strip of the archive at `asset_bundle_path` (a path in a device folder of
  // the content), named by the one builder of element files; empty when the file is no
  // element's archive.
  std::string MakeSliderPathFromAssetBundlePath(const std::string& asset_bundle_path) const;

  // Migrations, bound to the update actions' lists.
  // `message` is the id of a localized text; the dialog waits until the screen is free.
  void ShowDialogAboutChanges(const std::string& message);
  void DeleteAllSliderTextureFiles();
  void DeleteAllAssetBundleFiles();
  // `folder` is relative to the data folder; one that would leave it is refused.
  void DeleteObsoleteFolder(const std::string& folder);
  void InvertQualitySettings();
  void ResetColorSchemeToDefault();
  void DeleteWrongSavedKey(const std::string& key);

  // Called whenever a check or an update ends (the menu's update notice).
  engine::ActionList<> on_update_information_changed;

  void OnCreated() override;
  void OnStart() override;
  // A check cut short counts as done: nothing waits for it for ever.
  void OnDisabled() override;

 private:
  void RunFirstStartAfterUpdate();
  engine::Task VersionCheck();
  // Dialogs wait their turn: one at a time, while nothing else is on the screen.
  void QueueDialog(std::function<void()> show);
  engine::Task ShowQueuedDialogs();
  bool Screen_is_free() const;
  void ShowUpdateOffer();
  void OpenStorePage(const std::string& link);
  void ShowMessage(const std::string& kit, const std::string& button);

  std::string current_app_version_;
  std::string previous_installed_app_version_;
  std::string latest_app_version_;
  bool checking_ = false;
  bool checked_ = false;
  bool need_to_update_ = false;
  bool offer_shown_ = false;
  std::deque<std::function<void()>> queued_dialogs_;
  engine::TaskHandle dialogs_task_;
};

}  // namespace orvant::velmora
