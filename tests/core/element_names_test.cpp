/*
 * Checks the texts that element names are made of: the lookups for avatar, action, feature, option
 * and body part, and the name BaseName joins from them. One test walks the woman's default
 * catalogue side by side with a fixed table, so the order of the catalogue is checked along with
 * its texts. The other passes values that have no text and shows how the gaps appear in the joined
 * name. The tests share no state, only BaseName.
 */
#include "core/element_names.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

#include "core/element_catalogue.h"

namespace orvant::velmora {
namespace {

// The content's base name of an element: avatar, action text and feature text
// separated by blanks, then a blank and the option text when there is an
// option.
std::string BaseName(const ModelElement& e) {
  std::string name = std::string(ElementNames::AvatarTypeName(e.Avatar_type)) + " " +
                     std::string(ElementNames::ActionText(e.Action)) + " " +
                     std::string(ElementNames::FeatureText(e.Feature));
  // The option is judged by its value, not by whether its text is empty. An option such as
  // Muscles, which has no text, therefore still adds its blank.
  if (e.Option != FigureSkatingOption::None) {
    name += " " + std::string(ElementNames::OptionText(e.Option));
  }
  return name;
}

TEST(ElementNames, TextsOfEveryCatalogueElement) {
  struct Row {
    FigureSkatingAction action;
    FigureSkatingFeature feature;
    const char* action_text;
    const char* feature_text;
  };
  using A = FigureSkatingAction;
  using F = FigureSkatingFeature;
  // Rows are matched to the catalogue by index, so they follow its order: actions grouped, turns
  // rising, and Waltz Jump as the fifth Axel row. Axel gives 5 rows and the other five actions 4
  // each, which makes 25. A change to the catalogue needs the same change here.
  const Row rows[25] = {
      {A::Axel, F::Jump_1_Turn, "AXEL", "1 Turn"},
      {A::Axel, F::Jump_2_Turns, "AXEL", "2 Turns"},
      {A::Axel, F::Jump_3_Turns, "AXEL", "3 Turns"},
      {A::Axel, F::Jump_4_Turns, "AXEL", "4 Turns"},
      {A::Axel, F::Waltz_jump, "AXEL", "Waltz Jump"},
      {A::Flip, F::Jump_1_Turn, "FLIP", "1 Turn"},
      {A::Flip, F::Jump_2_Turns, "FLIP", "2 Turns"},
      {A::Flip, F::Jump_3_Turns, "FLIP", "3 Turns"},
      {A::Flip, F::Jump_4_Turns, "FLIP", "4 Turns"},
      {A::Loop, F::Jump_1_Turn, "LOOP", "1 Turn"},
      {A::Loop, F::Jump_2_Turns, "LOOP", "2 Turns"},
      {A::Loop, F::Jump_3_Turns, "LOOP", "3 Turns"},
      {A::Loop, F::Jump_4_Turns, "LOOP", "4 Turns"},
      {A::Lutz, F::Jump_1_Turn, "LUTZ", "1 Turn"},
      {A::Lutz, F::Jump_2_Turns, "LUTZ", "2 Turns"},
      {A::Lutz, F::Jump_3_Turns, "LUTZ", "3 Turns"},
      {A::Lutz, F::Jump_4_Turns, "LUTZ", "4 Turns"},
      {A::Salchow, F::Jump_1_Turn, "SALCHOW", "1 Turn"},
      {A::Salchow, F::Jump_2_Turns, "SALCHOW", "2 Turns"},
      {A::Salchow, F::Jump_3_Turns, "SALCHOW", "3 Turns"},
      {A::Salchow, F::Jump_4_Turns, "SALCHOW", "4 Turns"},
      {A::ToeLoop, F::Jump_1_Turn, "TOE LOOP", "1 Turn"},
      {A::ToeLoop, F::Jump_2_Turns, "TOE LOOP", "2 Turns"},
      {A::ToeLoop, F::Jump_3_Turns, "TOE LOOP", "3 Turns"},
      {A::ToeLoop, F::Jump_4_Turns, "TOE LOOP", "4 Turns"},
  };
  const std::vector<ModelElement> elements =
      ElementCatalogue::DefaultModelElements(AvatarType::Woman);
  // This has to be an assertion that ends the test, because the loop reads rows at the indices of
  // elements and a longer catalogue would run past the end of the array.
  ASSERT_EQ(elements.size(), std::size(rows));
  // A set drops duplicates, so its size falls behind the number of elements as soon as two of them
  // share a name.
  std::set<std::string> names;
  for (std::size_t i = 0; i < elements.size(); ++i) {
    const ModelElement& e = elements[i];
    EXPECT_EQ(e.Action, rows[i].action) << i;
    EXPECT_EQ(e.Feature, rows[i].feature) << i;
    EXPECT_EQ(ElementNames::ActionText(e.Action), rows[i].action_text) << i;
    EXPECT_EQ(ElementNames::FeatureText(e.Feature), rows[i].feature_text) << i;
    EXPECT_EQ(ElementNames::OptionText(e.Option), "") << i;
    names.insert(BaseName(e));
  }
  // Every element of one avatar has its own archive name.
  EXPECT_EQ(names.size(), elements.size());
  // Index 1 is the second row, the Axel with two turns. This also covers the avatar part of the
  // name, which the loop never compares with a fixed text.
  EXPECT_EQ(BaseName(elements[1]), "Woman AXEL 2 Turns");
}

TEST(ElementNames, ValuesWithoutTextYieldEmptyText) {
  // 42 belongs to no named action. Brace initialisation can still make such a value, and the
  // lookup has to answer it with an empty text.
  for (FigureSkatingAction action : {FigureSkatingAction::None, FigureSkatingAction::Idle,
                                     FigureSkatingAction::Walk, FigureSkatingAction{42}}) {
    EXPECT_EQ(ElementNames::ActionText(action), "") << ToInt(action);
  }
  EXPECT_EQ(ElementNames::FeatureText(FigureSkatingFeature::None), "");
  // Zero is not None, which is -1, nor a jump, since those start at 1. A zeroed feature therefore
  // falls into a gap of the enumeration.
  EXPECT_EQ(ElementNames::FeatureText(FigureSkatingFeature{0}), "");
  EXPECT_EQ(ElementNames::FeatureText(FigureSkatingFeature::Standard), "Standard");
  EXPECT_EQ(ElementNames::OptionText(FigureSkatingOption::Study), "Study");
  EXPECT_EQ(ElementNames::OptionText(FigureSkatingOption::Muscles), "");
  EXPECT_EQ(ElementNames::AvatarTypeName(AvatarType{7}), "");
  EXPECT_EQ(ElementNames::BodyPartName(BodyPart::RAnkle), "RAnkle");
  // Body is the last part with 21, so 22 and -1 lie just outside the two ends of the range.
  EXPECT_EQ(ElementNames::BodyPartName(BodyPart{22}), "");
  EXPECT_EQ(ElementNames::BodyPartName(BodyPart{-1}), "");

  // An action without text leaves two blanks in a row; Muscles leaves a
  // trailing blank.
  ModelElement walk;
  walk.Avatar_type = AvatarType::Man;
  walk.Action = FigureSkatingAction::Walk;
  walk.Feature = FigureSkatingFeature::Jump_1_Turn;
  EXPECT_EQ(BaseName(walk), "Man  1 Turn");
  // The avatar is left unset here, and its default appears as Dummy in the expected name.
  ModelElement muscles;
  muscles.Action = FigureSkatingAction::Lutz;
  muscles.Feature = FigureSkatingFeature::Jump_3_Turns;
  muscles.Option = FigureSkatingOption::Muscles;
  EXPECT_EQ(BaseName(muscles), "Dummy LUTZ 3 Turns ");
  // A record whose feature was never set reads -1 and has no feature text.
  EXPECT_EQ(ToInt(ModelElement{}.Feature), -1);
  EXPECT_EQ(ElementNames::FeatureText(ModelElement{}.Feature), "");
}

}  // namespace
}  // namespace orvant::velmora
