#include "app/memory_control.h"

#include <string>

#include "app/application_manager.h"
#include "core/settings_store.h"
#include "engine/core/diagnostics.h"
#include "engine/core/scene_object.h"
#include "engine/core/world.h"
#include "presentation/localization_manager.h"
#include "ui/canvas_dialog.h"
#include "ui/canvas_fade.h"

namespace orvant::velmora {

namespace {
using modules::generic::CanvasDialog;
using modules::generic::CanvasFade;
using modules::generic::DialogState;
using modules::generic::LocalizationManager;
}  // namespace

void MemoryControl::OnCreated() {
  // The start level's dialog speaks the stored (or the device's) language.
  if (LocalizationManager* localization = LocalizationManager::Instance(World())) {
    localization->Current_language(
        LocalizationManager::StartingLanguage(SettingsStore::Instance(World())));
  }
}

void MemoryControl::OnStart() {
  if (free_memory_regular_timespan > 0.0f) StartTask(RegularUnloading());
}

int64_t MemoryControl::AvailableMegabytes(
    const std::optional<engine::platform::MemoryInfo>& memory) {
  if (!memory) return 0;
  // Without the free figure the device would look full at every start.
  if (!memory->free_figures_read) return memory->total_megabytes;
  return (memory->free_kilobytes + memory->cached_kilobytes) / 1000;
}

int64_t MemoryControl::GetAvailableMemoryInMegabytes() {
  return AvailableMegabytesLogged(engine::platform::SystemInfo::Memory());
}

int64_t MemoryControl::AvailableMegabytesLogged(
    const std::optional<engine::platform::MemoryInfo>& memory) {
  const int64_t total = memory ? memory->total_megabytes : 0;
  int64_t available = AvailableMegabytes(memory);
  if (imitated_available_memory) available = *imitated_available_memory;
  engine::Log(engine::Severity::Message, "Total memory: " + std::to_string(total) +
                                             "; available: " + std::to_string(available));
  return available;
}

void MemoryControl::CheckForAvailableMemory() {
  if (!show_dialog_when_low_memory) return;
  const auto memory = engine::platform::SystemInfo::Memory();
  if (!memory && !imitated_available_memory) {
    // Nothing to judge by: asking would stop every start on such a device.
    engine::Log(engine::Severity::Warning, "Memory figures cannot be read; not checking memory");
    return;
  }
  if (AvailableMegabytesLogged(memory) >= min_memory_to_run_application) return;
  CanvasDialog* dialog = CanvasDialog::Instance(World());
  LocalizationManager* localization = LocalizationManager::Instance(World());
  if (dialog == nullptr || localization == nullptr) {
    // Nobody can be asked: waiting for an answer would hold start-up for ever.
    engine::Log(engine::Severity::Warning, "Low memory at start; no dialog to ask, going on");
    return;
  }
  trying_to_free_memory_ = true;
  // The introduction ends with the screen covered: the question goes above the fade.
  int order = -1;
  if (const CanvasFade* fade = CanvasFade::Instance(World()))
    order = fade->Basic_sorting_order() + 1;
  dialog->Dialog_state(DialogState::Waiting);
  dialog->Show(
      localization->Dialog_check_for_low_memory(),
      [this, dialog] {
        dialog->Hide();
        dialog->Dialog_state(DialogState::Accepted);
        trying_to_free_memory_ = false;
      },
      [this, dialog] {
        dialog->Hide();
        dialog->Dialog_state(DialogState::Canceled);
        if (ApplicationManager* application = ApplicationManager::Instance(World())) {
          application->Quit();
        } else {
          World().Input().quit_requested = true;
        }
      },
      {}, order);
}

void MemoryControl::OnLowMemory() {
  low_memory_ = true;
  if (try_to_free_memory_when_low_memory) TryToFreeMemory();
  engine::Log(engine::Severity::Error, "Low memory event detected!");
}

void MemoryControl::TryToFreeMemory() {
  if (Can_run_tasks()) StartTask(FreeMemoryPass());
}

void MemoryControl::UnloadUnusedResources() {
  // The engine keeps no cache of unused resources yet, so a pass has nothing to
  // drop; it is counted so that its schedule can be seen.
  ++unload_passes_;
}

engine::Task MemoryControl::FreeMemoryPass() {
  trying_to_free_memory_ = true;
  UnloadUnusedResources();
  co_await engine::EndOfFrame();
  co_await engine::UnscaledSeconds(waiting_time_when_low_memory);
  trying_to_free_memory_ = false;
  low_memory_ = false;
}

engine::Task MemoryControl::RegularUnloading() {
  // The task ends with its component, which is when the application stops running here.
  while (true) {
    UnloadUnusedResources();
    co_await engine::UnscaledSeconds(free_memory_regular_timespan);
  }
}

}  // namespace orvant::velmora
