#pragma once

// LevelManagerStart: the manager of the start level. Before its first frame it
// starts the introduction of the start canvas, which ends in LoadMainScene: the
// memory check (waiting while memory is being freed or the user is asked), then
// the main level loads behind the progress overlay and the fade.

#include "app/level_manager.h"
#include "engine/core/instance_component.h"

namespace orvant::velmora {

class LevelManagerStart : public LevelManager {
 public:
  using InstanceType = LevelManagerStart;
  static LevelManagerStart* Instance(engine::World& world) {
    return engine::Instance<LevelManagerStart>::Get(world);
  }
  static LevelManagerStart* Instance() { return engine::Instance<LevelManagerStart>::Get(); }

  void LoadMainScene();
  bool Is_loading_main_scene() const { return loading_.Is_running(); }

  void OnStart() override;

 private:
  engine::Task MemoryCheckAndLoad();
  engine::TaskHandle loading_;
};

}  // namespace orvant::velmora
