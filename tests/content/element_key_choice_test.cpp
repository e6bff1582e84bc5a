/*
 * Checks how a typed key such as "Man-Lutz-3" becomes an element of the catalogue and then the
 * user's current choice. The lookup splits the key into avatar, action and feature and searches
 * either a running AssetsManager or a plain list of avatar groups. It answers with an element or
 * with an error text, and a failed lookup must not offer a similar element instead. ChooseElement
 * then carries the found element into the details without touching the spin.
 */
#include "content/element_key_choice.h"

#include <gtest/gtest.h>

#include "content/assets_manager.h"
#include "core/model_figure_skater_details.h"
#include "engine/core/world.h"

namespace orvant::velmora {
namespace {

namespace engine = ::velmora::engine;

TEST(ElementKeyChoice, StudioKeysFindTheirCatalogueEntry) {
  engine::World world;
  auto* assets = world.CreateObject("Assets Manager")->AddComponent<AssetsManager>();
  struct Case {
    const char* key;
    AvatarType avatar;
    FigureSkatingAction action;
    FigureSkatingFeature feature;
  };
  // The rows vary the letter case, which must not matter. "toeloop" is one word because the dash
  // separates the parts, and "Waltz" takes the place of the number of turns.
  const Case cases[] = {
      {"Man-Lutz-3", AvatarType::Man, FigureSkatingAction::Lutz,
       FigureSkatingFeature::Jump_3_Turns},
      {"Woman-Axel-Waltz", AvatarType::Woman, FigureSkatingAction::Axel,
       FigureSkatingFeature::Waltz_jump},
      {"dummy-toeloop-1", AvatarType::Dummy, FigureSkatingAction::ToeLoop,
       FigureSkatingFeature::Jump_1_Turn},
      {"WOMAN-SALCHOW-4", AvatarType::Woman, FigureSkatingAction::Salchow,
       FigureSkatingFeature::Jump_4_Turns},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.key);
    const ElementKeyChoice choice = FindElementByKey(*assets, c.key);
    // Stops the test on a failed lookup, because the element is dereferenced below.
    ASSERT_TRUE(choice.Found()) << choice.error;
    EXPECT_TRUE(choice.error.empty());
    EXPECT_EQ(choice.element->Avatar_type, c.avatar);
    EXPECT_EQ(choice.element->Action, c.action);
    EXPECT_EQ(choice.element->Feature, c.feature);
    EXPECT_EQ(choice.element->Option, FigureSkatingOption::None);
  }
}

// Unknown names never fall back to another element (the group lookup by type
// would answer the first group for an avatar without one).
TEST(ElementKeyChoice, UnknownKeysSayWhy) {
  engine::World world;
  auto* assets = world.CreateObject("Assets Manager")->AddComponent<AssetsManager>();
  // The first three keys have the wrong number of parts: none, two and four, as an option is not
  // part of a key. The next three each hold one unknown word. The last two are made of known
  // words, but the catalogue has no such element.
  const std::pair<const char*, const char*> cases[] = {
      {"", "expected <Avatar>-<Action>-<Feature>"},
      {"Man-Lutz", "expected <Avatar>-<Action>-<Feature>"},
      {"Man-Lutz-3-Study", "expected <Avatar>-<Action>-<Feature>"},
      {"Robot-Lutz-3", "no such avatar"},
      {"Man-Spiral-3", "no such jump"},
      {"Man-Lutz-5", "the turns are 1 to 4 or Waltz"},
      {"Man-Lutz-Waltz", "not in the catalogue"},
      {"Boy-Axel-2", "not in the catalogue"},
  };
  for (const auto& [key, why] : cases) {
    SCOPED_TRACE(key);
    const ElementKeyChoice choice = FindElementByKey(*assets, key);
    EXPECT_FALSE(choice.Found());
    EXPECT_NE(choice.error.find(why), std::string::npos) << choice.error;
    // Each message also shows a valid key as an example, whatever the reason for the refusal.
    EXPECT_NE(choice.error.find("Man-Lutz-3"), std::string::npos) << choice.error;
  }
  // Pins the number itself, since an exit code is read outside the program.
  EXPECT_EQ(kUnknownElementExitCode, 2);
}

// Before a World exists the default groups answer as the running manager does.
TEST(ElementKeyChoice, DefaultGroupsAnswerWithoutAWorld) {
  // The list stays in a named variable for as long as the found element is read.
  std::vector<AvatarGroup> groups = AssetsManager::DefaultAvatarGroups();
  const ElementKeyChoice found = FindElementByKey(groups, "Man-Axel-Waltz");
  ASSERT_TRUE(found.Found()) << found.error;
  EXPECT_EQ(found.element->Avatar_type, AvatarType::Man);
  EXPECT_EQ(found.element->Feature, FigureSkatingFeature::Waltz_jump);
  // The default groups have no such element for Girl, and the lookup must say so rather than
  // answer with another avatar's.
  EXPECT_FALSE(FindElementByKey(groups, "Girl-Axel-1").Found());
}

TEST(ElementKeyChoice, ChoosingKeepsTheUsersSpin) {
  engine::World world;
  auto* assets = world.CreateObject("Assets Manager")->AddComponent<AssetsManager>();
  auto* details = world.CreateObject("Details")->AddComponent<ModelFigureSkaterDetails>();
  // Set before the choice, so that an overwritten spin would show in the last check.
  details->Spin(FigureSkatingSpin::Clockwise);
  const ElementKeyChoice choice = FindElementByKey(*assets, "Woman-Flip-2");
  ASSERT_TRUE(choice.Found());
  ChooseElement(*details, *choice.element);
  EXPECT_EQ(details->Avatar(), AvatarType::Woman);
  EXPECT_EQ(details->Action(), FigureSkatingAction::Flip);
  EXPECT_EQ(details->Feature(), FigureSkatingFeature::Jump_2_Turns);
  EXPECT_EQ(details->Spin(), FigureSkatingSpin::Clockwise);
}

}  // namespace
}  // namespace orvant::velmora
