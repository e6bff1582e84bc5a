/*
 * Checks the element catalogue, the text keys that identify its entries and the display texts.
 * Every entry of every default avatar goes through ElementKey and ParseElementKey and must come
 * back equal, so the two functions have to change together.
 */
#include "tools/studio/element.h"

#include <gtest/gtest.h>

namespace velmora::studio {

TEST(DefaultCatalogue, TwentyFiveElementsInCatalogueOrder) {
  const auto elements = DefaultCatalogue(AvatarType::Woman);
  // Asserted, not just expected, because the lines below index up to 24 and would read past the
  // end of a shorter list.
  ASSERT_EQ(elements.size(), 25u);
  EXPECT_EQ(elements[4].feature, FigureSkatingFeature::Waltz_jump);
  EXPECT_EQ(elements[4].action, FigureSkatingAction::Axel);
  EXPECT_EQ(elements[5].action, FigureSkatingAction::Flip);
  EXPECT_EQ(elements[24].action, FigureSkatingAction::ToeLoop);
  EXPECT_EQ(elements[24].feature, FigureSkatingFeature::Jump_4_Turns);
  for (const ElementId& e : elements) {
    EXPECT_EQ(e.avatar, AvatarType::Woman);
    EXPECT_EQ(e.spin, FigureSkatingSpin::Counterclockwise);
    EXPECT_EQ(e.option, FigureSkatingOption::None);
  }
}

TEST(ElementKey, RoundTripsAndRejectsUnknownNames) {
  for (AvatarType avatar : DefaultAvatars()) {
    for (const ElementId& e : DefaultCatalogue(avatar)) {
      const auto parsed = ParseElementKey(ElementKey(e));
      ASSERT_TRUE(parsed.has_value()) << ElementKey(e);
      EXPECT_EQ(*parsed, e);
    }
  }
  // Case does not matter here, although the catalogue's own keys are capitalised.
  EXPECT_EQ(ParseElementKey("man-toeloop-2")->action, FigureSkatingAction::ToeLoop);
  EXPECT_FALSE(ParseElementKey("Man-Flip-Waltz"));
  EXPECT_FALSE(ParseElementKey("Man-Flip-5"));
  EXPECT_FALSE(ParseElementKey("Robot-Flip-1"));
  EXPECT_FALSE(ParseElementKey("Man-Spin-1"));
  // A key without action and feature gives an empty optional, not a partly filled element.
  EXPECT_FALSE(ParseElementKey("Man"));
}

TEST(ElementTexts, FixedTexts) {
  EXPECT_EQ(ActionText(FigureSkatingAction::ToeLoop), "TOE LOOP");
  EXPECT_EQ(ActionText(FigureSkatingAction::Walk), "");
  EXPECT_EQ(FeatureText(FigureSkatingFeature::Jump_1_Turn), "1 Turn");
  EXPECT_EQ(FeatureText(FigureSkatingFeature::None), "");
}

}  // namespace velmora::studio
