/*
 * Exercises the application manager inside small engine worlds that the tests step by hand: its
 * frame rate, its survival across level loads, the order in which the back key's cases are tried,
 * and the keys it writes on quitting. AddManager puts the component on an object that is still
 * inactive, so a level's setting is in place before activation. BackKeyFixture adds the dialog and
 * progress canvases and backs the manager's hooks with plain flags, so a test steers the back key
 * by flipping them. QuitKeys supplies a temporary directory, and the settings file is opened again
 * after the world that wrote it has ended.
 */
#include "app/application_manager.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "core/settings_store.h"
#include "engine/core/scene_object.h"
#include "engine/core/world.h"
#include "engine/ui/event_system.h"
#include "engine/ui/input_field.h"
#include "presentation/localization_manager.h"
#include "ui/canvas_dialog.h"
#include "ui/canvas_progress.h"
#include "ui/device_input_manager.h"
#include "ui/overlay_builder.h"

namespace orvant::velmora {
namespace {

namespace fs = std::filesystem;
using modules::generic::CanvasDialog;
using modules::generic::DialogState;
using modules::generic::LocalizationManager;
using modules::generic::LocalizationTable;
using modules::generic::SystemLanguage;

constexpr float kDt = 1.0f / 60.0f;

// Holds just the strings of the low-memory dialog, the one dialog these tests show.
LocalizationTable Texts() {
  LocalizationTable table;
  table.Parse(SystemLanguage::English,
              "dialog_check_for_low_memory.message = Low\n"
              "dialog_check_for_low_memory.first = Continue\n"
              "dialog_check_for_low_memory.second = Quit\n");
  return table;
}

// The default of -1 leaves the component's own rate alone; a positive rate overwrites it. The
// write has to come before SetActive(true), because the rate is expected to have reached the
// world's clock by the time this function returns.
ApplicationManager* AddManager(engine::World& world, int target_frame_rate = -1) {
  engine::SceneObject* object = world.CreateObject("Application Manager");
  object->SetActive(false);
  auto* manager = object->AddComponent<ApplicationManager>();
  if (target_frame_rate > 0) manager->target_frame_rate = target_frame_rate;
  object->SetActive(true);
  return manager;
}

TEST(ApplicationManager, FrameRateIsTheCodeDefaultUnlessTheLevelConfiguresIt) {
  engine::World plain;
  EXPECT_EQ(AddManager(plain)->target_frame_rate, 30);
  // No frame has run yet, so the manager must hand its rate to the clock during activation.
  EXPECT_EQ(plain.Time().Target_frame_rate(), 30);
  engine::World desktop;
  AddManager(desktop, 60);
  EXPECT_EQ(desktop.Time().Target_frame_rate(), 60);
  EXPECT_EQ(ApplicationManager::Instance(desktop)->Good_frame_rate(), 35);
  EXPECT_EQ(ApplicationManager::Instance(desktop)->Lowest_frame_rate(), 40);
  EXPECT_EQ(ApplicationManager::Instance(desktop)->Assembly_date(), "01.01.2020");
}

// A second manager in a later level destroys itself (and leaves the registry);
// the kept one records the levels, cutting the chain back when a level repeats.
TEST(ApplicationManager, KeptAcrossLevelsWithTheChainOfScenes) {
  engine::World world;
  // The builder of each of the three levels adds a manager, so loading Main or Other on top of
  // Start produces the duplicate that has to go.
  for (const char* name : {"Start", "Main", "Other"}) {
    world.RegisterLevel(name, [](engine::World& w) { AddManager(w); });
  }
  ASSERT_TRUE(world.LoadLevelNow("Start"));
  ApplicationManager* kept = ApplicationManager::Instance(world);
  ASSERT_NE(kept, nullptr);
  // If the manager were destroyed by a level change, the raw pointer would dangle. The weak handle
  // lets the test find that out before it dereferences anything.
  const auto kept_weak = kept->Weak<ApplicationManager>();
  // The chain grows from Start to Start, Main and then Start, Main, Other. The second Main is
  // already in it, so the chain is cut back to Start, Main.
  for (const char* name : {"Main", "Other", "Main"}) {
    world.LoadLevel(name);
    world.Frame(kDt);
    world.Frame(kDt);
  }
  ASSERT_TRUE(kept_weak);
  EXPECT_EQ(ApplicationManager::Instance(world), kept);
  EXPECT_EQ(world.FindObjectsOfType<ApplicationManager>(true).size(), 1u);
  EXPECT_EQ(kept->Current_scene_name(), "Main");
  EXPECT_EQ(kept->Chain_of_scenes(), (std::vector<std::string>{"Start", "Main"}));
}

// The four conditions start out true, so the order of the cases alone decides what a press does.
// The two cancelling hooks clear their own flag, which lets the next press fall through to the
// next case; the tutorial and header hooks do not, so a test clears those flags itself. The hooks
// capture this, so a fixture must stay where it was built and not be copied.
struct BackKeyFixture {
  BackKeyFixture() {
    world.CreateObject("Localization")->AddComponent<LocalizationManager>(Texts());
    manager = AddManager(world);
    dialog = BuildDialogCanvas(world);
    progress = BuildProgressCanvas(world);
    auto& hooks = manager->back_key_hooks;
    hooks.model_is_loading = [this] { return model_loading; };
    hooks.cancel_model_loading = [this] {
      ++calls;
      model_loading = false;
    };
    hooks.bundles_are_downloading = [this] { return downloading; };
    hooks.cancel_downloads = [this] {
      ++calls;
      downloading = false;
    };
    hooks.tutorial_is_active = [this] { return tutorial; };
    hooks.tutorial_back = [this] { ++calls; };
    hooks.main_menu_exists = [this] { return menu; };
    hooks.header_back = [this] { ++calls; };
  }
  // Owns the objects behind the three pointers below, which are valid no longer than it is.
  engine::World world;
  ApplicationManager* manager;
  CanvasDialog* dialog;
  CanvasProgress* progress;
  bool model_loading = true, downloading = true, tutorial = true, menu = true;
  // Shared by the four hooks that act, so a press that ran two cases would raise it by two.
  int calls = 0;
};

TEST(ApplicationManager, BackKeyTakesTheFirstMatchingCaseOnly) {
  BackKeyFixture f;
  int answered = 0;
  f.dialog->Show(
      LocalizationManager::Instance(f.world)->Dialog_check_for_low_memory(), [] {},
      [&answered, &f] {
        ++answered;
        f.dialog->Hide();
        f.dialog->Dialog_state(DialogState::Canceled);
      });
  // The dialog and the progress overlay are both up before the first press, so the test can tell
  // which of them comes first.
  f.progress->Show(std::nullopt, nullptr, -1);

  // With the conditions still true, neither an unpressed key nor a press on a locked screen may
  // reach a hook; the count of zero below covers both.
  EXPECT_EQ(f.manager->HandleBackKey(false), BackKeyAction::None);
  f.manager->LockDeviceScreen();
  EXPECT_EQ(f.manager->HandleBackKey(true), BackKeyAction::None);
  f.manager->UnlockDeviceScreen();
  EXPECT_EQ(f.calls, 0);

  EXPECT_EQ(f.manager->HandleBackKey(true), BackKeyAction::Cancel_model_loading);
  EXPECT_EQ(f.calls, 1);  // nothing else happened in that press
  EXPECT_EQ(f.manager->HandleBackKey(true), BackKeyAction::Cancel_downloads);
  EXPECT_EQ(f.calls, 2);
  // The progress overlay swallows the key: the dialog under it stays unanswered.
  EXPECT_EQ(f.manager->HandleBackKey(true), BackKeyAction::Progress_shown);
  EXPECT_EQ(answered, 0);
  f.progress->Hide();
  // The dialog is answered as its cancelling button would, so a waiting task goes on.
  EXPECT_EQ(f.manager->HandleBackKey(true), BackKeyAction::Dialog_answered);
  EXPECT_EQ(answered, 1);
  EXPECT_EQ(f.dialog->Dialog_state(), DialogState::Canceled);
  EXPECT_FALSE(f.dialog->Is_active());
  // The tutorial stays active after this press, so its flag is cleared by hand to uncover the
  // header's case.
  EXPECT_EQ(f.manager->HandleBackKey(true), BackKeyAction::Tutorial_back);
  f.tutorial = false;
  EXPECT_EQ(f.manager->HandleBackKey(true), BackKeyAction::Header_back);
  f.menu = false;
  EXPECT_EQ(f.manager->HandleBackKey(true), BackKeyAction::None);
  // One call each from the model, the downloads, the tutorial and the header. The presses taken by
  // the overlay and the dialog run no counting hook.
  EXPECT_EQ(f.calls, 4);
}

TEST(ApplicationManager, EscapeIsTheBackKeyAfterAnimation) {
  BackKeyFixture f;
  f.world.Frame(kDt);
  f.world.Input().SetKey(engine::Key::Escape, true);
  f.world.Frame(kDt);
  // One press takes one case: the loading model is cancelled, and the downloads wait for another
  // press.
  EXPECT_FALSE(f.model_loading);
  EXPECT_TRUE(f.downloading);
}

// The same rule with or without the level's device input manager: the mouse's
// back button counts, an Escape that ends a text field's edit does not.
TEST(ApplicationManager, BackKeyIsNotTakenFromAFocusedTextField) {
  for (const bool with_input_manager : {false, true}) {
    BackKeyFixture f;
    engine::SceneObject* systems = f.world.CreateObject("UI Systems");
    auto* events = systems->AddComponent<engine::ui::EventSystem>();
    if (with_input_manager) {
      f.world.CreateObject("Input")->AddComponent<modules::generic::DeviceInputManager>();
    }
    engine::SceneObject* field_object = f.world.CreateObject("Field");
    auto* field = field_object->AddComponent<engine::ui::InputField>();
    auto frame = [&f] {
      // Input is set between two calls of this helper, so the world has to run first and the
      // input's new frame begin afterwards. The other way round, BeginFrame would come between
      // setting a key and the frame meant to read it.
      f.world.Frame(kDt);
      f.world.Input().BeginFrame();
    };
    frame();
    events->SetSelected(field_object);
    // Gives the field a frame to take the focus from the selection before Escape arrives.
    frame();
    f.world.Input().SetKey(engine::Key::Escape, true);
    frame();
    EXPECT_FALSE(field->Is_focused()) << with_input_manager;
    EXPECT_TRUE(f.model_loading) << with_input_manager;  // untouched: no back key
    // Escape is released first, so that the mouse button is the sole cause of the back action that
    // follows.
    f.world.Input().SetKey(engine::Key::Escape, false);
    frame();

    f.world.Input().mouse_present = true;
    f.world.Input().SetMouseButton(engine::MouseButton::Back, true);
    frame();
    EXPECT_FALSE(f.model_loading) << with_input_manager;
    EXPECT_EQ(f.calls, 1) << with_input_manager;
  }
}

class QuitKeys : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id keeps test runs going on at the same time out of each other's directory. It
    // is emptied before use too, since an interrupted run may have left files behind.
    dir_ = fs::temp_directory_path() / ("velmora_quit_" + std::to_string(::getpid()));
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }
  fs::path dir_;
};

// Quitting from the start level (no settings component) writes the first-run keys.
TEST_F(QuitKeys, QuitWritesFirstRunKeysVersionAndFlushes) {
  const fs::path file = dir_ / "settings.kv";
  {
    // The world and its store end with this block, so the values checked below come from the file
    // and not from memory.
    engine::World world;
    SettingsStore* store = SettingsStore::Create(world, file);
    store->SetBool("VELMORA_Check_for_mobile_internet", false);  // a stored choice stays
    ApplicationManager* manager = AddManager(world);
    world.BroadcastQuit();
    EXPECT_EQ(manager->Application_state(), ApplicationState::Quitting);
  }
  engine::platform::KeyValueStore stored(file);
  // The fallback of -1 differs from the expected values, so a key that was not written fails the
  // check. The stored false reads back as 0, where the other two check keys get 1.
  EXPECT_EQ(stored.GetInt("VELMORA_Intro", -1), 2);
  EXPECT_EQ(stored.GetInt("VELMORA_Check_for_latest_app_version", -1), 1);
  EXPECT_EQ(stored.GetInt("VELMORA_Check_for_latest_bundles_version", -1), 1);
  EXPECT_EQ(stored.GetInt("VELMORA_Check_for_mobile_internet", -1), 0);
  EXPECT_EQ(stored.GetString("VELMORA_App_version"), std::string(kApplicationVersion));
}

}  // namespace
}  // namespace orvant::velmora
