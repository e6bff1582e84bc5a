/*
 * Pins down the built-in catalogue of elements and the starting values of the types that identify
 * an element or a skater. The catalogue test walks each avatar's group and compares it by position
 * with the first group, so the groups must keep the same elements in the same order. The identity
 * test then covers exact matching, the standard pose and the defaults, which differ between types:
 * an element starts without a spin, a skater starts counterclockwise.
 */
#include "core/element_catalogue.h"

#include <gtest/gtest.h>

#include "core/model_figure_skater_details.h"
#include "core/model_figure_skater_identity.h"

namespace orvant::velmora {
namespace {

TEST(ElementCatalogue, ThreeGroupsOfTheSameTwentyFiveElements) {
  const std::vector<DefaultAvatarGroup> groups = ElementCatalogue::DefaultAvatarGroups();
  ASSERT_EQ(groups.size(), 3u);
  // The order of the groups is part of the check, since the loop pairs both arrays with them by
  // index.
  const AvatarType avatars[] = {AvatarType::Dummy, AvatarType::Man, AvatarType::Woman};
  const int recording_indices[] = {1, 0, 0};
  for (std::size_t g = 0; g < groups.size(); ++g) {
    const DefaultAvatarGroup& group = groups[g];
    EXPECT_EQ(group.Avatar_type, avatars[g]);
    EXPECT_EQ(group.Avatar_color_index, 0);
    EXPECT_EQ(group.Recording_color_index, recording_indices[g]);
    EXPECT_EQ(group.Trail_body_parts, (std::vector<BodyPart>{BodyPart::LWrist, BodyPart::RWrist,
                                                             BodyPart::LAnkle, BodyPart::RAnkle}));
    // Stops on a wrong size before anything is indexed. The first pass checks the Dummy group
    // itself, so later passes can read it at the same index.
    ASSERT_EQ(group.Model_elements.size(), 25u);
    for (std::size_t i = 0; i < group.Model_elements.size(); ++i) {
      const ModelElement& e = group.Model_elements[i];
      // The reference for action and feature. In the first pass a group is compared with itself,
      // so these two comparisons count only for Man and Woman.
      const ModelElement& dummy = groups[0].Model_elements[i];
      EXPECT_EQ(e.Avatar_type, avatars[g]) << i;
      EXPECT_EQ(e.Action, dummy.Action) << i;
      EXPECT_EQ(e.Feature, dummy.Feature) << i;
      EXPECT_EQ(e.Option, FigureSkatingOption::None) << i;
      EXPECT_EQ(e.Spin, FigureSkatingSpin::Counterclockwise) << i;
      // Each element is marked as coming from a bundle while its asset name is empty and no model
      // is active or being made.
      EXPECT_TRUE(e.Is_asset_bundle) << i;
      EXPECT_TRUE(e.Asset_name.empty()) << i;
      EXPECT_FALSE(e.Active_model) << i;
      EXPECT_FALSE(e.Is_instantiating) << i;
    }
  }
  // The waltz jump is offered with Axel only.
  int waltz = 0;
  // Looking at one group is enough, because the loop above has matched the actions and features of
  // all three.
  for (const ModelElement& e : groups[2].Model_elements) {
    if (e.Feature == FigureSkatingFeature::Waltz_jump) {
      ++waltz;
      EXPECT_EQ(e.Action, FigureSkatingAction::Axel);
    }
  }
  EXPECT_EQ(waltz, 1);
}

TEST(ElementIdentity, DefaultsAndStandardReference) {
  const ModelElement element;
  EXPECT_TRUE(element.Is_asset_bundle);
  EXPECT_EQ(element.Avatar_type, AvatarType::Dummy);
  EXPECT_EQ(element.Spin, FigureSkatingSpin::None);
  EXPECT_TRUE(element.Matches(AvatarType::Dummy, FigureSkatingAction::None,
                              FigureSkatingFeature::None, FigureSkatingOption::None,
                              FigureSkatingSpin::None));
  // Differs from the call above in the spin alone and must fail: None is compared like any other
  // value and does not match everything.
  EXPECT_FALSE(element.Matches(AvatarType::Dummy, FigureSkatingAction::None,
                               FigureSkatingFeature::None, FigureSkatingOption::None,
                               FigureSkatingSpin::Counterclockwise));

  const ModelFigureSkaterIdentity skater;
  EXPECT_EQ(skater.Spin(), FigureSkatingSpin::Counterclockwise);
  EXPECT_EQ(skater.Feature(), FigureSkatingFeature::None);
  EXPECT_FALSE(skater.Is_standard());
  // Clockwise is passed on purpose, since the default spin would not show that the argument is
  // used.
  const ModelFigureSkaterIdentity standard(FigureSkatingAction::Idle,
                                           FigureSkatingFeature::Standard,
                                           FigureSkatingOption::None, FigureSkatingSpin::Clockwise);
  EXPECT_TRUE(standard.Is_standard());
  EXPECT_EQ(standard.Spin(), FigureSkatingSpin::Clockwise);

  ModelFigureSkaterDetails details;
  EXPECT_EQ(details.Avatar(), AvatarType::Dummy);
  EXPECT_EQ(details.Action(), FigureSkatingAction::None);
  // Compared as a number, so renumbering this enum value would fail here.
  EXPECT_EQ(ToInt(details.Feature()), -1);
  EXPECT_EQ(details.Option(), FigureSkatingOption::None);
  EXPECT_EQ(details.Spin(), FigureSkatingSpin::Counterclockwise);
  // The same name reads without an argument and writes with one. The write must land in the public
  // field, which is read directly below.
  details.Feature(FigureSkatingFeature::Jump_3_Turns);
  details.Spin(FigureSkatingSpin::Clockwise);
  EXPECT_EQ(details.feature, FigureSkatingFeature::Jump_3_Turns);
  EXPECT_EQ(details.Spin(), FigureSkatingSpin::Clockwise);
}

}  // namespace
}  // namespace orvant::velmora
