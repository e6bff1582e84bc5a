#pragma once

// A World with a UI system and an event system, a 2400×1080 window and a fixed
// frame time, for logic tests of the canvases (no renderer).

#include "engine/core/world.h"
#include "engine/ui/event_system.h"
#include "engine/ui/ui_system.h"

namespace orvant::velmora::testing {

namespace engine = ::velmora::engine;

inline constexpr float kFrame = 0.1f;  // seconds; tens of a second make timings exact to read

class UiTestWorld {
 public:
  explicit UiTestWorld(engine::IVec2 window = {2400, 1080}) {
    world.Input().window_size = window;
    engine::SceneObject* systems = world.CreateObject("UI Systems");
    systems->AddComponent<engine::ui::UiSystem>();
    events = systems->AddComponent<engine::ui::EventSystem>();
  }
  void Frame(float dt = kFrame) {
    world.Frame(dt);
    world.Input().BeginFrame();
  }
  void Frames(int n, float dt = kFrame) {
    for (int i = 0; i < n; ++i) Frame(dt);
  }

  engine::World world;
  engine::ui::EventSystem* events = nullptr;
};

}  // namespace orvant::velmora::testing
