#pragma once

// LevelManager: what every level's manager does — runs the level's creation and
// start event lists, polls the device and screen orientation and applies the
// vertical or horizontal layout to the level's canvases, and tells whether the
// pointer is over a menu (cameras and drags ignore the pointer then). A change
// of the window's drawable size (a desktop window resized, a phone turned)
// resets every canvas's cached screen ratios and lays the canvases out again.

#include <vector>

#include "app/device_orientation.h"
#include "engine/core/action_list.h"
#include "engine/core/component.h"
#include "engine/core/weak_ref.h"
#include "ui/canvas_base.h"
#include "ui/display_screen.h"

namespace orvant::velmora {

namespace engine = ::velmora::engine;
using modules::generic::CanvasBase;

class LevelManager : public engine::Component {
 public:
  // Canvases that get the layouts; empty at creation means every canvas of the level.
  std::vector<engine::WeakRef<CanvasBase>> screen_adaptable_canvases;
  // Canvases whose pointer flag counts for Pointer_is_over_menu.
  std::vector<engine::WeakRef<CanvasBase>> pointer_checking_canvases;
  engine::ActionList<> on_awake;
  engine::ActionList<> on_start;
  // The orientation the application is laid out for (the settings' target).
  ScreenOrientation screen_target_orientation = ScreenOrientation::Landscape_left;
  DeviceOrientation previous_device_orientation = DeviceOrientation::Landscape_left;
  ScreenOrientation previous_screen_orientation = ScreenOrientation::Landscape_left;
  engine::IVec2 previous_window_size{0, 0};  // drawable pixels

  bool Pointer_is_over_menu() const { return pointer_is_over_menu_; }

  // Pass the flags to every active canvas of screen_adaptable_canvases.
  virtual void ApplyVerticalLayout(bool force_rebuild_canvas, bool force_rebuild_content);
  virtual void ApplyHorizontalLayout(bool force_rebuild_canvas, bool force_rebuild_content);
  // Sets Pointer_is_over_menu from pointer_checking_canvases.
  virtual void CheckPointerOverAllCanvases();

  // Turns the screen as the device asks under screen_target_orientation.
  void CheckDeviceOrientation(DeviceOrientation device);
  // Applies the layout of the screen orientation.
  void CheckScreenOrientation(ScreenOrientation screen);
  // When the drawable size differs from previous_window_size: takes it, resets
  // the cached screen ratios of every canvas of the level and returns true.
  bool CheckWindowSize();

  void OnCreated() override;
  void OnStart() override;
  void OnLateUpdate() override;
  void OnFocus(bool focused) override;

 private:
  engine::Task OrientationPolling();
  engine::Task RegainedFocus();
  bool pointer_is_over_menu_ = false;
};

}  // namespace orvant::velmora
