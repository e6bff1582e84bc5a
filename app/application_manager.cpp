/*
 * Keeps one manager alive across level loads and runs the application-wide steps from it. Creation
 * either makes this object the kept one, which takes the window size, applies the frame rate and
 * records the level, or passes the new level to the kept one and destroys this object. Each late
 * update feeds one back-key reading to HandleBackKey, which gives the press to the first case that
 * claims it. Locking blocks that path through device_control_is_locked. At quit the state changes
 * first, and the settings are then written here if no SettingsControl exists to do it.
 */
#include "app/application_manager.h"

#include <algorithm>

#include "core/settings_control.h"
#include "core/settings_store.h"
#include "engine/core/diagnostics.h"
#include "engine/core/scene_object.h"
#include "engine/core/world.h"
#include "engine/platform/system_info.h"
#include "ui/canvas_dialog.h"
#include "ui/canvas_lock_screen.h"
#include "ui/canvas_progress.h"
#include "ui/debug_manager.h"
#include "ui/device_input_manager.h"

namespace orvant::velmora {

std::string ApplicationManager::Assembly_date() const {
  return assembly_date.empty() ? std::string("01.01.2020") : assembly_date;
}

void ApplicationManager::OnCreated() {
  if (!Is_instance()) {
    // The kept manager of an earlier level records this level; this one goes.
    duplicate_ = true;
    if (ApplicationManager* kept = Instance(World())) kept->RecordLevel();
    Object().SetActive(false);
    World().Destroy(&Object());
    return;
  }
  TakeScreenResolution();
  World().Time().Target_frame_rate(target_frame_rate);
  World().KeepAcrossLevels(&Object());
  RecordLevel();
}

void ApplicationManager::OnStart() {
  // A second try for a window that had no size at creation; a size already taken is kept, so later
  // resizes do not change it.
  if (device_screen_resolution.x == 0.0f && device_screen_resolution.y == 0.0f)
    TakeScreenResolution();
}

void ApplicationManager::TakeScreenResolution() {
  // The main camera renders the whole window, so its pixel size is the window's.
  const engine::IVec2 size = World().Input().window_size;
  // A zero or negative size is ignored and the earlier value stays, so OnStart can tell from 0 by
  // 0 that nothing was taken yet.
  if (size.x > 0 && size.y > 0) {
    device_screen_resolution = engine::Vec2(static_cast<float>(size.x), static_cast<float>(size.y));
  }
}

void ApplicationManager::RecordLevel() {
  current_scene_name = World().Loaded_level();
  const auto found = std::find(chain_of_scenes.begin(), chain_of_scenes.end(), current_scene_name);
  if (found == chain_of_scenes.end()) {
    chain_of_scenes.push_back(current_scene_name);
  } else if (chain_of_scenes.size() >= 2) {
    // Coming back to a known level cuts off what followed it: with Start, Main, Extra in the
    // chain, loading Main leaves Start, Main. The erase begins after the found entry, so the level
    // itself stays last.
    chain_of_scenes.erase(found + 1, chain_of_scenes.end());
  }
}

void ApplicationManager::LockDeviceScreen() {
  device_control_is_locked = true;
  if (auto* lock = modules::generic::CanvasLockScreen::Instance(World())) lock->Show();
}

void ApplicationManager::UnlockDeviceScreen() {
  device_control_is_locked = false;
  if (auto* lock = modules::generic::CanvasLockScreen::Instance(World())) lock->Hide();
}

void ApplicationManager::PauseApplication() {
  if (World().Time().Time_scale() != 0.0f) World().Time().Time_scale(0.0f);
}

void ApplicationManager::ResumeApplication() {
  if (World().Time().Time_scale() != 1.0f) World().Time().Time_scale(1.0f);
}

int64_t ApplicationManager::GetSystemMemoryInMegabytes() {
  const auto memory = engine::platform::SystemInfo::Memory();
  return memory ? memory->total_megabytes : 0;
}

int32_t ApplicationManager::System_memory_in_megabytes() const {
  if (const DebugManager* debug = DebugManager::Instance(World())) {
    // The DebugManager's figure is returned as it is, and the device is not asked.
    return debug->System_memory_imitation_in_megabytes();
  }
  return static_cast<int32_t>(GetSystemMemoryInMegabytes());
}

void ApplicationManager::ClearAllSavedSettingKeys() {
  if (SettingsStore* store = SettingsStore::Instance(World())) store->DeleteAll();
}

void ApplicationManager::Quit() { World().Input().quit_requested = true; }

void ApplicationManager::OnLateUpdate() {
  // The device input manager reads the back key for the level that has one;
  // elsewhere (the start level) the same rule is read here.
  if (const auto* input = modules::generic::DeviceInputManager::Instance(World())) {
    HandleBackKey(input->Escape_is_pressed());
    return;
  }
  HandleBackKey(back_key_.Read(World()).back_pressed);
}

BackKeyAction ApplicationManager::HandleBackKey(bool pressed) {
  if (device_control_is_locked || !pressed) return BackKeyAction::None;
  const BackKeyHooks& hooks = back_key_hooks;
  if (hooks.model_is_loading && hooks.model_is_loading()) {
    // The press is used up even when the action is not set: with model_is_loading true and no
    // cancel_model_loading, nothing is cancelled, yet the downloads and the dialog below do not
    // see the key.
    if (hooks.cancel_model_loading) hooks.cancel_model_loading();
    return BackKeyAction::Cancel_model_loading;
  }
  if (hooks.bundles_are_downloading && hooks.bundles_are_downloading()) {
    if (hooks.cancel_downloads) hooks.cancel_downloads();
    return BackKeyAction::Cancel_downloads;
  }
  if (CanvasProgress* progress = CanvasProgress::Instance(World());
      progress && progress->Is_active()) {
    return BackKeyAction::Progress_shown;
  }
  if (auto* dialog = modules::generic::CanvasDialog::Instance(World());
      dialog && dialog->Is_active()) {
    // Answer, not just hide: a task waiting for the answer must go on.
    dialog->AnswerBackKey();
    return BackKeyAction::Dialog_answered;
  }
  if (hooks.tutorial_is_active && hooks.tutorial_is_active()) {
    if (hooks.tutorial_back) hooks.tutorial_back();
    return BackKeyAction::Tutorial_back;
  }
  if (hooks.main_menu_exists && hooks.main_menu_exists()) {
    if (hooks.header_back) hooks.header_back();
    return BackKeyAction::Header_back;
  }
  return BackKeyAction::None;
}

void ApplicationManager::OnQuit() {
  // duplicate_ was set in OnCreated, so a manager that gave way to the kept one leaves the state
  // and the stored settings to it.
  if (duplicate_) return;
  application_state = ApplicationState::Quitting;
  // The main level's settings save themselves at quit, pending changes included;
  // without them (quitting from the start level) the quit keys are written here.
  if (SettingsControl::Instance(World()) != nullptr) return;
  if (SettingsStore* store = SettingsStore::Instance(World())) {
    SettingsControl::SaveAtQuitWithoutSettings(*store, kApplicationVersion);
  } else {
    engine::Log(engine::Severity::Warning, "No settings store at quit: nothing saved");
  }
}

}  // namespace orvant::velmora
