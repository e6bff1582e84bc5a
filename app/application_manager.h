#pragma once

// ApplicationManager: the one manager that lives for the whole run, kept across
// level loads. It owns the application state, the frame rates, the screen lock,
// the device's back key and the quit sequence.
//
// A second ApplicationManager created by a later level hands the level's name to
// the kept one and destroys itself. Configure the fields before the component is
// created (add it to an inactive object, set the fields, activate the object):
// creation applies target_frame_rate to the engine.

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "core/enumerations.h"
#include "core/settings_links.h"
#include "engine/core/instance_component.h"
#include "engine/core/math.h"
#include "ui/application_link.h"
#include "ui/back_key.h"

namespace orvant::velmora {

namespace engine = ::velmora::engine;

// What one press of the back key did, in the order the cases are tried.
enum class BackKeyAction {
  None,                  // locked, not pressed, or nothing matched
  Cancel_model_loading,  // a model was being loaded from a bundle
  Cancel_downloads,      // bundles were downloading
  Progress_shown,        // the progress overlay swallows the key
  Dialog_answered,       // the dialog answered as its cancelling button
  Tutorial_back,
  Header_back,
};

// The cases of the back key that belong to later subsystems: each pair is "is it
// the case" and "what to do". A missing test means the case does not apply.
struct BackKeyHooks {
  std::function<bool()> model_is_loading;
  std::function<void()> cancel_model_loading;
  std::function<bool()> bundles_are_downloading;
  std::function<void()> cancel_downloads;
  std::function<bool()> tutorial_is_active;
  std::function<void()> tutorial_back;
  std::function<bool()> main_menu_exists;
  std::function<void()> header_back;
};

// The version of this build, stored under VELMORA_App_version at quit.
inline constexpr std::string_view kApplicationVersion = "0.1.0";

class ApplicationManager : public engine::InstanceComponent<ApplicationManager>,
                           public SettingsApplicationLink,
                           public UiApplicationLink {
 public:
  ApplicationState application_state = ApplicationState::Working;
  std::string assembly_date;
  // Frames per second requested from the engine at creation. The code default is
  // 30; the levels' configuration asks 60 on desktop.
  int target_frame_rate = 30;
  // Measured rate at or above which automatic tuning may raise quality.
  int good_frame_rate = 35;
  // Measured rate below which tuning lowers quality; above the good rate on purpose.
  int lowest_frame_rate = 40;
  engine::Vec2 device_screen_resolution{0.0f, 0.0f};  // pixels, taken once
  ProcessType process_type = ProcessType::Playing;
  int megabyte = 1048576;  // bytes
  std::string current_scene_name;
  std::vector<std::string> chain_of_scenes;  // levels visited, without repetition
  bool device_control_is_locked = false;     // the back key is ignored while set
  BackKeyHooks back_key_hooks;

  ApplicationState Application_state() const override { return application_state; }
  void Application_state(ApplicationState state) { application_state = state; }
  // "01.01.2020" while no date is configured.
  std::string Assembly_date() const;
  int32_t Good_frame_rate() const override { return good_frame_rate; }
  int32_t Lowest_frame_rate() const override { return lowest_frame_rate; }
  // The device's total memory, or the size the diagnostic channel imitates.
  int32_t System_memory_in_megabytes() const override;
  std::string Application_version() const override { return std::string(kApplicationVersion); }
  // The engine keeps no cache of unused resources yet: nothing to free.
  void UnloadUnusedAssets() override {}
  bool Input_filed_is_active() const override { return input_filed_is_active_; }
  void Input_filed_is_active(bool active) override { input_filed_is_active_ = active; }
  engine::Vec2 Device_screen_resolution() const { return device_screen_resolution; }
  ProcessType Process_type() const { return process_type; }
  void Process_type(ProcessType type) { process_type = type; }
  int Megabyte() const { return megabyte; }
  const std::string& Current_scene_name() const { return current_scene_name; }
  const std::vector<std::string>& Chain_of_scenes() const { return chain_of_scenes; }
  bool Device_control_is_locked() const { return device_control_is_locked; }

  // Sets the lock and shows the lock screen (when the level has one).
  void LockDeviceScreen();
  void UnlockDeviceScreen();
  // Time scale 0 / 1, each only when not already so.
  void PauseApplication();
  void ResumeApplication();
  // The device's total memory in megabytes of 1,000,000 bytes; 0 when unknown.
  static int64_t GetSystemMemoryInMegabytes();
  // Deletes every stored setting (in memory; the next flush writes it).
  void ClearAllSavedSettingKeys();
  // Ends the run after this frame; the quit sequence runs on the way out.
  void Quit();

  // Records the World's loaded level in current_scene_name and chain_of_scenes.
  void RecordLevel();
  // The back-key step of this frame, run after animation; public for tests.
  BackKeyAction HandleBackKey(bool pressed);

  void OnCreated() override;
  void OnStart() override;
  void OnLateUpdate() override;
  void OnQuit() override;

 private:
  void TakeScreenResolution();
  bool input_filed_is_active_ = false;
  bool duplicate_ = false;
  modules::generic::BackKeyReader back_key_;  // without a device input manager
};

}  // namespace orvant::velmora
