// The header bar: its chain of hashtags and how it is shown, the back button
// with the back list and the dialogs, the search field's buttons, the input
// field's report to the application, and the narrow bar's folded search.

#include "ui/canvas_header.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/dictionary_actions.h"
#include "core/dictionary_features.h"
#include "core/dictionary_spins.h"
#include "engine/core/scene_object.h"
#include "engine/ui/button.h"
#include "engine/ui/input_field.h"
#include "engine/ui/text.h"
#include "presentation/localization_manager.h"
#include "tests/ui/ui_test_world.h"
#include "ui/application_link.h"
#include "ui/canvas_dialog.h"
#include "ui/multi_action.h"
#include "ui/overlay_builder.h"
#include "ui/ui_building.h"

namespace orvant::velmora::modules::generic {
namespace {

using testing::UiTestWorld;

// The application manager as the header reaches it.
class FakeApplication : public engine::Component, public UiApplicationLink {
 public:
  // The spelling belongs to the UiApplicationLink interface; with override, changing it here alone
  // does not compile.
  bool Input_filed_is_active() const override { return input_field_active; }
  void Input_filed_is_active(bool active) override { input_field_active = active; }
  ApplicationState Application_state() const override { return state; }

  // Plain public fields, so a test can read what the header reported and also set a state that the
  // header has to react to.
  bool input_field_active = false;
  ApplicationState state = ApplicationState::Working;
};

// Puts the localization, the application, the back list and the dialog into one world with the
// header, then runs a frame so that the first check meets a bar that has started. The default
// window is wide enough for the hashtags and the search field side by side; a test of the folded
// search passes a narrow one.
struct HeaderFixture {
  // The shipped language files, so the element's hashtags are the real ones.
  explicit HeaderFixture(engine::IVec2 window = {2400, 1080}) : scene(window) {
    engine::World& world = scene.world;
    localization = world.CreateObject("Localization")->AddComponent<LocalizationManager>();
    application = world.CreateObject("Application")->AddComponent<FakeApplication>();
    actions = world.CreateObject("Back Actions")->AddComponent<BackButtonActions>();
    engine::SceneObject* canvas = ui_building::MakeCanvasObject(world, "Canvas Header", 50);
    header = BuildCanvasHeader(world, canvas);
    // The canvas is switched on only after the header is built, so nothing in it has to start on a
    // half-finished bar.
    canvas->SetActive(true);
    dialog = BuildDialogCanvas(world);
    scene.Frame();
  }

  std::string Shown() const { return header->Hashtags_text_field()->Content(); }
  // The first hashtag replaces the chain and the other two extend it, so repeated calls do not
  // pile up. The case conversion comes last because it works on the whole line: without it each
  // hashtag would keep its own capital, as in "Toe loop Clockwise".
  void ShowElement(FigureSkatingAction action, FigureSkatingFeature feature,
                   FigureSkatingSpin spin) {
    engine::World& world = scene.world;
    header->ReplaceHashtag(DictionaryActions::Instance(world)->GetHashtag(action));
    header->AddHashtag(DictionaryFeatures::Instance(world)->GetHashtag(feature));
    header->AddHashtag(DictionarySpins::Instance(world)->GetHashtag(spin));
    header->ConvertHashtagsToLowerCase();
  }
  // The id is both the object's name and the localization key, so an id absent from the table, or
  // an empty one, gives a hashtag without text. The world owns the result.
  Hashtag* MakeHashtag(const char* id) {
    auto* hashtag = scene.world.CreateObject(id)->AddComponent<Hashtag>();
    hashtag->localized_hashtag = LocalizedString{id};
    return hashtag;
  }
  // Asks for the hierarchy, so a button inside a folded panel counts as hidden even if its own
  // flag is on. A null button is simply not visible.
  bool Visible(engine::ui::Button* button) const {
    return button != nullptr && button->Object().Active_in_hierarchy();
  }

  // Declared first because the pointers below lead into its world and are valid only as long as it
  // lives.
  UiTestWorld scene;
  LocalizationManager* localization = nullptr;
  FakeApplication* application = nullptr;
  BackButtonActions* actions = nullptr;
  CanvasHeader* header = nullptr;
  CanvasDialog* dialog = nullptr;
};

TEST(CanvasHeader, ShowsTheElementAsOneCapitalisedLineInEveryLanguage) {
  HeaderFixture f;
  struct Case {
    SystemLanguage language;
    const char* line;
  };
  // Only the first letter of the whole line stays a capital, so the German nouns are expected in
  // lower case too. Russian stands last on purpose or not, the checks after the loop rely on it:
  // they expect Russian text without setting the language.
  const Case cases[] = {
      {SystemLanguage::English, "Lutz 3 turns counterclockwise"},
      {SystemLanguage::German, "Lutz 3 umdrehungen gegen den uhrzeigersinn"},
      {SystemLanguage::Spanish, "Lutz 3 giros sentido antihorario"},
      {SystemLanguage::French, "Lutz 3 tours sens antihoraire"},
      {SystemLanguage::Russian, "Лутц 3 оборота против часовой стрелки"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(SystemLanguageCode(c.language)));
    f.localization->Current_language(c.language);
    f.ShowElement(FigureSkatingAction::Lutz, FigureSkatingFeature::Jump_3_Turns,
                  FigureSkatingSpin::Counterclockwise);
    EXPECT_EQ(f.Shown(), c.line);
    // Still three after every round; a chain that was extended instead of replaced would hold six
    // in the second.
    EXPECT_EQ(f.header->Chain_hashtags().size(), 3u);
  }
  // The same in one call; a value without a hashtag (no spin) is left out.
  f.header->ShowElement(FigureSkatingAction::Axel, FigureSkatingFeature::Waltz_jump,
                        FigureSkatingSpin::None);
  EXPECT_EQ(f.Shown(), "Аксель перекидной прыжок");
  f.header->ShowElement(FigureSkatingAction::Lutz, FigureSkatingFeature::Jump_3_Turns,
                        FigureSkatingSpin::Counterclockwise);
  // A change of language redraws the chain in the new one, in the same case.
  f.localization->Current_language(SystemLanguage::English);
  // No frame runs between the change of language and this check, so the redraw has to happen
  // within the setter.
  EXPECT_EQ(f.Shown(), "Lutz 3 turns counterclockwise");
  f.header->ConvertHashtagsToUpperCase();
  f.localization->Current_language(SystemLanguage::Russian);
  // The upper case was asked for while English was shown, so the header must remember the chosen
  // case and apply it to the new texts.
  EXPECT_EQ(f.Shown(), "ЛУТЦ 3 ОБОРОТА ПРОТИВ ЧАСОВОЙ СТРЕЛКИ");
}

TEST(CanvasHeader, ChainOperationsSkipHashtagsWithoutText) {
  HeaderFixture f;
  LocalizationTable table;
  table.Parse(SystemLanguage::English, "t.jumps = JUMPS\nt.lutz = Lutz\nt.x = X\n");
  // "t.x" is left out here so that the English fallback can be tried further down.
  table.Parse(SystemLanguage::Russian, "t.jumps = ПРЫЖКИ\nt.lutz = ЛУТЦ\n");
  f.localization =
      f.scene.world.CreateObject("Own texts")->AddComponent<LocalizationManager>(table);
  // The fixture's header was built beside another manager, so it has to be pointed at this one
  // before the test's own ids can be found.
  f.header->localization_manager = f.localization;

  Hashtag* jumps = f.MakeHashtag("t.jumps");
  Hashtag* lutz = f.MakeHashtag("t.lutz");
  Hashtag* missing = f.MakeHashtag("t.missing");  // no text in any language
  Hashtag* empty = f.MakeHashtag("");

  f.header->ReplaceHashtag(jumps);
  f.header->AddHashtag(lutz);
  EXPECT_EQ(f.Shown(), "JUMPS Lutz");
  // Three ways of having no text: an id that is in no table, an empty id and a null pointer.
  for (const Hashtag* without_text : {missing, empty, static_cast<Hashtag*>(nullptr)}) {
    f.header->AddHashtag(without_text);
    // Replacing is the telling case: it must leave the two hashtags in place, not clear the chain
    // and then find nothing to add.
    f.header->ReplaceHashtag(without_text);
    f.header->RemoveHashtag(without_text);
  }
  EXPECT_EQ(f.header->Chain_hashtags().size(), 2u);
  EXPECT_EQ(f.Shown(), "JUMPS Lutz");

  f.header->UpdateHashtagsWithAlternativeSeparator();
  EXPECT_EQ(f.Shown(), "JUMPS / Lutz");
  f.header->RemoveHashtag(f.MakeHashtag("t.x"));  // has a text, not in the chain
  EXPECT_EQ(f.header->Chain_hashtags().size(), 2u);
  // Taking out the first of two must also take its separator, so "JUMPS / Lutz" becomes "Lutz"
  // with nothing left in front.
  f.header->RemoveHashtag(jumps);
  EXPECT_EQ(f.Shown(), "Lutz");

  // Upper-case texts come out with one capital; a single character stays as it is.
  f.localization->Current_language(SystemLanguage::Russian);
  f.header->ReplaceHashtag(jumps);
  f.header->AddHashtag(lutz);
  // The table holds "ПРЫЖКИ" and "ЛУТЦ"; the first letter of the line is kept and the rest
  // lowered, across both hashtags.
  f.header->TranslateHashtags();
  EXPECT_EQ(f.Shown(), "Прыжки лутц");
  f.header->ReplaceHashtag(LocalizedString{"t.x"});  // English fallback: "X"
  f.header->ConvertHashtagsToLowerCase();
  EXPECT_EQ(f.Shown(), "X");

  f.header->ClearHashtags();
  EXPECT_TRUE(f.header->Chain_hashtags().empty());
  EXPECT_EQ(f.Shown(), "");
}

TEST(CanvasHeader, TranslatedChainEndsEachHashtagWithABlank) {
  HeaderFixture f;
  // An empty chain gives an empty string, not a lone blank.
  EXPECT_EQ(f.header->GetTranslatedHashtagsInto(SystemLanguage::Russian), "");
  f.header->ReplaceHashtag(
      DictionaryActions::Instance(f.scene.world)->GetHashtag(FigureSkatingAction::ToeLoop));
  f.header->AddHashtag(
      DictionarySpins::Instance(f.scene.world)->GetHashtag(FigureSkatingSpin::Clockwise));
  // Into another language than the shown one.
  EXPECT_EQ(f.header->GetTranslatedHashtagsInto(SystemLanguage::Russian),
            "Тулуп По часовой стрелке ");
  EXPECT_EQ(f.header->GetTranslatedHashtagsInto(SystemLanguage::French),
            "Boucle piquée Sens horaire ");
  // Translating only returns text: the bar still shows English, with one blank between the
  // hashtags and none at the end.
  EXPECT_EQ(f.Shown(), "Toe loop Clockwise");
}

TEST(CanvasHeader, BackButtonRunsTheLastBackAction) {
  HeaderFixture f;
  std::vector<std::string> ran;
  f.actions->AddAction(BoundAction::Free([&] { ran.push_back("menu"); }));
  f.actions->AddAction(BoundAction::Free([&] { ran.push_back("player"); }));
  // "player" was added last, so it alone runs; one press must not go on to "menu".
  f.header->Back_button()->On_click().Invoke();
  EXPECT_EQ(ran, std::vector<std::string>{"player"});
  EXPECT_TRUE(f.header->Back_button()->Interactable());  // its pressed look dropped, usable
}

TEST(CanvasHeader, LastDialogDisablesBackAndHidesHelpUnlessQuitting) {
  HeaderFixture f;
  bool helped = false;
  f.header->SetHelpAction([&] { helped = true; });
  ASSERT_TRUE(f.header->Help_button_shown());
  f.header->Help_button()->On_click().Invoke();
  EXPECT_TRUE(helped);

  const DialogLocalizedKit kit = f.localization->Dialog_application_quit();
  // With a single action in the back list there is no screen to go back to, and this is the
  // condition under which a dialog takes the back and help buttons away.
  f.actions->AddAction(BoundAction::Free([] {}));  // the menu's, alone
  f.dialog->Show(
      kit, [] {}, [] {});
  EXPECT_FALSE(f.header->Back_button()->Interactable());
  EXPECT_FALSE(f.header->Help_button_shown());
  f.dialog->Hide();
  EXPECT_TRUE(f.header->Back_button()->Interactable());
  EXPECT_TRUE(f.header->Help_button_shown());

  // Answered with quitting: the bar stays as it was while the application ends.
  f.dialog->Show(
      kit, [] {}, [] {});
  // Set before Hide, because the header looks at the state when the dialog closes to decide
  // whether to restore its buttons.
  f.application->state = ApplicationState::Quitting;
  f.dialog->Hide();
  EXPECT_FALSE(f.header->Back_button()->Interactable());
  EXPECT_FALSE(f.header->Help_button_shown());

  // With a screen above the menu a dialog leaves the bar alone.
  f.application->state = ApplicationState::Working;
  // The quitting case above left the back button suspended, so it has to be resumed by hand before
  // the next case can show that a dialog leaves it usable.
  f.header->ResumeBackButtonActivity();
  // The second action in the list stands for a screen above the menu.
  f.actions->AddAction(BoundAction::Free([] {}));
  f.dialog->Show(
      kit, [] {}, [] {});
  EXPECT_TRUE(f.header->Back_button()->Interactable());
  f.dialog->Hide();
}

TEST(CanvasHeader, HelpButtonIsOfferedOnlyWithSomethingToOpen) {
  HeaderFixture f;
  EXPECT_FALSE(f.header->Help_button_shown());
  // One action alone makes the dialog suspend the bar and restore it on Hide, which is the path
  // that could wrongly bring up a help button with no action behind it.
  f.actions->AddAction(BoundAction::Free([] {}));
  const DialogLocalizedKit kit = f.localization->Dialog_application_quit();
  f.dialog->Show(kit, [] {});
  f.dialog->Hide();
  EXPECT_FALSE(f.header->Help_button_shown());  // shown again only with an action
}

TEST(CanvasHeader, SearchButtonsSwapWhileEditingAndCancelClearsTheField) {
  HeaderFixture f;
  engine::ui::InputField* field = f.header->Search_input_field();
  std::vector<std::string> searched;
  // Records every report in order, so the last check also catches a change reported twice or not
  // at all.
  f.header->on_search_text_changed.Add([&](const std::string& text) { searched.push_back(text); });
  ASSERT_TRUE(f.Visible(f.header->start_search_button.Get()));
  ASSERT_FALSE(f.Visible(f.header->cancel_input_button.Get()));

  // Both steps are needed: selecting the field alone does not begin an edit, the change of its
  // text while selected does.
  f.scene.events->SetSelected(&field->Object());
  field->Content("лу");
  EXPECT_FALSE(f.Visible(f.header->start_search_button.Get()));
  EXPECT_TRUE(f.Visible(f.header->cancel_input_button.Get()));
  EXPECT_EQ(f.header->Header_state(), HeaderState::Search);
  EXPECT_TRUE(f.application->input_field_active);

  // The edit ends: the buttons swap back 0.1 s later, not at once.
  f.scene.events->SetSelected(nullptr);
  // Half of the 0.1 s delay: the cancel button must still be there, while the application already
  // knows that the edit is over.
  f.scene.Frame(0.05f);
  EXPECT_TRUE(f.Visible(f.header->cancel_input_button.Get()));
  EXPECT_FALSE(f.application->input_field_active);  // one frame after the edit ended
  // 0.05 + 2 × 0.05 = 0.15 s since the edit ended, safely past the delay.
  f.scene.Frames(2, 0.05f);
  EXPECT_TRUE(f.Visible(f.header->start_search_button.Get()));
  EXPECT_FALSE(f.Visible(f.header->cancel_input_button.Get()));
  // Ending an edit keeps the typed text; only the cancel button clears it.
  EXPECT_EQ(f.header->Search_text(), "лу");

  field->Content("лут");
  // Raised by hand, so the check below proves that cancelling itself lowers it rather than finding
  // it already low.
  f.application->input_field_active = true;
  f.header->cancel_input_button.Get()->On_click().Invoke();
  EXPECT_EQ(field->Content(), "");
  EXPECT_EQ(f.header->Header_state(), HeaderState::Hashtags);
  EXPECT_FALSE(f.application->input_field_active);
  EXPECT_FALSE(f.Visible(f.header->cancel_input_button.Get()));
  EXPECT_TRUE(f.Visible(f.header->start_search_button.Get()));
  // Three changes of text, three reports: the end of the edit adds none, and cancelling reports
  // the empty string so that listeners can drop their results.
  EXPECT_EQ(searched, (std::vector<std::string>{"лу", "лут", ""}));
}

TEST(CanvasInputField, TellsTheApplicationWhileTextIsEdited) {
  UiTestWorld scene;
  auto* application = scene.world.CreateObject("Application")->AddComponent<FakeApplication>();
  engine::SceneObject* object = scene.world.CreateObject("Field");
  auto* field = object->AddComponent<engine::ui::InputField>();
  // The reporter sits on the same object as the input field it watches, without any header, so the
  // reports seen here come from it alone.
  object->AddComponent<CanvasInputField>();
  scene.Frame();

  scene.events->SetSelected(object);
  EXPECT_FALSE(application->input_field_active);  // selecting is not yet editing
  field->Content("a");
  EXPECT_TRUE(application->input_field_active);
  // The end of the edit is reported one frame late, so code that asks within the same frame still
  // sees the text field as active.
  scene.events->SetSelected(nullptr);
  EXPECT_TRUE(application->input_field_active);  // still in the frame the edit ended
  scene.Frame();
  EXPECT_FALSE(application->input_field_active);
}

TEST(CanvasHeader, NarrowBarFoldsTheSearchFieldIntoItsButton) {
  HeaderFixture f({720, 1280});
  f.scene.Frame();
  // Everything below depends on the folded layout, so the test stops here if the window did not
  // produce it.
  ASSERT_TRUE(f.header->Search_is_compact());
  engine::SceneObject* field_frame = f.header->search_field_frame.Get();
  EXPECT_FALSE(field_frame->Active_self());
  EXPECT_TRUE(f.header->Panel_hashtags()->Active_self());

  f.header->start_search_button.Get()->On_click().Invoke();
  EXPECT_EQ(f.header->Header_state(), HeaderState::Search);
  EXPECT_TRUE(field_frame->Active_self());
  EXPECT_FALSE(f.header->Panel_hashtags()->Active_self());
  // One click both unfolds the field and focuses it, so the user can type without a second tap.
  EXPECT_TRUE(f.header->Search_input_field()->Is_focused());

  // Left empty, the field folds back once the edit ends.
  f.scene.events->SetSelected(nullptr);
  // 0.15 s, past the 0.1 s after which the end of an edit takes effect.
  f.scene.Frames(3, 0.05f);
  EXPECT_EQ(f.header->Header_state(), HeaderState::Hashtags);
  EXPECT_FALSE(field_frame->Active_self());
  EXPECT_TRUE(f.header->Panel_hashtags()->Active_self());

  // A wide window shows both side by side.
  HeaderFixture wide;
  // This second fixture has its own world and the default 2400 × 1080 window, so the folded bar
  // above cannot influence it.
  EXPECT_FALSE(wide.header->Search_is_compact());
  EXPECT_TRUE(wide.header->search_field_frame.Get()->Active_self());
  EXPECT_TRUE(wide.header->Panel_hashtags()->Active_self());
}

}  // namespace
}  // namespace orvant::velmora::modules::generic
