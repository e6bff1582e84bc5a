/*
 * Pins the integers behind the shared enumerations. Rows of one table pair the number a member has
 * now, read through ToInt, with the number it must keep, and a single loop compares the two.
 * Renumbering a listed member therefore fails with its qualified name. A change of value on
 * purpose has to be made in the table as well.
 */
#include "core/enumerations.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace orvant::velmora {
namespace {

// The stored value of one member, with the member's name for the failure
// message.
struct StoredValue {
  // Points to a string literal put together by the macro, which lives as long as the program, so a
  // row owns nothing.
  const char* member;
  // Read from the enumeration when the table is built, so this side follows the header while
  // expected stays fixed.
  int32_t actual;
  int32_t expected;
};

// A macro is needed because the member serves both as text and as code. VELMORA_VALUE(BodyPart,
// Spine, 4) becomes a StoredValue holding "BodyPart::Spine", ToInt(BodyPart::Spine) and 4, the
// three adjacent literals being joined into one.
#define VELMORA_VALUE(enumeration, member, value) \
  StoredValue { #enumeration "::" #member, ToInt(enumeration::member), value }

TEST(SharedEnumerations, MembersKeepTheirStoredValues) {
  // Many rows mark the ends of a run, so a member slipped in between shows up. LEye 5 and LAnkle
  // 12 bound the left parts, REye 13 and RAnkle 20 the right ones. Special members differ between
  // enumerations: None is 0 for actions but -1 for features, and Auto is -1 for avatars and levels
  // but 0 for IntroMode.
  const std::vector<StoredValue> table = {
      VELMORA_VALUE(FigureSkatingAction, None, 0),
      VELMORA_VALUE(FigureSkatingAction, Idle, 1),
      VELMORA_VALUE(FigureSkatingAction, Lutz, 2),
      VELMORA_VALUE(FigureSkatingAction, ToeLoop, 3),
      VELMORA_VALUE(FigureSkatingAction, Flip, 4),
      VELMORA_VALUE(FigureSkatingAction, Salchow, 5),
      VELMORA_VALUE(FigureSkatingAction, Loop, 6),
      VELMORA_VALUE(FigureSkatingAction, Axel, 7),
      VELMORA_VALUE(FigureSkatingAction, Walk, 8),
      VELMORA_VALUE(FigureSkatingFeature, None, -1),
      VELMORA_VALUE(FigureSkatingFeature, Jump_1_Turn, 1),
      VELMORA_VALUE(FigureSkatingFeature, Jump_4_Turns, 4),
      VELMORA_VALUE(FigureSkatingFeature, Waltz_jump, 5),
      VELMORA_VALUE(FigureSkatingFeature, Standard, 99),
      VELMORA_VALUE(FigureSkatingSpin, Counterclockwise, 1),
      VELMORA_VALUE(FigureSkatingSpin, Clockwise, 2),
      VELMORA_VALUE(FigureSkatingOption, Study, 1),
      VELMORA_VALUE(FigureSkatingOption, Muscles, 2),
      VELMORA_VALUE(FigureSkatingActionState, Whole_body_on_air, 3),
      VELMORA_VALUE(AvatarType, Auto, -1),
      VELMORA_VALUE(AvatarType, Dummy, 0),
      VELMORA_VALUE(AvatarType, Woman, 2),
      VELMORA_VALUE(AvatarType, Girl, 4),
      VELMORA_VALUE(ActivityType, Choreography, 2),
      VELMORA_VALUE(BodyPart, Spine, 4),
      VELMORA_VALUE(BodyPart, LEye, 5),
      VELMORA_VALUE(BodyPart, LAnkle, 12),
      VELMORA_VALUE(BodyPart, REye, 13),
      VELMORA_VALUE(BodyPart, RAnkle, 20),
      VELMORA_VALUE(BodyPart, Body, 21),
      VELMORA_VALUE(BodySide, Body, 3),
      VELMORA_VALUE(EmissionPoint, Claw, 7),
      VELMORA_VALUE(AxleType, Horizontal, 1),
      VELMORA_VALUE(VisibilityType, Complex, 2),
      VELMORA_VALUE(ModelAnimationState, Initialzing, 0),
      VELMORA_VALUE(ModelAnimationState, Tracing_by_frames_slider, 3),
      VELMORA_VALUE(ModelAnimationState, Quitting, 6),
      VELMORA_VALUE(ModelAnimationDirection, Forward, 1),
      VELMORA_VALUE(ModelAnimationDirection, Backward, -1),
      VELMORA_VALUE(ModelAnimationType, Animated, 1),
      VELMORA_VALUE(AnimationWrapMode, Once, 1),
      VELMORA_VALUE(MovementMode, Free, 1),
      VELMORA_VALUE(OutlookMode, Bottom, 6),
      VELMORA_VALUE(OutlookMode, Left_front, 7),
      VELMORA_VALUE(OutlookMode, Right_back, 10),
      VELMORA_VALUE(ScreenMode, Fullscreen, 0),
      VELMORA_VALUE(ScreenMode, Half_expanded_window, 2),
      VELMORA_VALUE(ScreenMode, Header, 4),
      VELMORA_VALUE(ApplicationState, Quitting, 2),
      VELMORA_VALUE(ModuleState, Paused, 1),
      VELMORA_VALUE(ProcessType, Adjusting, 2),
      VELMORA_VALUE(IntroMode, Auto, 0),
      VELMORA_VALUE(IntroMode, Clear, 3),
      VELMORA_VALUE(EnvironmentLevel, Auto, -1),
      VELMORA_VALUE(EnvironmentLevel, Ice, 0),
      VELMORA_VALUE(EnvironmentLevel, Stadium, 2),
      VELMORA_VALUE(GraphicsQualityLevel, Auto, -1),
      VELMORA_VALUE(GraphicsQualityLevel, Low, 0),
      VELMORA_VALUE(GraphicsQualityLevel, High, 2),
      VELMORA_VALUE(SpotlightMode, Follow_camera, 3),
      VELMORA_VALUE(AvatarControlMode, Adapt_graphics, 2),
      VELMORA_VALUE(Sex, Female, 2),
      VELMORA_VALUE(ActivityKind, Other, 4),
      VELMORA_VALUE(HumanAnatomyPart, Unknown, 0),
      VELMORA_VALUE(HumanAnatomyPart, Ankle_width, 8),
      VELMORA_VALUE(HumanAnatomyPart, Neck_length, 9),
      VELMORA_VALUE(HumanAnatomyPart, Forearm_length, 14),
  };
  // A plain expectation lets the loop go on after a mismatch, so one run names all changed
  // members. Without row.member the message would show two bare numbers.
  for (const StoredValue& row : table) EXPECT_EQ(row.actual, row.expected) << row.member;
}

#undef VELMORA_VALUE

}  // namespace
}  // namespace orvant::velmora
