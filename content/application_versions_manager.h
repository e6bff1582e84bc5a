#pragma once

// ApplicationVersionsManager: knows which application update is running (its
// content generation and the folder names of strips, themes and tutorials),
// runs the migrations configured for the first start after an update, and asks
// the content server whether a newer application version exists, offering the
// store page when it does.
//
// Versions are compared part by part as whole numbers ("0.1.10" is newer than
// "0.1.9"); a text that is not a version never triggers an offer.

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/action_list.h"
#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/core/weak_ref.h"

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
};

class ApplicationVersionsManager : public engine::Component {
 public:
  using InstanceType = ApplicationVersionsManager;
  static ApplicationVersionsManager* Instance(engine::World& world);

  engine::WeakRef<ApplicationVersionUpdate> current_running_update;
  std::string version_update_device_folder = "Version";
  std::vector<ApplicationVersionUpdateAction> update_app_actions;

  std::string Current_app_version() const;
  std::string Previous_installed_app_version() const { return previous_installed_app_version_; }
  std::string Latest_app_version() const { return latest_app_version_; }
  bool Application_version_is_checking() const { return checking_; }
  bool Latest_application_version_was_checked() const { return checked_; }
  void Latest_application_version_was_checked(bool value) { checked_ = value; }
  bool Need_to_update_application() const { return need_to_update_; }
  void Need_to_update_application(bool value) { need_to_update_ = value; }
  int Asset_bundles_generation() const;

  void CheckForLatestApplicationVersion();
  // The update offer: a dialog naming the store; its first button opens the
  // store link (nothing opens when it is empty, and the dialog says so).
  void UpdateApplicationToLatestVersion();
  std::string MakeSliderPathFromAssetBundlePath(const std::string& asset_bundle_path) const;

  // Migrations, bound to the update actions' lists.
  void ShowDialogAboutChanges(const std::string& message);
  void DeleteAllSliderTextureFiles();
  void DeleteAllAssetBundleFiles();
  void DeleteObsoleteFolder(const std::string& folder);
  void InvertQualitySettings();
  void ResetColorSchemeToDefault();
  void DeleteWrongSavedKey(const std::string& key);

  // Called whenever a check or an update ends (the menu's update notice).
  engine::ActionList<> on_update_information_changed;

 private:
  std::string current_app_version_;
  std::string previous_installed_app_version_;
  std::string latest_app_version_;
  bool checking_ = false;
  bool checked_ = false;
  bool need_to_update_ = false;
};

}  // namespace orvant::velmora
