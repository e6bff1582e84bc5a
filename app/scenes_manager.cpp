/*
 * Carries a level switch through three stages in one coroutine: load with activation held back,
 * fade out, then activate. LoadScene pauses the application first and replaces a load still
 * running, so one coroutine at a time works on the switch. A failed load never reaches the fade;
 * it lifts the pause and leaves the current level in place.
 */
#include "app/scenes_manager.h"

#include "app/application_manager.h"
#include "engine/core/diagnostics.h"
#include "engine/core/world.h"
#include "ui/canvas_fade.h"
#include "ui/canvas_progress.h"

namespace orvant::velmora {

namespace {
using modules::generic::CanvasFade;
}  // namespace

void ScenesManager::LoadScene(const std::string& scene_name, bool show_percentage) {
  loading_scene_name_ = scene_name;
  if (ApplicationManager* application = ApplicationManager::Instance(World())) {
    if (application->Application_state() != ApplicationState::Quitting) {
      application->Application_state(ApplicationState::Paused);
    }
  }
  loading_.Stop();
  loading_ = StartTask(Loading(scene_name, show_percentage));
}

// Takes the name by value, since the coroutine outlives the call that started it.
engine::Task ScenesManager::Loading(std::string scene_name, bool show_percentage) {
  engine::LevelLoad load = World().LoadLevelAsync(scene_name);
  load.Allow_activation(false);
  engine::WeakRef<CanvasProgress> progress;
  if (CanvasProgress* p = CanvasProgress::Instance(World())) progress = p->Weak<CanvasProgress>();
  // 0.9 counts as loaded while activation is held; the rest is awaited after activation.
  while (load.Progress() < 0.9f && !load.Failed()) {
    if (show_percentage) {
      if (CanvasProgress* p = progress.Get()) p->UpdateProgress(load.Progress() * 100.0f, true);
    }
    co_await engine::NextFrame();
  }
  if (load.Failed()) {
    engine::Log(engine::Severity::Error, "Level cannot be loaded: " + scene_name);
    if (ApplicationManager* application = ApplicationManager::Instance(World())) {
      // Only a pause is lifted, so a quit begun meanwhile stands.
      if (application->Application_state() == ApplicationState::Paused) {
        application->Application_state(ApplicationState::Working);
      }
    }
    if (CanvasProgress* p = progress.Get()) p->Hide();
    co_return;
  }
  engine::WeakRef<CanvasFade> fade;
  if (CanvasFade* f = CanvasFade::Instance(World())) {
    fade = f->Weak<CanvasFade>();
    // The callbacks hold weak references, as the overlay may go before the fade ends.
    f->FadeOut(
        [progress, show_percentage] {
          if (CanvasProgress* p = progress.Get(); p && show_percentage)
            p->UpdateProgress(100.0f, false);
        },
        [progress, show_percentage] {
          if (CanvasProgress* p = progress.Get(); p && show_percentage) p->Hide();
        });
  }
  while (fade && fade->Is_active()) co_await engine::NextFrame();
  load.Allow_activation(true);
  while (!load.Is_done()) co_await engine::NextFrame();
}

}  // namespace orvant::velmora
