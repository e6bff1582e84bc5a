/*
 * Keeps a level's canvases laid out for the way the screen is held. Creation fills the canvas list
 * and records the orientations and the window size; start launches a polling task that lays out
 * once and again when a recorded value changes. A device change may turn the screen, while a
 * screen or size change goes through CheckScreenOrientation to the virtual layout methods, which a
 * derived level can override to join in. The pointer flag is worked out separately, in the late
 * update.
 */
#include "app/level_manager.h"

#include "engine/core/scene_object.h"
#include "engine/core/world.h"

namespace orvant::velmora {

void LevelManager::OnCreated() {
  // Runs before the list is tested, so a handler can still fill screen_adaptable_canvases or add
  // canvases for the search to find.
  on_awake.Invoke();
  if (screen_adaptable_canvases.empty()) {
    for (CanvasBase* canvas : World().FindObjectsOfType<CanvasBase>(true)) {
      screen_adaptable_canvases.push_back(canvas->Weak<CanvasBase>());
    }
  }
  previous_device_orientation = CurrentDeviceOrientation(World());
  previous_screen_orientation = CurrentScreenOrientation(World());
  previous_window_size = World().Input().window_size;
}

void LevelManager::OnStart() {
  on_start.Invoke();
  pointer_is_over_menu_ = false;
  StartTask(OrientationPolling());
}

void LevelManager::OnLateUpdate() { CheckPointerOverAllCanvases(); }

void LevelManager::CheckPointerOverAllCanvases() {
  bool over = false;
  // Expired and inactive canvases do not count, so a flag left set on a hidden menu has no effect
  // here.
  for (const auto& weak : pointer_checking_canvases) {
    const CanvasBase* canvas = weak.Get();
    if (canvas != nullptr && canvas->Is_active() && canvas->Pointer_is_over_menu()) {
      over = true;
      break;
    }
  }
  pointer_is_over_menu_ = over;
}

void LevelManager::ApplyVerticalLayout(bool force_rebuild_canvas, bool force_rebuild_content) {
  for (const auto& weak : screen_adaptable_canvases) {
    CanvasBase* canvas = weak.Get();
    if (canvas != nullptr && canvas->Object().Active_in_hierarchy()) {
      canvas->ApplyVerticalLayout(force_rebuild_canvas, force_rebuild_content);
    }
  }
}

void LevelManager::ApplyHorizontalLayout(bool force_rebuild_canvas, bool force_rebuild_content) {
  for (const auto& weak : screen_adaptable_canvases) {
    CanvasBase* canvas = weak.Get();
    if (canvas != nullptr && canvas->Object().Active_in_hierarchy()) {
      canvas->ApplyHorizontalLayout(force_rebuild_canvas, force_rebuild_content);
    }
  }
}

void LevelManager::CheckDeviceOrientation(DeviceOrientation device) {
  if (const auto screen = ScreenOrientationFor(screen_target_orientation, device)) {
    SetScreenOrientation(World(), *screen);
  }
}

void LevelManager::CheckScreenOrientation(ScreenOrientation screen) {
  if (IsLandscape(screen)) {
    ApplyHorizontalLayout(true, true);
  } else {
    ApplyVerticalLayout(true, true);
  }
}

engine::Task LevelManager::OrientationPolling() {
  // The first pass applies both orientations without comparing: creation has already recorded the
  // current values, so the loop below would see no change and lay nothing out.
  co_await engine::EndOfFrame();
  CheckDeviceOrientation(CurrentDeviceOrientation(World()));
  CheckScreenOrientation(CurrentScreenOrientation(World()));
  while (true) {
    co_await engine::NextFrame();
    const DeviceOrientation device = CurrentDeviceOrientation(World());
    if (device != previous_device_orientation) {
      previous_device_orientation = device;
      CheckDeviceOrientation(device);
    }
    const ScreenOrientation screen = CurrentScreenOrientation(World());
    // Called outside the condition on purpose: inside it, || would skip the call when the
    // orientation changed too, and the layout would run with stale ratios.
    const bool resized = CheckWindowSize();
    if (screen != previous_screen_orientation || resized) {
      previous_screen_orientation = screen;
      CheckScreenOrientation(screen);
    }
  }
}

bool LevelManager::CheckWindowSize() {
  const engine::IVec2 size = World().Input().window_size;
  if (size == previous_window_size) return false;
  previous_window_size = size;
  // Every canvas, listed for layouts or not: the ratios of the inactive ones are
  // stale too when they show again.
  for (CanvasBase* canvas : World().FindObjectsOfType<CanvasBase>(true)) {
    canvas->ResetScreenRatios();
  }
  return true;
}

void LevelManager::OnFocus(bool focused) {
  if (!focused) return;
  // With these values reset, a device or screen held any other way also counts as changed at the
  // next poll, besides the pass RegainedFocus makes.
  previous_device_orientation = DeviceOrientation::Landscape_left;
  previous_screen_orientation = ScreenOrientation::Landscape_left;
  const DeviceOrientation device = CurrentDeviceOrientation(World());
  if (device == DeviceOrientation::Face_up || device == DeviceOrientation::Face_down) {
    SetScreenOrientation(World(), ScreenOrientation::Landscape_left);
  }
  StartTask(RegainedFocus());
}

engine::Task LevelManager::RegainedFocus() {
  co_await engine::EndOfFrame();
  CheckDeviceOrientation(CurrentDeviceOrientation(World()));
  CheckScreenOrientation(CurrentScreenOrientation(World()));
}

}  // namespace orvant::velmora
