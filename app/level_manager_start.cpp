/*
 * Prepares and starts the main level's load in one coroutine: memory is settled first, then the
 * progress overlay goes up, then ScenesManager takes over. Participants are looked up when needed
 * and a missing one is skipped. loading_ keeps a second request from starting while the first
 * runs.
 */
#include "app/level_manager_start.h"

#include "app/canvas_start.h"
#include "app/memory_control.h"
#include "app/scenes_manager.h"
#include "engine/core/world.h"
#include "ui/canvas_fade.h"
#include "ui/canvas_progress.h"

namespace orvant::velmora {

void LevelManagerStart::OnStart() {
  LevelManager::OnStart();
  if (CanvasStart* canvas = CanvasStart::Instance(World())) canvas->Show();
  if (CanvasProgress* progress = CanvasProgress::Instance(World())) progress->Hide();
}

void LevelManagerStart::LoadMainScene() {
  if (loading_.Is_running()) return;
  loading_ = StartTask(MemoryCheckAndLoad());
}

engine::Task LevelManagerStart::MemoryCheckAndLoad() {
  if (MemoryControl* memory = MemoryControl::Instance(World())) {
    if (memory->Low_memory()) memory->TryToFreeMemory();
    memory->CheckForAvailableMemory();
    // Weak, because the component may be destroyed while this task waits across frames.
    engine::WeakRef<MemoryControl> weak = memory->Weak<MemoryControl>();
    while (weak && weak->Trying_to_free_memory()) co_await engine::NextFrame();
  }
  if (CanvasProgress* progress = CanvasProgress::Instance(World())) {
    int order = -1;
    if (auto* fade = modules::generic::CanvasFade::Instance(World())) {
      // One above the fade, so with the fade at 10 the overlay shows at 11.
      order = fade->Basic_sorting_order() + 1;
    }
    progress->Show(std::nullopt, nullptr, order);
  }
  if (ScenesManager* scenes = ScenesManager::Instance(World())) {
    scenes->LoadScene(scenes->Main_scene_name(), false);
  }
}

}  // namespace orvant::velmora
