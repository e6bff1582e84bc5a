/*
 * Checks that a skeleton is built only from a well-formed joint list and can then be searched by
 * name. Create returns an empty result and fills the optional error text when the list breaks a
 * rule. Parents must come before their children, so one forward pass can resolve the hierarchy.
 */
#include "engine/animation/skeleton.h"

#include <gtest/gtest.h>

namespace velmora::engine::animation {
namespace {

using Joint = Skeleton::Joint;

TEST(Skeleton, LooksUpJointsByNameAndKeepsParents) {
  std::string error;
  const auto skeleton = Skeleton::Create(
      {{"Hips", Skeleton::kNoParent, {}}, {"Spine", 0, {}}, {"LThigh", 0, {}}, {"Head", 1, {}}},
      &error);
  ASSERT_TRUE(skeleton) << error;
  EXPECT_EQ(skeleton->Joint_count(), 4);
  EXPECT_EQ(skeleton->FindJoint("Head"), 3);
  EXPECT_EQ(skeleton->FindJoint("LThigh"), 2);
  // Lookup is case-sensitive, and a miss gives -1.
  EXPECT_EQ(skeleton->FindJoint("head"), -1);
  EXPECT_EQ(skeleton->FindJoint(""), -1);
  EXPECT_EQ(skeleton->Parent(3), 1);
  EXPECT_EQ(skeleton->Parent(0), Skeleton::kNoParent);
}

TEST(Skeleton, RejectsBrokenContent) {
  struct Case {
    const char* what;
    std::vector<Joint> joints;
  };
  const Case cases[] = {
      {"parent after child", {{"A", 1, {}}, {"B", Skeleton::kNoParent, {}}}},
      {"own parent", {{"A", 0, {}}}},
      {"parent index below -1", {{"A", -2, {}}}},
      {"repeated name", {{"A", Skeleton::kNoParent, {}}, {"A", 0, {}}}},
      {"empty name", {{"", Skeleton::kNoParent, {}}}},
  };
  for (const Case& c : cases) {
    std::string error;
    // Create reports failure through both its result and the message.
    EXPECT_FALSE(Skeleton::Create(c.joints, &error)) << c.what;
    EXPECT_FALSE(error.empty()) << c.what;
  }
}

// No joints is a valid skeleton, distinct from the empty result that signals failure.
TEST(Skeleton, EmptySkeletonIsValid) {
  const auto skeleton = Skeleton::Create({});
  ASSERT_TRUE(skeleton);
  EXPECT_EQ(skeleton->Joint_count(), 0);
}

}  // namespace
}  // namespace velmora::engine::animation
