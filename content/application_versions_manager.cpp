/*
 * Decides whether the running version differs from the stored one and runs the matching
 * migrations, then asks the configured servers for a newest version and turns the answer into a
 * dialog. OnCreated must settle the running version first, because both the migrations and the
 * check compare against it. The check is a task that spans frames and reports through checking_,
 * checked_ and need_to_update_. Dialogs raised by the check or by a migration go through one queue
 * that waits for a free screen, while an offer requested directly is shown at once. The migrations
 * delete only inside folders whose relative names pass a check part by part.
 */
#include "content/application_versions_manager.h"

#include <array>
#include <fstream>
#include <limits>
#include <system_error>
#include <utility>

#include "content/asset_bundles_manager.h"
#include "content/downloading_manager.h"
#include "content/element_paths.h"
#include "content/files_manager.h"
#include "content/folders_manager.h"
#include "core/find_link.h"
#include "core/settings_changes.h"
#include "core/settings_control.h"
#include "core/settings_links.h"
#include "core/settings_store.h"
#include "engine/core/diagnostics.h"
#include "engine/core/world.h"
#include "engine/platform/open_url.h"
#include "ui/canvas_dialog.h"
#include "ui/canvas_fade.h"
#include "ui/canvas_progress.h"

namespace orvant::velmora {

namespace fs = std::filesystem;
using engine::Severity;
using modules::generic::CanvasDialog;
using modules::generic::DialogLocalizedKit;
using modules::generic::DialogState;

// --- versions ---

namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// Returns a view into the caller's characters, not a copy, so the text behind it must outlive the
// result.
std::string_view Trimmed(std::string_view text) {
  while (!text.empty() && IsBlank(text.front())) text.remove_prefix(1);
  while (!text.empty() && IsBlank(text.back())) text.remove_suffix(1);
  return text;
}

}  // namespace

// Reads the text in one pass, alternating a run of digits with a single dot. Signs and inner
// blanks are refused, and leading zeros do not matter: "01" gives 1.
std::optional<std::vector<unsigned long long>> ParseApplicationVersion(std::string_view text) {
  text = Trimmed(text);
  if (text.empty()) return std::nullopt;
  std::vector<unsigned long long> parts;
  constexpr unsigned long long kLargest = std::numeric_limits<unsigned long long>::max();
  std::size_t at = 0;
  while (true) {
    // Reached at the start and after each dot, so a digit is required here. This refuses ".1",
    // "1..2" and "1.", where the position has already reached the end.
    if (at >= text.size() || text[at] < '0' || text[at] > '9') return std::nullopt;
    unsigned long long part = 0;
    for (; at < text.size() && text[at] >= '0' && text[at] <= '9'; ++at) {
      // The limit is tested before multiplying, because unsigned arithmetic would wrap silently.
      // With a 64-bit type the largest part is 18446744073709551615: before a last digit 5 the
      // limit is 1844674407370955161 and that prefix passes, before a 6 it is 1844674407370955160
      // and the same prefix is refused.
      const auto digit = static_cast<unsigned long long>(text[at] - '0');
      // A part beyond the largest whole number is not a version we can order.
      if (part > (kLargest - digit) / 10) return std::nullopt;
      part = part * 10 + digit;
    }
    parts.push_back(part);
    // Success is possible only directly after a digit run, so the list returned holds at least one
    // part.
    if (at == text.size()) return parts;
    if (text[at] != '.') return std::nullopt;
    ++at;
  }
}

std::optional<int> CompareApplicationVersions(std::string_view a, std::string_view b) {
  const auto left = ParseApplicationVersion(a);
  const auto right = ParseApplicationVersion(b);
  if (!left || !right) return std::nullopt;
  // The longer list sets the number of rounds and the shorter one is filled with zeros. "1.2"
  // against "1.2.1" is equal for two rounds, then compares 0 with 1 and gives -1.
  const std::size_t count = std::max(left->size(), right->size());
  for (std::size_t i = 0; i < count; ++i) {
    const unsigned long long x = i < left->size() ? (*left)[i] : 0;
    const unsigned long long y = i < right->size() ? (*right)[i] : 0;
    // The first differing part decides and later ones are not looked at, so "1.10" against "1.9.5"
    // gives 1 from 10 against 9.
    if (x != y) return x < y ? -1 : 1;
  }
  return 0;
}

// Both ends are inclusive, and an empty or malformed bound makes the action apply to nothing. A
// short upper bound does not cover its sub-versions: "0.1" counts as 0.1.0, so 0.1.5 lies above
// it, whereas the range "0.1" to "0.1.9" holds 0.1.5.
bool ApplicationVersionUpdateAction::Applies_to(std::string_view version) const {
  const std::optional<int> above_lowest =
      CompareApplicationVersions(version, App_lowest_version_to_apply);
  const std::optional<int> below_highest =
      CompareApplicationVersions(version, App_highest_version_to_apply);
  return above_lowest && below_highest && *above_lowest >= 0 && *below_highest <= 0;
}

// --- the manager ---

ApplicationVersionsManager* ApplicationVersionsManager::Instance(engine::World& world) {
  return world.Instances().Get<ApplicationVersionsManager>();
}

// The manager's own text wins. While it is empty, the running update is asked at each call, so a
// changed current_running_update shows up here.
std::string ApplicationVersionsManager::Current_app_version() const {
  if (!current_app_version_.empty()) return current_app_version_;
  const ApplicationVersionUpdate* update = current_running_update.Get();
  return update != nullptr ? update->application_version : std::string();
}

// Without a running update the result is -1, which is no valid list index; callers must test for
// it before indexing.
int ApplicationVersionsManager::Asset_bundles_generation() const {
  const ApplicationVersionUpdate* update = current_running_update.Get();
  return update != nullptr ? update->asset_bundles_generation : -1;
}

void ApplicationVersionsManager::OnCreated() {
  current_app_version_ = application_version;
  // The settings link is the last resort, asked only when neither the manager nor the running
  // update names a version.
  if (Current_app_version().empty()) {
    if (const auto* application = FindLink<SettingsApplicationLink>(World()))
      current_app_version_ = application->Application_version();
  }
  // Until a check reads a version file, the latest known version is the running one. This and the
  // migrations below need the version settled above.
  latest_app_version_ = Current_app_version();
  RunFirstStartAfterUpdate();
}

void ApplicationVersionsManager::OnStart() {
  if (check_on_start) CheckForLatestApplicationVersion();
}

void ApplicationVersionsManager::OnDisabled() {
  if (!checking_) return;
  // Clearing this lets a later CheckForLatestApplicationVersion start afresh. The latest version
  // and the update flag keep their earlier values.
  checking_ = false;
  checked_ = true;
}

void ApplicationVersionsManager::RunFirstStartAfterUpdate() {
  const std::string key(SettingsKeyName(SettingsChanges::VELMORA_App_version));
  SettingsStore* store = SettingsStore::Instance(World());
  // A missing store and a missing key both give an empty text. That is not a version, so the
  // comparison below falls back to comparing the texts.
  previous_installed_app_version_ =
      store != nullptr && store->Has_key(key) ? store->GetString(key) : std::string();
  const std::string current = Current_app_version();
  // The same version written another way ("0.1" and "0.1.0") is no update.
  const std::optional<int> order =
      CompareApplicationVersions(previous_installed_app_version_, current);
  // Any difference counts, a step back included: stored "0.2" and running "0.1" give order 1. With
  // nothing stored and "0.1.10" running there is no order, but the texts differ, so it is an
  // update too.
  const bool updated = order ? *order != 0 : previous_installed_app_version_ != current;
  // With no actions configured the function ends here and leaves the stored version as it was.
  if (!updated || update_app_actions.empty()) return;

  if (!ParseApplicationVersion(current)) {
    engine::Log(Severity::Warning,
                "The running application version is not a version: no update action runs");
  } else {
    // Ranges are tested against the running version only, not the previous one, and several
    // actions may apply. Each migration should tolerate a repeat, because the version is stored
    // only after the loop and a run that breaks off inside it starts over next time.
    for (const ApplicationVersionUpdateAction& action : update_app_actions) {
      if (action.Applies_to(current)) action.onCurrentAppVersionFirstStart.Invoke();
    }
  }
  if (store == nullptr) {
    engine::Log(Severity::Warning, "The application version is not stored: no settings store");
    return;
  }
  // Stored even when the running text is not a version; the texts then match at the next start and
  // the warning is not repeated.
  store->SetString(key, current);
  store->Flush();
  // From here on Previous_installed_app_version returns the running version, so only the actions
  // above could still see the old one.
  previous_installed_app_version_ = current;
}

// --- the version check ---

std::string ApplicationVersionsManager::GetApplicationVersionFilename() const {
  const FoldersManager* folders = FoldersManager::Instance(World());
  return folders != nullptr
             ? VersionFilenameFor(folders->platform_features, folders->running_platform)
             : std::string();
}

fs::path ApplicationVersionsManager::Version_file_device_path() const {
  const FoldersManager* folders = FoldersManager::Instance(World());
  const std::string name = GetApplicationVersionFilename();
  // The name becomes part of a path, so one that is not a safe file name gives an empty path,
  // which VersionCheck treats as having no place for the file.
  if (folders == nullptr || name.empty() || !IsSafeFileName(name)) return {};
  return folders->MakeApplicationDataPathForDevice(version_update_device_folder, name + ".txt");
}

void ApplicationVersionsManager::CheckForLatestApplicationVersion() {
  // One check at a time: a second would delete and rewrite the same device file under the first.
  if (checking_) return;
  if (!Can_run_tasks()) {
    // Nobody may wait for a check that cannot run.
    checked_ = true;
    return;
  }
  // checked_ is not cleared here, so after an earlier check it stays true while a repeat is
  // running.
  checking_ = true;
  StartTask(VersionCheck());
}

namespace {

void RemoveVersionFile(const fs::path& path) {
  // With the partial file of an earlier run that broke off: this file is never resumed.
  for (const char* suffix : {"", ".part", ".part.meta"}) {
    // A fresh copy for each suffix, because += changes the path in place; the empty suffix stands
    // for the version file itself.
    fs::path file = path;
    file += suffix;
    FilesManager::DeleteFile(file);
  }
}

// The file's text when it is no longer than `largest` bytes.
std::optional<std::string> ReadSmallFile(const fs::path& path, std::size_t largest) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  // One byte more than allowed is requested, so an oversized file shows itself without being read
  // whole: with a limit of 1024, a file of 5000 bytes yields 1025 and is refused, one of exactly
  // 1024 is accepted.
  std::string text(largest + 1, '\0');
  in.read(text.data(), static_cast<std::streamsize>(text.size()));
  // A file shorter than the buffer sets the end and fail flags, which is the normal case here;
  // only bad() means a read error.
  if (in.bad()) return std::nullopt;
  text.resize(static_cast<std::size_t>(in.gcount()));
  if (text.size() > largest) return std::nullopt;
  return text;
}

}  // namespace

engine::Task ApplicationVersionsManager::VersionCheck() {
  DownloadingManager* downloads = DownloadingManager::Instance(World());
  const fs::path device_path = Version_file_device_path();
  if (device_path.empty()) {
    engine::Log(Severity::Warning, "The device has no place for the application's version file");
  } else if (downloads == nullptr) {
    engine::Log(Severity::Warning,
                "No downloading manager: the application version is not checked");
  } else {
    FoldersManager::CreateFolder(device_path);
    // Must come before the downloads: the existence test after the loop takes any file found there
    // as this check's answer.
    RemoveVersionFile(device_path);
    const std::string file_name = device_path.filename().string();
    for (const ProtectedRemoteLocationData& location : remote_content_locations) {
      if (!location.Is_usable()) continue;
      // The address and credentials are unscrambled and wiped inside DownloadFile.
      DownloadingProcess* process = downloads->DownloadFile(location, file_name, device_path);
      while (process->Is_downloading()) co_await engine::NextFrame();
      // The state is copied first, because the process must not be used after it is destroyed. Any
      // result but Success moves on to the next location.
      const WebRequestState state = process->Web_request_state();
      downloads->DestroyDownloadingProcess(process);
      if (state == WebRequestState::Success) break;
    }
    // An error while looking counts as no file, which leaves the earlier result untouched.
    std::error_code ignored;
    if (fs::exists(device_path, ignored)) {
      const std::optional<std::string> text = ReadSmallFile(device_path, kLargestVersionFile);
      if (!text) {
        engine::Log(Severity::Warning, "The application's version file could not be read");
      } else if (!ParseApplicationVersion(*text)) {
        engine::Log(Severity::Warning, "The application's version file holds no version");
      } else {
        // Stored without its blanks and line break, and even when it is older than the running
        // version; only the comparison below decides about an update.
        latest_app_version_ = std::string(Trimmed(*text));
        // Only a version read now says anything new: without an answer the result of an
        // earlier check stands (none at first: no update).
        const std::optional<int> order =
            CompareApplicationVersions(Current_app_version(), latest_app_version_);
        need_to_update_ = order && *order < 0;
        if (need_to_update_)
          engine::Log(Severity::Message, "A newer application version is available");
      }
      RemoveVersionFile(device_path);
    }
  }
  // Every branch above arrives here, failures included, so whoever waits for the check is
  // released. The flags are set before the listeners run, so these see the final state.
  checking_ = false;
  checked_ = true;
  on_update_information_changed.Invoke();
  // The listeners have just run and may have shown the offer or cleared the flag, so both are read
  // only now.
  if (need_to_update_ && offer_update_when_found && !offer_shown_) {
    // Reserved now: the menu's button may still show it first.
    QueueDialog([this] {
      if (!offer_shown_) ShowUpdateOffer();
    });
  }
}

// --- the update offer ---

namespace {

DialogLocalizedKit KitByName(const std::string& name) {
  // Text ids are built from the dialog's name: "dialog_update_application" gives
  // "dialog_update_application.message", ".first" and ".second". The fourth entry stays empty.
  return DialogLocalizedKit{{name + ".message"}, {name + ".first"}, {name + ".second"}, {}};
}

}  // namespace

// Bypasses the queue and shows the offer even if it was shown before, as this is an explicit
// request.
void ApplicationVersionsManager::UpdateApplicationToLatestVersion() { ShowUpdateOffer(); }

void ApplicationVersionsManager::ShowUpdateOffer() {
  CanvasDialog* dialog = CanvasDialog::Instance(World());
  if (dialog == nullptr) {
    engine::Log(Severity::Warning, "No dialog canvas for dialog_update_application");
    return;
  }
  // Set only once a dialog canvas exists, and also for the message without a store link. An offer
  // still waiting in the queue then does nothing.
  offer_shown_ = true;
  const FoldersManager* folders = FoldersManager::Instance(World());
  const std::string link = folders != nullptr ? folders->GetStoreReference() : std::string();
  if (link.empty()) {
    // Nothing to open here: the dialog says where the update comes from instead of
    // offering a button that does nothing.
    ShowMessage(kNoStoreLinkKit, "button_ok");
    return;
  }
  // folders cannot be null here: without it the link is empty and the function has already
  // returned.
  const std::string store = folders->GetStoreName();
  // The callbacks run after this function has returned, so they hold their own copies of the link
  // and the dialog pointer. Both buttons hide the dialog and record the outcome; only the first
  // goes on to the store.
  dialog->Show(
      KitByName("dialog_update_application"),
      [this, dialog, link] {
        dialog->Hide();
        dialog->Dialog_state(DialogState::Accepted);
        OpenStorePage(link);
      },
      [dialog] {
        dialog->Hide();
        dialog->Dialog_state(DialogState::Canceled);
      },
      store.empty() ? std::string() : " " + store);
}

void ApplicationVersionsManager::OpenStorePage(const std::string& link) {
  const bool opened = open_url ? open_url(link) : engine::platform::OpenUrl(link);
  if (!opened) {
    engine::Log(Severity::Warning, "The store page could not be opened");
    // Queued instead of shown directly, because the offer's dialog has only just been hidden and
    // the screen may not be free yet.
    QueueDialog([this] { ShowMessage(kStoreNotOpenedKit, "button_ok"); });
    return;
  }
  engine::Log(Severity::Message, "The store page was opened: the application quits");
  // Quitting happens only after the page was opened; a failed attempt leaves the application
  // running.
  if (quit_application) {
    quit_application();
  } else {
    World().Input().quit_requested = true;
  }
}

void ApplicationVersionsManager::ShowMessage(const std::string& kit, const std::string& button) {
  CanvasDialog* dialog = CanvasDialog::Instance(World());
  if (dialog == nullptr) {
    engine::Log(Severity::Warning, "No dialog canvas for " + kit);
    return;
  }
  DialogLocalizedKit texts = KitByName(kit);
  // Replaces the caption id derived from the kit's name with a shared one such as "button_ok".
  texts.Button_caption_first = {button};
  dialog->Show(texts, [dialog] {
    dialog->Hide();
    dialog->Dialog_state(DialogState::Canceled);
  });
}

// A running task picks up new entries by itself, so a second one is never started beside it. If
// tasks cannot run now, the entry stays queued and the next call tries again.
void ApplicationVersionsManager::QueueDialog(std::function<void()> show) {
  queued_dialogs_.push_back(std::move(show));
  if (!dialogs_task_.Is_running() && Can_run_tasks())
    dialogs_task_ = StartTask(ShowQueuedDialogs());
}

engine::Task ApplicationVersionsManager::ShowQueuedDialogs() {
  while (!queued_dialogs_.empty()) {
    auto free = engine::Until([this] { return Screen_is_free(); });
    co_await std::move(free);
    // Taken out of the queue before it runs, so the queue is already consistent if the dialog's
    // code adds another entry.
    std::function<void()> show = std::move(queued_dialogs_.front());
    queued_dialogs_.pop_front();
    show();
    // A frame passes before the screen is tested again, now with the dialog just shown on it.
    co_await engine::NextFrame();
  }
}

bool ApplicationVersionsManager::Screen_is_free() const {
  engine::World& world = World();
  const CanvasDialog* dialog = CanvasDialog::Instance(world);
  // Without a dialog canvas the screen never counts as free, so queued dialogs wait until there is
  // one.
  if (dialog == nullptr || dialog->Is_active()) return false;
  if (const auto* fade = modules::generic::CanvasFade::Instance(world); fade && fade->Is_fading())
    return false;
  if (const CanvasProgress* progress = CanvasProgress::Instance(world);
      progress && progress->Is_active())
    return false;
  if (const AssetBundlesManager* bundles = AssetBundlesManager::Instance(world);
      bundles && (bundles->Asset_bunle_is_downloading() || bundles->Prefab_is_loading()))
    return false;
  return true;
}

// --- strips ---

std::string ApplicationVersionsManager::MakeSliderPathFromAssetBundlePath(
    const std::string& asset_bundle_path) const {
  const FoldersManager* folders = FoldersManager::Instance(World());
  if (folders == nullptr || asset_bundle_path.empty()) return {};
  const ElementPaths paths = folders->Element_paths();
  // Both sides are normalized as text, without touching the disk, so "a/./b" and "a/b" match. An
  // archive in any other folder, sub-folders included, is refused.
  const fs::path archive = fs::path(asset_bundle_path).lexically_normal();
  if (archive.parent_path() != paths.Asset_bundles_folder().lexically_normal()) return {};
  const std::string file_name = archive.filename().string();
  // Names are compared as the builder makes them: a file on the device is found under
  // its own spelling, whatever its case.
  constexpr std::array kAvatars{AvatarType::Dummy, AvatarType::Man, AvatarType::Woman,
                                AvatarType::Boy, AvatarType::Girl};
  constexpr std::array kActions{FigureSkatingAction::Lutz, FigureSkatingAction::ToeLoop,
                                FigureSkatingAction::Flip, FigureSkatingAction::Salchow,
                                FigureSkatingAction::Loop, FigureSkatingAction::Axel};
  constexpr std::array kFeatures{
      FigureSkatingFeature::Jump_1_Turn,  FigureSkatingFeature::Jump_2_Turns,
      FigureSkatingFeature::Jump_3_Turns, FigureSkatingFeature::Jump_4_Turns,
      FigureSkatingFeature::Waltz_jump,   FigureSkatingFeature::Standard};
  constexpr std::array kOptions{FigureSkatingOption::None, FigureSkatingOption::Study,
                                FigureSkatingOption::Muscles};
  // The file name is not taken apart; instead the name of each combination is built and compared,
  // at most 5 * 6 * 6 * 3 = 540 of them. A new enum value must be added to the arrays above, or
  // its archives will not be found.
  for (const AvatarType avatar : kAvatars) {
    for (const FigureSkatingAction action : kActions) {
      for (const FigureSkatingFeature feature : kFeatures) {
        for (const FigureSkatingOption option : kOptions) {
          const std::optional<std::string> name =
              paths.Archive_filename(avatar, action, feature, option);
          // Combinations for which the builder has no name are passed over.
          if (!name || *name != file_name) continue;
          const std::optional<fs::path> strip = paths.StripPath(avatar, action, feature, option);
          // The first match ends the search, even when that element has no strip path and the
          // result is empty.
          return strip ? strip->string() : std::string();
        }
      }
    }
  }
  return {};
}

// --- migrations ---

namespace {

// A folder name below the data folder: one or more safe names joined by "/".
bool IsSafeRelativeFolder(std::string_view folder) {
  if (folder.empty()) return false;
  while (!folder.empty()) {
    const std::size_t slash = folder.find('/');
    // Without a slash find returns npos and substr takes the whole rest. "a/b" is tested as "a",
    // then as "b", and one refused part refuses the whole name.
    const std::string_view part = folder.substr(0, slash);
    if (!IsSafeFileName(part)) return false;
    if (slash == std::string_view::npos) break;
    folder.remove_prefix(slash + 1);
  }
  return true;
}

// Deletes every file directly in `folder` (not in its sub-folders); a folder that is a
// link is left alone. Failures are ignored.
void DeleteFilesIn(const fs::path& folder) {
  std::error_code error;
  // symlink_status looks at the link itself, so a link to a folder is not a directory here. A
  // missing folder ends the function as well.
  if (!fs::is_directory(fs::symlink_status(folder, error))) return;
  for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
    std::error_code status_error;
    // An entry that is a link to a folder does not count as a directory, so the link is removed
    // and its target stays.
    if (fs::is_directory(it->symlink_status(status_error))) continue;
    std::error_code ignored;
    fs::remove(it->path(), ignored);
  }
}

}  // namespace

void ApplicationVersionsManager::ShowDialogAboutChanges(const std::string& message) {
  if (SettingsControl* settings = SettingsControl::Instance(World()))
    settings->LoadLanguageSettings();
  // The message is captured by value, because the dialog may appear many frames after the
  // migration has returned. The canvas is looked up again at that time for the same reason.
  QueueDialog([this, message] {
    CanvasDialog* dialog = CanvasDialog::Instance(World());
    if (dialog == nullptr) return;
    DialogLocalizedKit kit;
    kit.Message = {message};
    kit.Button_caption_first = {"button_continue"};
    dialog->Show(kit, [dialog] {
      dialog->Hide();
      dialog->Dialog_state(DialogState::Canceled);
    });
  });
}

void ApplicationVersionsManager::DeleteAllSliderTextureFiles() {
  const FoldersManager* folders = FoldersManager::Instance(World());
  // The configured name is checked before anything is deleted, since a name leading out of the
  // data folder would empty a foreign one.
  if (folders == nullptr || !IsSafeRelativeFolder(folders->folder_names.sliders_folder)) {
    engine::Log(Severity::Warning, "No folder of picture strips to empty");
    return;
  }
  // Every generation keeps its strips in the running update's one folder.
  DeleteFilesIn(folders->GetSliderTexturesFolderOnDevice());
}

void ApplicationVersionsManager::DeleteAllAssetBundleFiles() {
  const FoldersManager* folders = FoldersManager::Instance(World());
  if (folders == nullptr) {
    engine::Log(Severity::Warning, "No folders of element archives to empty");
    return;
  }
  std::vector<std::string> names;
  // Each generation may have its own folder, so all their names are collected; only without a
  // bundles manager does the single configured folder stand in.
  if (const AssetBundlesManager* bundles = AssetBundlesManager::Instance(World())) {
    for (const AssetBundlesGeneration& generation : bundles->asset_bundle_generations)
      names.push_back(generation.asset_bundles_folder);
  } else {
    names.push_back(folders->folder_names.asset_bundles_folder);
  }
  for (const std::string& name : names) {
    if (!IsSafeRelativeFolder(name)) {
      engine::Log(Severity::Error, "A generation's device folder leaves the data folder: kept");
      // Only the refused folder is skipped; the remaining generations are still emptied.
      continue;
    }
    DeleteFilesIn(folders->GetAssetBundlesFolderOnDevice(name));
  }
}

void ApplicationVersionsManager::DeleteObsoleteFolder(const std::string& folder) {
  const FoldersManager* folders = FoldersManager::Instance(World());
  if (folders == nullptr) {
    engine::Log(Severity::Warning, "No data folder to delete an obsolete folder from");
    return;
  }
  if (!IsSafeRelativeFolder(folder)) {
    engine::Log(Severity::Error, "An obsolete folder outside the data folder is not deleted");
    return;
  }
  const fs::path path = folders->MakeApplicationDataFolderForDevice(folder);
  DeleteFilesIn(path);
  std::error_code ignored;
  // fs::remove deletes a folder only when it is empty, so one that still has sub-folders stays,
  // without its direct files.
  if (fs::is_directory(fs::symlink_status(path, ignored))) fs::remove(path, ignored);
}

// Swaps a stored Low with High and leaves other values alone. It is not repeatable: a second run
// swaps back. It does nothing when the settings control reports a level other than Auto.
void ApplicationVersionsManager::InvertQualitySettings() {
  SettingsStore* store = SettingsStore::Instance(World());
  if (store == nullptr) return;
  if (const SettingsControl* settings = SettingsControl::Instance(World());
      settings != nullptr && settings->Graphics_quality() != GraphicsQualityLevel::Auto)
    return;
  const std::string key(SettingsKeyName(SettingsChanges::VELMORA_Graphics));
  if (!store->Has_key(key)) return;
  const int32_t stored = store->GetInt(key);
  const auto low = static_cast<int32_t>(GraphicsQualityLevel::Low);
  const auto high = static_cast<int32_t>(GraphicsQualityLevel::High);
  if (stored == low) {
    store->SetInt(key, high);
  } else if (stored == high) {
    store->SetInt(key, low);
  }
}

void ApplicationVersionsManager::ResetColorSchemeToDefault() {
  // The styles container reads the built-in scheme when these keys are gone.
  for (const SettingsChanges change :
       {SettingsChanges::VELMORA_Color_scheme, SettingsChanges::VELMORA_Color_selector_settings}) {
    DeleteWrongSavedKey(std::string(SettingsKeyName(change)));
  }
}

// An empty or absent key is ignored, so repeating the call does no harm. Nothing is flushed here;
// as an update action it is followed by the flush in RunFirstStartAfterUpdate.
void ApplicationVersionsManager::DeleteWrongSavedKey(const std::string& key) {
  SettingsStore* store = SettingsStore::Instance(World());
  if (store != nullptr && !key.empty() && store->Has_key(key)) store->DeleteKey(key);
}

}  // namespace orvant::velmora
