// The dialog: message and captions from the localization, window size by
// line count, answers by click and by the back key, waiting tasks, sorting
// order and the check box.

#include "ui/canvas_dialog.h"

#include <gtest/gtest.h>

#include "engine/core/scene_object.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"
#include "presentation/localization_manager.h"
#include "tests/ui/ui_test_world.h"
#include "ui/overlay_builder.h"

namespace orvant::velmora::modules::generic {
namespace {

using testing::UiTestWorld;

const DialogLocalizedKit kKit{{"test.message"}, {"test.first"}, {"test.second"}, {"test.third"}};

LocalizationTable Texts() {
  LocalizationTable table;
  table.Parse(SystemLanguage::English,
              "test.message = Download 12 elements?\n"
              "test.two_lines = First line\\nsecond line\n"
              "test.three_lines = One\\nTwo\\nThree\n"
              "test.first = Download\n"
              "test.second = Later\n");
  // A language whose messages break lines at '|'.
  table.Parse(SystemLanguage::German,
              "@New_line_code = 124\n"
              "test.message = Eins|Zwei\n"
              "test.first = Laden\n"
              "test.second = Später\n");
  return table;
}

// Waits for the dialog's answer the way loaders do, and records it.
class AnswerWaiter : public engine::Component {
 public:
  engine::Task Wait(CanvasDialog* dialog) {
    // A plain loop: a capturing lambda inside a co_await expression is
    // destroyed twice by the compiler we build with.
    while (dialog->Dialog_state() == DialogState::Waiting) co_await engine::NextFrame();
    answer = dialog->Dialog_state();
  }
  DialogState answer = DialogState::Waiting;
};

struct DialogFixture {
  DialogFixture() {
    scene.world.CreateObject("Localization")->AddComponent<LocalizationManager>(Texts());
    dialog = BuildDialogCanvas(scene.world);
    waiter = scene.world.CreateObject("Waiter")->AddComponent<AnswerWaiter>();
  }
  // Answers the way every caller's actions do: hide, then record.
  CanvasDialog::Action Answer(DialogState state, int* calls) {
    return [this, state, calls] {
      ++*calls;
      dialog->Hide();
      dialog->Dialog_state(state);
    };
  }
  engine::ui::Button* ButtonOf(int frame) {
    return dialog->action_images[static_cast<std::size_t>(frame)]
        ->GetComponentInChildren<engine::ui::Button>(true);
  }
  std::string CaptionOf(int frame) {
    return dialog->action_images[static_cast<std::size_t>(frame)]
        ->GetComponentInChildren<engine::ui::Text>(true)
        ->Content();
  }
  engine::Vec2 ShadowSize() { return dialog->image_shadow_transform->Size_delta(); }

  UiTestWorld scene;
  CanvasDialog* dialog = nullptr;
  AnswerWaiter* waiter = nullptr;
  int accepted = 0;
  int canceled = 0;
};

TEST(CanvasDialog, ShowsTheLocalizedMessageWithItsSuffixAndBothCaptions) {
  DialogFixture f;
  EXPECT_FALSE(f.dialog->Is_active());
  f.dialog->Show(kKit, f.Answer(DialogState::Accepted, &f.accepted),
                 f.Answer(DialogState::Canceled, &f.canceled), " (3.5 MB)");
  EXPECT_TRUE(f.dialog->Is_active());
  EXPECT_EQ(f.dialog->Dialog_state(), DialogState::Waiting);
  EXPECT_EQ(f.dialog->message_text->Content(), "Download 12 elements? (3.5 MB)");
  EXPECT_EQ(f.CaptionOf(0), "Download");
  EXPECT_EQ(f.CaptionOf(1), "Later");
  EXPECT_TRUE(f.dialog->action_images[1]->Active_self());
  EXPECT_FALSE(f.dialog->action_images[2]->Active_self());
  EXPECT_FALSE(f.dialog->panel_checkbox->Active_self());

  // Captions follow a language change by themselves.
  LocalizationManager::Instance(f.scene.world)->Current_language(SystemLanguage::German);
  f.scene.Frame();
  EXPECT_EQ(f.CaptionOf(0), "Laden");

  // A one-button dialog hides the second frame.
  f.dialog->Show(kKit, f.Answer(DialogState::Accepted, &f.accepted));
  EXPECT_FALSE(f.dialog->action_images[1]->Active_self());
}

TEST(CanvasDialog, WindowSizeFollowsTheLineCountOfTheCurrentLanguage) {
  DialogFixture f;
  const auto& kits = f.dialog->dynamic_kits;
  ASSERT_GE(kits.size(), 3u);
  struct Case {
    const char* message_id;
    int kit;
  };
  for (const Case c :
       {Case{"test.two_lines", 1}, Case{"test.message", 0}, Case{"test.three_lines", 2}}) {
    DialogLocalizedKit kit = kKit;
    kit.Message.id = c.message_id;
    f.dialog->Show(kit, nullptr);
    EXPECT_EQ(f.ShadowSize(), kits[static_cast<std::size_t>(c.kit)].Image_shadow_size)
        << c.message_id;
  }
  // No kit for seven lines: the size stays where it was.
  f.dialog->ArrangeWindowSize("1\n2\n3\n4\n5\n6\n7");
  EXPECT_EQ(f.ShadowSize(), kits[2].Image_shadow_size);

  // German breaks lines at '|', so its one '|' makes two lines and '\n' none.
  LocalizationManager::Instance(f.scene.world)->Current_language(SystemLanguage::German);
  EXPECT_EQ(f.dialog->CountMessageLines("Eins|Zwei"), 2);
  EXPECT_EQ(f.dialog->CountMessageLines("Eins\nZwei"), 1);
  f.dialog->Show(kKit, nullptr);
  EXPECT_EQ(f.ShadowSize(), kits[1].Image_shadow_size);
}

TEST(CanvasDialog, AClickAnswersAndReleasesTheWaitingTask) {
  DialogFixture f;
  f.dialog->Show(kKit, f.Answer(DialogState::Accepted, &f.accepted),
                 f.Answer(DialogState::Canceled, &f.canceled));
  f.waiter->StartTask(f.waiter->Wait(f.dialog));
  f.scene.Frames(3);
  EXPECT_EQ(f.waiter->answer, DialogState::Waiting);
  f.ButtonOf(1)->Press();
  f.scene.Frame();
  EXPECT_EQ(f.canceled, 1);
  EXPECT_EQ(f.accepted, 0);
  EXPECT_EQ(f.waiter->answer, DialogState::Canceled);
  EXPECT_FALSE(f.dialog->Is_active());
  EXPECT_TRUE(f.ButtonOf(1)->Interactable());
  // Hide does not reset the answer.
  EXPECT_EQ(f.dialog->Dialog_state(), DialogState::Canceled);
}

TEST(CanvasDialog, TheBackKeyAnswersAsTheLastShownButton) {
  DialogFixture f;
  // Two buttons: the second is the cancelling one.
  f.dialog->Show(kKit, f.Answer(DialogState::Accepted, &f.accepted),
                 f.Answer(DialogState::Canceled, &f.canceled));
  f.waiter->StartTask(f.waiter->Wait(f.dialog));
  EXPECT_TRUE(f.dialog->AnswerBackKey());
  f.scene.Frame();
  EXPECT_EQ(f.canceled, 1);
  EXPECT_EQ(f.accepted, 0);
  EXPECT_EQ(f.waiter->answer, DialogState::Canceled);
  EXPECT_FALSE(f.dialog->AnswerBackKey()) << "a hidden dialog takes no back key";

  // One button: it is the answer the back key gives.
  f.dialog->Show(kKit, f.Answer(DialogState::Accepted, &f.accepted));
  EXPECT_TRUE(f.dialog->AnswerBackKey());
  EXPECT_EQ(f.accepted, 1);
  EXPECT_EQ(f.dialog->Dialog_state(), DialogState::Accepted);

  // A button without an action still lets the waiting task go on.
  f.dialog->Show(kKit, nullptr);
  f.waiter->answer = DialogState::Waiting;
  f.waiter->StartTask(f.waiter->Wait(f.dialog));
  EXPECT_TRUE(f.dialog->AnswerBackKey());
  f.scene.Frame();
  EXPECT_FALSE(f.dialog->Is_active());
  EXPECT_EQ(f.waiter->answer, DialogState::Canceled);
}

TEST(CanvasDialog, AnExplicitSortingOrderLastsUntilHide) {
  DialogFixture f;
  engine::ui::Canvas* canvas = f.dialog->Canvas_main();
  const int basic = canvas->Sorting_order();
  EXPECT_EQ(f.dialog->Basic_sorting_order(), basic);
  f.dialog->Show(kKit, nullptr, {}, basic + 77);
  EXPECT_EQ(canvas->Sorting_order(), basic + 77);
  f.dialog->Pointer_is_over_menu(true);
  f.dialog->Hide();
  EXPECT_EQ(canvas->Sorting_order(), basic);
  EXPECT_FALSE(f.dialog->Pointer_is_over_menu());
  EXPECT_FALSE(f.dialog->Object().Active_self());
}

TEST(CanvasDialog, ButtonBindingReplacesListenersAndIgnoresMissingFrames) {
  DialogFixture f;
  int first = 0;
  int second = 0;
  f.dialog->Show(kKit, [&] { ++first; });
  f.dialog->ShowDialogButton([&] { ++second; }, 0);
  f.ButtonOf(0)->Press();
  EXPECT_EQ(first, 0);
  EXPECT_EQ(second, 1);
  EXPECT_EQ(f.ButtonOf(0)->On_click().Listener_count(), 1u);
  f.dialog->ShowDialogButton([&] { ++second; }, 3);  // past the three frames
  f.dialog->ShowDialogButton([&] { ++second; }, -1);
  EXPECT_EQ(second, 1);
}

TEST(CanvasDialog, CheckBoxShowsItsStateAndTogglesOnClick) {
  DialogFixture f;
  f.dialog->Show(kKit, nullptr);
  f.dialog->ShowCheckox(true);
  EXPECT_TRUE(f.dialog->panel_checkbox->Active_self());
  EXPECT_TRUE(f.dialog->image_checked->Active_self());
  EXPECT_TRUE(f.dialog->Checkbox_is_checked());
  f.dialog->panel_checkbox->GetComponent<engine::ui::Button>()->Press();
  EXPECT_FALSE(f.dialog->Checkbox_is_checked());
  EXPECT_FALSE(f.dialog->image_checked->Active_self());
  // The next Show hides the box again.
  f.dialog->Show(kKit, nullptr);
  EXPECT_FALSE(f.dialog->panel_checkbox->Active_self());
}

}  // namespace
}  // namespace orvant::velmora::modules::generic
