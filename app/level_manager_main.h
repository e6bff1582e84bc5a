#pragma once

// LevelManagerMain: the manager of the main level. For now it loads the stored
// settings when the level is made, applies the starting quality before its first
// frame, and keeps the level manager's orientation and
// pointer duties; the screen modes of the main level are not built yet.

#include "app/level_manager.h"
#include "engine/core/instance_component.h"

namespace orvant::velmora {

class LevelManagerMain : public LevelManager {
 public:
  using InstanceType = LevelManagerMain;
  static LevelManagerMain* Instance(engine::World& world) {
    return engine::Instance<LevelManagerMain>::Get(world);
  }
  static LevelManagerMain* Instance() { return engine::Instance<LevelManagerMain>::Get(); }

  void OnCreated() override;
  void OnStart() override;
};

}  // namespace orvant::velmora
