#pragma once

// ScenesManager: loads a level asynchronously behind the fade, keeping the
// progress overlay up to date. One instance per level.

#include <string>

#include "engine/core/instance_component.h"

namespace orvant::velmora {

namespace engine = ::velmora::engine;

class ScenesManager : public engine::InstanceComponent<ScenesManager> {
 public:
  std::string start_scene_name = "Start";
  std::string main_scene_name = "Main";

  const std::string& Start_scene_name() const { return start_scene_name; }
  const std::string& Main_scene_name() const { return main_scene_name; }
  const std::string& Loading_scene_name() const { return loading_scene_name_; }

  // Pauses the application (unless it quits) and loads `scene_name`: the load runs
  // while the screen stays as it is (with show_percentage the progress overlay
  // shows the load in tens of percent), then the screen fades out and the level
  // switches. An unknown level is reported, the application works on, and the
  // progress overlay is hidden.
  void LoadScene(const std::string& scene_name, bool show_percentage);
  bool Is_loading() const { return loading_.Is_running(); }

 private:
  engine::Task Loading(std::string scene_name, bool show_percentage);
  std::string loading_scene_name_;
  engine::TaskHandle loading_;
};

}  // namespace orvant::velmora
