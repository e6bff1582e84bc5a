/*
 * Checks the label lists for actions, features and spins, and the choice between two spin records.
 * A fresh ElementLabels already holds its records in menu order, and GetLabel searches them from
 * the front. JumpSpinProperty::For picks one of two records passed in by the caller.
 */
#include "core/element_labels.h"

#include <gtest/gtest.h>

#include "core/jump_spin_property.h"

namespace orvant::velmora {
namespace {

TEST(ElementLabels, ListsInMenuOrderAndFirstRecordWins) {
  ElementLabels labels;
  using A = FigureSkatingAction;
  using F = FigureSkatingFeature;
  const A actions[] = {A::Axel, A::Flip, A::Loop, A::Lutz, A::Salchow, A::ToeLoop};
  // The sizes must agree before the loop uses one index for both lists.
  ASSERT_EQ(labels.action_labels.size(), std::size(actions));
  for (std::size_t i = 0; i < std::size(actions); ++i) {
    EXPECT_EQ(labels.action_labels[i].Action, actions[i]) << i;
  }
  const F features[] = {F::Jump_1_Turn, F::Jump_2_Turns, F::Jump_3_Turns, F::Jump_4_Turns,
                        F::Waltz_jump};
  ASSERT_EQ(labels.feature_labels.size(), std::size(features));
  for (std::size_t i = 0; i < std::size(features); ++i) {
    EXPECT_EQ(labels.feature_labels[i].Feature, features[i]) << i;
  }
  ASSERT_EQ(labels.spin_labels.size(), 2u);
  EXPECT_EQ(labels.spin_labels[0].Spin, FigureSkatingSpin::Counterclockwise);
  EXPECT_EQ(labels.spin_labels[1].Spin, FigureSkatingSpin::Clockwise);

  labels.action_labels[1].Label = {"label_flip"};
  // A second record for Flip at the end of the list. The search stops at index 1, so label_other
  // is never returned.
  labels.action_labels.push_back({A::Flip, {"label_other"}});
  ASSERT_NE(labels.GetLabel(A::Flip), nullptr);
  EXPECT_EQ(labels.GetLabel(A::Flip)->id, "label_flip");
  // Walk is a valid action without a record, and the result is null, so callers have to check
  // before using a label.
  EXPECT_EQ(labels.GetLabel(A::Walk), nullptr);
  EXPECT_EQ(labels.GetLabel(F::Standard), nullptr);
  EXPECT_EQ(labels.GetLabel(F::None), nullptr);
  EXPECT_EQ(labels.GetLabel(FigureSkatingSpin::None), nullptr);
}

TEST(JumpSpinProperty, ClockwiseRecordOnlyForClockwise) {
  JumpSpinProperty counterclockwise;
  counterclockwise.Spin = FigureSkatingSpin::Counterclockwise;
  JumpSpinProperty clockwise;
  clockwise.Spin = FigureSkatingSpin::Clockwise;
  // A scale of -1 along x mirrors the picture, while the defaults checked below leave it
  // unchanged.
  clockwise.Circle_picture_scale = {-1.0f, 1.0f, 1.0f};
  EXPECT_EQ(counterclockwise.Circle_picture_scale, engine::Vec3(1.0f));
  EXPECT_EQ(counterclockwise.Circle_rotation_axis, engine::Vec3(0.0f, 0.0f, 1.0f));
  // Comparing addresses shows that the caller's own record is returned and not a copy, so the
  // result lives only as long as that record.
  EXPECT_EQ(&JumpSpinProperty::For(FigureSkatingSpin::Clockwise, counterclockwise, clockwise),
            &clockwise);
  // None also gets the counterclockwise record, so there is a result even when no spin is set.
  for (FigureSkatingSpin other : {FigureSkatingSpin::Counterclockwise, FigureSkatingSpin::None}) {
    EXPECT_EQ(&JumpSpinProperty::For(other, counterclockwise, clockwise), &counterclockwise);
  }
}

}  // namespace
}  // namespace orvant::velmora
