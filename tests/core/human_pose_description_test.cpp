/*
 * Checks which side of the body a part belongs to, through the table itself and through the
 * lookup. One test covers the values 0 to 21, the other the answer for values outside that range.
 */
#include "core/human_pose_description.h"

#include <gtest/gtest.h>

namespace orvant::velmora {
namespace {

TEST(HumanPoseDescription, SideOfEveryBodyPart) {
  const auto& table = HumanPoseDescription::Body_to_side_comformity();
  for (int i = 0; i < 22; ++i) {
    const auto part = static_cast<BodyPart>(i);
    // Head … Spine and Body are central; LEye … LAnkle left; REye … RAnkle
    // right.
    const BodySide expected = (i >= 5 && i <= 12)    ? BodySide::Left_side
                              : (i >= 13 && i <= 20) ? BodySide::Right_side
                                                     : BodySide::Central_axle;
    // An entry has to sit at the index equal to its part's value, so LAnkle, which is 12, must be
    // entry 12. Reordering the table breaks this even when the sides are right.
    EXPECT_EQ(table[static_cast<std::size_t>(i)].Body_part, part) << i;
    EXPECT_EQ(HumanPoseDescription::GetBodySideFor(part), expected) << i;
  }
}

TEST(HumanPoseDescription, BodyAndUnknownPartsLieOnTheCentralAxle) {
  EXPECT_EQ(HumanPoseDescription::GetBodySideFor(BodyPart::Body), BodySide::Central_axle);
  EXPECT_EQ(HumanPoseDescription::GetBodySideFor(BodyPart{-1}), BodySide::Central_axle);
  EXPECT_EQ(HumanPoseDescription::GetBodySideFor(BodyPart{40}), BodySide::Central_axle);
}

}  // namespace
}  // namespace orvant::velmora
