/*
 * Checks when the app asks the user about low memory and when it frees memory by itself. The
 * available figure is either computed from a memory record or imitated by the test. A figure below
 * 128 MB opens a dialog, and the component reports that it is trying to free memory until an
 * answer arrives. A low memory event and a regular timer start unloading passes instead, and these
 * tests drive them with frames of 1/60 s. Captured diagnostics confirm the messages.
 */
#include "app/memory_control.h"

#include <gtest/gtest.h>

#include "app/application_manager.h"
#include "engine/core/diagnostics.h"
#include "engine/core/scene_object.h"
#include "engine/core/world.h"
#include "engine/ui/button.h"
#include "presentation/localization_manager.h"
#include "ui/canvas_dialog.h"
#include "ui/overlay_builder.h"

namespace orvant::velmora {
namespace {

using modules::generic::CanvasDialog;
using modules::generic::LocalizationManager;
using modules::generic::LocalizationTable;
using modules::generic::SystemLanguage;

constexpr float kDt = 1.0f / 60.0f;

// The object stays inactive while the fields are set, so the component finds them in place once it
// becomes active. The zero timespan keeps regular passes out of the count: the low memory test
// runs a frame before the event and still finds just one pass.
MemoryControl* AddMemory(engine::World& world, int64_t available) {
  engine::SceneObject* object = world.CreateObject("Memory Control");
  object->SetActive(false);
  auto* memory = object->AddComponent<MemoryControl>();
  memory->imitated_available_memory = available;
  memory->free_memory_regular_timespan = 0.0f;
  object->SetActive(true);
  return memory;
}

void AddLocalization(engine::World& world) {
  LocalizationTable table;
  // The one entry the dialog's message needs, in English only.
  table.Parse(SystemLanguage::English, "dialog_check_for_low_memory.message = Low\n");
  world.CreateObject("Localization")->AddComponent<LocalizationManager>(std::move(table));
}

TEST(MemoryControl, AvailableIsFreePlusCachedInDecimalMegabytes) {
  engine::platform::MemoryInfo info;
  info.total_kilobytes = 4'000'000;
  info.free_kilobytes = 100'999;
  info.cached_kilobytes = 27'500;  // 128'499 kB: 128 MB, truncated once
  // The sum is divided once: 100'999 + 27'500 = 128'499 gives 128. Truncating each part first
  // would give 100 + 27 = 127, which is below the minimum and would open the dialog.
  EXPECT_EQ(MemoryControl::AvailableMegabytes(info), 128);
  // Unreadable free figures: the total, never 0 (which would ask at every start).
  info.free_figures_read = false;
  info.total_megabytes = 4'000;
  EXPECT_EQ(MemoryControl::AvailableMegabytes(info), 4'000);
  // With no record at all there is no total to fall back on, so the result is 0.
  EXPECT_EQ(MemoryControl::AvailableMegabytes(std::nullopt), 0);
  engine::CaptureSink sink;
  engine::World world;
  AddMemory(world, 127)->GetAvailableMemoryInMegabytes();
  EXPECT_TRUE(sink.Contains(engine::Severity::Message, "; available: 127"));
}

TEST(MemoryControl, EnoughMemoryOrNoDialogWantedAsksNothing) {
  engine::World world;
  AddLocalization(world);
  CanvasDialog* dialog = BuildDialogCanvas(world);
  // 128 is still enough and 127, in the next test, is not, so the two tests fix the limit exactly.
  MemoryControl* memory = AddMemory(world, 128);
  memory->CheckForAvailableMemory();
  EXPECT_FALSE(memory->Trying_to_free_memory());
  memory->imitated_available_memory = 10;
  // With 10 MB the dialog would be due; this switch alone suppresses it, and the component must
  // not wait for an answer either.
  memory->show_dialog_when_low_memory = false;
  memory->CheckForAvailableMemory();
  EXPECT_FALSE(memory->Trying_to_free_memory());
  EXPECT_FALSE(dialog->Is_active());
}

// 127 MB: the dialog asks; the first answer goes on, the second quits.
TEST(MemoryControl, BelowTheMinimumTheDialogDecides) {
  for (int answer = 0; answer < 2; ++answer) {
    engine::World world;
    AddLocalization(world);
    CanvasDialog* dialog = BuildDialogCanvas(world);
    MemoryControl* memory = AddMemory(world, 127);
    memory->CheckForAvailableMemory();
    ASSERT_TRUE(dialog->Is_active());
    EXPECT_TRUE(memory->Trying_to_free_memory());
    // Cleared just before the answer, so a quit request seen later can only come from it.
    world.Input().quit_requested = false;
    if (answer == 0) {
      // The first button goes on.
      engine::SceneObject* frame = dialog->action_images[0].Get();
      ASSERT_NE(frame, nullptr);
      auto* button = frame->GetComponentInChildren<::velmora::engine::ui::Button>(true);
      ASSERT_NE(button, nullptr);
      // The button's handlers run inside this call, so the checks below need no frame in between.
      button->On_click().Invoke();
      EXPECT_FALSE(memory->Trying_to_free_memory());
      EXPECT_FALSE(world.Input().quit_requested);
      EXPECT_FALSE(dialog->Is_active());
    } else {
      // The second (the back key answers as it) quits.
      dialog->AnswerBackKey();
      EXPECT_TRUE(world.Input().quit_requested);
    }
  }
}

// Without a dialog canvas nobody could answer: start-up must not wait for ever.
TEST(MemoryControl, WithoutADialogStartUpGoesOn) {
  engine::CaptureSink sink;
  engine::World world;
  AddLocalization(world);
  MemoryControl* memory = AddMemory(world, 64);
  memory->CheckForAvailableMemory();
  // The flag must be down again when the call returns, since no answer will ever clear it.
  EXPECT_FALSE(memory->Trying_to_free_memory());
  EXPECT_TRUE(sink.Contains(engine::Severity::Warning, "no dialog"));
}

TEST(MemoryControl, LowMemoryEventRunsAFreeingPass) {
  engine::CaptureSink sink;
  engine::World world;
  // Plenty of memory, so what follows comes from the event and not from a low figure.
  MemoryControl* memory = AddMemory(world, 4096);
  world.Frame(kDt);
  world.BroadcastLowMemory();
  EXPECT_TRUE(memory->Low_memory());
  EXPECT_TRUE(memory->Trying_to_free_memory());
  EXPECT_TRUE(sink.Contains(engine::Severity::Error, "Low memory event detected!"));
  EXPECT_EQ(memory->Unload_passes(), 1);
  // End of this frame, then 0.25 s of unscaled time, even with the clock stopped.
  world.Time().Time_scale(0.0f);
  // Ten frames are about 0.17 s, short of the 0.25 s wait; twenty are about 0.33 s, past it.
  for (int i = 0; i < 10; ++i) world.Frame(kDt);
  EXPECT_TRUE(memory->Trying_to_free_memory());
  for (int i = 0; i < 10; ++i) world.Frame(kDt);
  EXPECT_FALSE(memory->Trying_to_free_memory());
  EXPECT_FALSE(memory->Low_memory());
}

TEST(MemoryControl, RegularUnloadingRunsEveryTimespan) {
  engine::World world;
  engine::SceneObject* object = world.CreateObject("Memory Control");
  // Set up by hand because AddMemory sets the timespan to zero.
  object->SetActive(false);
  auto* memory = object->AddComponent<MemoryControl>();
  memory->free_memory_regular_timespan = 1.0f;
  object->SetActive(true);
  // Stopping midway between the passes at 2 s and 3 s keeps rounding in the summed frame times
  // from changing the count.
  for (int i = 0; i < 150; ++i) world.Frame(kDt);  // 2.5 s: passes at 0, 1 and 2 s
  EXPECT_EQ(memory->Unload_passes(), 3);
}

}  // namespace
}  // namespace orvant::velmora
