#include "content/assets_properties.h"

#include <gtest/gtest.h>

#include <cstdint>

#include "engine/core/scene_object.h"
#include "engine/core/world.h"
#include "tests/content/color_expectations.h"

namespace orvant::velmora {
namespace {

namespace engine = ::velmora::engine;

using engine::Vec4;

using testing_colors::ExpectColor;
using testing_colors::Rgb;

class AssetsPropertiesTest : public ::testing::Test {
 protected:
  engine::World world;
  engine::World::Scope scope{world};
  AssetsProperties* properties =
      world.CreateObject("Element Properties")->AddComponent<AssetsProperties>();
};

TEST_F(AssetsPropertiesTest, BodyPartsTakeTheColourOfTheirSidesKit) {
  struct Case {
    BodyPart part;
    BodySide side;
    Vec4 color;
  };
  const Case cases[] = {
      {BodyPart::LWrist, BodySide::Left_side, Rgb(255, 245, 0)},
      {BodyPart::RAnkle, BodySide::Right_side, Rgb(255, 0, 0)},
      {BodyPart::Neck, BodySide::Central_axle, Rgb(255, 255, 255)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.part));
    const AnatomyColorKit* kit = properties->GetAnatomyColorKit(c.part);
    ASSERT_NE(kit, nullptr);
    EXPECT_EQ(kit->Body_side, c.side);
    EXPECT_FLOAT_EQ(kit->Line_width, 0.02f);
    EXPECT_FLOAT_EQ(kit->Joint_radius, 0.05f);
    ExpectColor(properties->GetAnatomyColor(c.part), c.color);
    ExpectColor(properties->GetAnatomyColor(c.side), c.color);
  }
  // A side without a kit draws white.
  EXPECT_EQ(properties->GetAnatomyColorKit(BodySide::Body), nullptr);
  ExpectColor(properties->GetAnatomyColor(BodySide::Body), Vec4(1.0f));
}

TEST_F(AssetsPropertiesTest, IndicesOutsideAPaletteMeanTheFirstEntry) {
  struct Case {
    int32_t index;
    int32_t stored;
  };
  const Case cases[] = {{-1, 0}, {0, 0}, {6, 6}, {7, 0}, {9, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.index);
    properties->SetTrailColor(BodyPart::RWrist, c.index);
    EXPECT_EQ(properties->GetTrailColorKit(BodyPart::RWrist)->Color_index, c.stored);
    ExpectColor(properties->GetTrailColor(BodyPart::RWrist), properties->Trail_colors()[c.stored]);
    ExpectColor(properties->GetTrailColor(c.index), properties->Trail_colors()[c.stored]);

    properties->SetAnatomyColor(BodySide::Left_side, c.index);
    EXPECT_EQ(properties->GetAnatomyColorKit(BodySide::Left_side)->Color_index, c.stored);
    ExpectColor(properties->GetAnatomyColor(c.index), properties->Anatomy_colors()[c.stored]);

    // Stored choices coming back from the settings are held to the palette too.
    properties->Trail_color_index(2, c.index);
    EXPECT_EQ(properties->Trail_color_choices()[2].color_index, c.stored);
    properties->Anatomy_color_index(0, c.index);
    EXPECT_EQ(properties->Anatomy_color_choices()[0].color_index, c.stored);
  }
  ExpectColor(properties->GetTrailColor(3), Rgb(195, 185, 0));
  // The other kits kept theirs.
  EXPECT_EQ(properties->GetTrailColorKit(BodyPart::LWrist)->Color_index, 0);
  EXPECT_EQ(properties->GetAnatomyColorKit(BodySide::Right_side)->Color_index, 2);
}

TEST_F(AssetsPropertiesTest, TrailWithoutAKitIsWhite) {
  EXPECT_EQ(properties->GetTrailColorKit(BodyPart::Head), nullptr);
  ExpectColor(properties->GetTrailColor(BodyPart::Head), Vec4(1.0f));
  properties->SetTrailColor(BodyPart::Head, 3);  // nothing to store it in
  for (const BodyPartColorKit& kit : properties->Trail_color_kits()) EXPECT_EQ(kit.Color_index, 0);
  // The default kits draw in the palette's first colour, black.
  ExpectColor(properties->GetTrailColor(BodyPart::LAnkle), Rgb(0, 0, 0));
  properties->trail_colors.clear();
  ExpectColor(properties->GetTrailColor(BodyPart::LAnkle), Vec4(1.0f));
}

TEST_F(AssetsPropertiesTest, StoredChoicesNameTheKitsKeysInKitOrder) {
  properties->trail_color_kits[1].Settings_key = "VELMORA_Trail_RWrist";
  properties->SetTrailColor(BodyPart::RWrist, 4);
  const std::vector<StoredColorChoice> trails = properties->Trail_color_choices();
  ASSERT_EQ(trails.size(), 4u);
  EXPECT_EQ(trails[1].key_name, "VELMORA_Trail_RWrist");
  EXPECT_EQ(trails[1].color_index, 4);
  EXPECT_EQ(trails[0].key_name, "");
  const std::vector<StoredColorChoice> anatomy = properties->Anatomy_color_choices();
  ASSERT_EQ(anatomy.size(), 3u);
  EXPECT_EQ(anatomy[1].color_index, 1);
  EXPECT_EQ(anatomy[2].color_index, 2);
  // A kit the list does not have is ignored.
  properties->Trail_color_index(4, 3);
  properties->Anatomy_color_index(3, 3);
  for (const StoredColorChoice& choice : properties->Trail_color_choices()) {
    EXPECT_NE(choice.color_index, 3);
  }
  for (const StoredColorChoice& choice : properties->Anatomy_color_choices()) {
    EXPECT_NE(choice.color_index, 3);
  }
}

TEST_F(AssetsPropertiesTest, LabelsAreFoundByTheirValue) {
  properties->labels.action_labels[3].Label.id = "label.lutz";
  const LocalizedString* lutz = properties->GetLocalizedActionLabelAsset(FigureSkatingAction::Lutz);
  ASSERT_NE(lutz, nullptr);
  EXPECT_EQ(lutz->id, "label.lutz");
  EXPECT_NE(properties->GetLocalizedFeatureLabelAsset(FigureSkatingFeature::Waltz_jump), nullptr);
  EXPECT_EQ(properties->GetLocalizedFeatureLabelAsset(FigureSkatingFeature::Standard), nullptr);
  // Without a localization manager there is no text to give.
  EXPECT_EQ(properties->GetLocalizedActionLabelText(FigureSkatingAction::Lutz), "");
}

}  // namespace
}  // namespace orvant::velmora
