/*
 * Checks the dictionaries that link actions, features and spins to texts. A lookup scans the
 * entries for the enum value, takes the text id of the first match, and has the
 * LocalizationManager of the same world translate it into the current language, with English as
 * the fallback. A gap anywhere along that way gives a null pointer or an empty text, not a
 * failure. Each world also has its own instance of a dictionary.
 */
#include <gtest/gtest.h>

#include "core/dictionary_actions.h"
#include "core/dictionary_features.h"
#include "core/dictionary_spins.h"
#include "engine/core/world.h"
#include "presentation/localization_manager.h"

namespace orvant::velmora {
namespace {

using modules::generic::LocalizationManager;
using modules::generic::LocalizationTable;
using modules::generic::SystemLanguage;

class DictionariesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    LocalizationTable table;
    table.Parse(SystemLanguage::English, "axel = Axel\nflip = Flip\nccw = counterclockwise\n");
    // German gets only one of the ids, so that flip has to fall back to English.
    table.Parse(SystemLanguage::German, "axel = Axel (de)\n");
    localization_ = world_.CreateObject("Localization")->AddComponent<LocalizationManager>(table);
  }

  engine::World world_;
  LocalizationManager* localization_ = nullptr;
};

TEST_F(DictionariesTest, FirstEntryWinsAndMissingValuesYieldNothing) {
  auto* actions = world_.CreateObject("Actions")->AddComponent<DictionaryActions>();
  // Axel appears twice with different ids. If the last entry won, the text would be Flip instead
  // of Axel.
  actions->actions = {{FigureSkatingAction::Axel, nullptr, {"axel"}},
                      {FigureSkatingAction::Flip, nullptr, {"flip"}},
                      {FigureSkatingAction::Axel, nullptr, {"flip"}}};
  // Stops the test on null, because the next line dereferences the result.
  ASSERT_NE(actions->GetLocalizedText(FigureSkatingAction::Axel), nullptr);
  EXPECT_EQ(actions->GetLocalizedText(FigureSkatingAction::Axel)->id, "axel");
  EXPECT_EQ(actions->GetTranslation(FigureSkatingAction::Axel), "Axel");
  // The language changes after the dictionary was used, so the translation must be looked up at
  // each call and not kept.
  localization_->Current_language(SystemLanguage::German);
  EXPECT_EQ(actions->GetTranslation(FigureSkatingAction::Axel), "Axel (de)");
  EXPECT_EQ(actions->GetTranslation(FigureSkatingAction::Flip),
            "Flip");  // English fallback
  EXPECT_EQ(actions->GetLocalizedText(FigureSkatingAction::Lutz), nullptr);
  EXPECT_EQ(actions->GetHashtag(FigureSkatingAction::Lutz), nullptr);
  EXPECT_EQ(actions->GetHashtag(FigureSkatingAction::Axel),
            nullptr);  // entry without hashtag
  EXPECT_EQ(actions->GetTranslation(FigureSkatingAction::Lutz), "");

  auto* features = world_.CreateObject("Features")->AddComponent<DictionaryFeatures>();
  // An entry with an empty id is still an entry: the lookup returns a pointer while the
  // translation is empty. A value without an entry gives null instead.
  features->features = {{FigureSkatingFeature::Jump_2_Turns, nullptr, {}}};
  EXPECT_NE(features->GetLocalizedText(FigureSkatingFeature::Jump_2_Turns), nullptr);
  EXPECT_EQ(features->GetTranslation(FigureSkatingFeature::Jump_2_Turns),
            "");  // empty asset
  EXPECT_EQ(features->GetLocalizedText(FigureSkatingFeature::None), nullptr);

  auto* spins = world_.CreateObject("Spins")->AddComponent<DictionarySpins>();
  spins->spins = {{FigureSkatingSpin::Counterclockwise, nullptr, {"ccw"}}};
  EXPECT_EQ(spins->GetTranslation(FigureSkatingSpin::Counterclockwise), "counterclockwise");
  EXPECT_EQ(spins->GetTranslation(FigureSkatingSpin::Clockwise), "");
}

TEST_F(DictionariesTest, FirstDictionaryIsTheInstanceAndIsFoundWhenUnregistered) {
  auto* first = world_.CreateObject("First")->AddComponent<DictionarySpins>();
  // A later dictionary does not take the place of the first.
  world_.CreateObject("Second")->AddComponent<DictionarySpins>();
  EXPECT_EQ(DictionarySpins::Instance(world_), first);

  world_.Destroy(first);
  world_.Frame(1.0f / 30.0f);
  // The destroyed one has left the registry; the remaining one is found and
  // registered.
  DictionarySpins* found = DictionarySpins::Instance(world_);
  ASSERT_NE(found, nullptr);
  // Only the address is compared; first must not be dereferenced once it has been destroyed.
  EXPECT_NE(found, first);
  // No such dictionary was created in this world, so the lookup gives null and does not make one.
  EXPECT_EQ(DictionaryActions::Instance(world_), nullptr);
}

TEST_F(DictionariesTest, TranslationWithoutLocalizationManagerIsEmpty) {
  // A second world with no manager of its own. The one in the fixture's world knows this id, so an
  // empty result shows that worlds do not share managers.
  engine::World bare;
  auto* actions = bare.CreateObject("Actions")->AddComponent<DictionaryActions>();
  actions->actions = {{FigureSkatingAction::Axel, nullptr, {"axel"}}};
  EXPECT_EQ(actions->GetTranslation(FigureSkatingAction::Axel), "");
}

}  // namespace
}  // namespace orvant::velmora
