#pragma once

// The enumerations shared by more than one subsystem. Every member has a fixed
// whole-number value: the values are stored in the settings, written into content
// and compared across the application, so they never change.

#include <cstdint>
#include <string_view>
#include <type_traits>

namespace orvant::velmora {

// The jump of an element.
enum class FigureSkatingAction : int32_t {
  None = 0,
  Idle = 1,
  Lutz = 2,
  ToeLoop = 3,
  Flip = 4,
  Salchow = 5,
  Loop = 6,
  Axel = 7,
  Walk = 8,
};

// Turns or variant of an element. There is no member 0: a feature never set reads -1.
enum class FigureSkatingFeature : int32_t {
  None = -1,
  Jump_1_Turn = 1,
  Jump_2_Turns = 2,
  Jump_3_Turns = 3,
  Jump_4_Turns = 4,
  Waltz_jump = 5,
  Standard = 99,
};

// Direction of rotation.
enum class FigureSkatingSpin : int32_t {
  None = 0,
  Counterclockwise = 1,
  Clockwise = 2,
};

// Content variant: the plain element, the one prepared for study mode, the muscles one.
enum class FigureSkatingOption : int32_t {
  None = 0,
  Study = 1,
  Muscles = 2,
};

// Contact of the skater with the ice.
enum class FigureSkatingActionState : int32_t {
  Both_feet_on_ground = 0,
  Left_foot_on_air = 1,
  Right_foot_on_air = 2,
  Whole_body_on_air = 3,
};

// Who performs. A chosen Auto is taken as Dummy.
enum class AvatarType : int32_t {
  Auto = -1,
  Dummy = 0,
  Man = 1,
  Woman = 2,
  Boy = 3,
  Girl = 4,
};

// Kind of sport activity.
enum class ActivityType : int32_t {
  Default = 0,
  FigureSkating = 1,
  Choreography = 2,
};

// Tracked points of the skeleton (trails, anatomy, colours).
enum class BodyPart : int32_t {
  Head = 0,
  Nose = 1,
  Neck = 2,
  Chest = 3,
  Spine = 4,
  LEye = 5,
  LEar = 6,
  LShoulder = 7,
  LElbow = 8,
  LWrist = 9,
  LHip = 10,
  LKnee = 11,
  LAnkle = 12,
  REye = 13,
  REar = 14,
  RShoulder = 15,
  RElbow = 16,
  RWrist = 17,
  RHip = 18,
  RKnee = 19,
  RAnkle = 20,
  Body = 21,
};

// The number of BodyPart members, Body included.
inline constexpr int kBodyPartCount = 22;

// Side of a body part.
enum class BodySide : int32_t {
  Central_axle = 0,
  Left_side = 1,
  Right_side = 2,
  Body = 3,
};

// Point of a limb where a trail starts.
enum class EmissionPoint : int32_t {
  None = 0,
  Toe = 1,
  Foot = 2,
  Heel = 3,
  Finger = 4,
  Wrist = 5,
  Emitter = 6,
  Claw = 7,
};

// The two axles drawn through the skater.
enum class AxleType : int32_t {
  Vertical = 0,
  Horizontal = 1,
};

// Show the anatomy overlay only, the skin only, or both.
enum class VisibilityType : int32_t {
  Anatomy = 0,
  Model = 1,
  Complex = 2,
};

// State of a model's animation. The first member's name is spelled as stored.
enum class ModelAnimationState : int32_t {
  Initialzing = 0,
  Playing = 1,
  Tracing_by_linear_slider = 2,
  Tracing_by_frames_slider = 3,
  Paused = 4,
  Recording = 5,
  Quitting = 6,
};

// Direction of play; the value is the sign applied to the animation speed.
enum class ModelAnimationDirection : int32_t {
  Forward = 1,
  Backward = -1,
};

// How a model is animated: not at all, or by the engine's animation player.
enum class ModelAnimationType : int32_t {
  None = 0,
  Animated = 1,
};

// What happens at the end of the animation.
enum class AnimationWrapMode : int32_t {
  Loop = 0,
  Once = 1,
};

// Camera bound to the skater or free.
enum class MovementMode : int32_t {
  Bound = 0,
  Free = 1,
};

// Camera view presets.
enum class OutlookMode : int32_t {
  Random = 0,
  Left = 1,
  Right = 2,
  Top = 3,
  Front = 4,
  Back = 5,
  Bottom = 6,
  Left_front = 7,
  Left_back = 8,
  Right_front = 9,
  Right_back = 10,
};

// Layout of the main level.
enum class ScreenMode : int32_t {
  Fullscreen = 0,
  Collapsed_window = 1,
  Half_expanded_window = 2,
  Expanded_window = 3,
  Header = 4,
};

// The member's name as written above ("Collapsed_window"), for logs and the state dump.
constexpr std::string_view ScreenModeName(ScreenMode mode) {
  switch (mode) {
    case ScreenMode::Fullscreen:
      return "Fullscreen";
    case ScreenMode::Collapsed_window:
      return "Collapsed_window";
    case ScreenMode::Half_expanded_window:
      return "Half_expanded_window";
    case ScreenMode::Expanded_window:
      return "Expanded_window";
    case ScreenMode::Header:
      return "Header";
  }
  return "Unknown";
}

// State of the application.
enum class ApplicationState : int32_t {
  Working = 0,
  Paused = 1,
  Quitting = 2,
};

// State of a module (drawing, settings, scenario).
enum class ModuleState : int32_t {
  Working = 0,
  Paused = 1,
  Quitting = 2,
};

// What the application is busy with: nothing special, playing an element, adjusting the anatomy.
enum class ProcessType : int32_t {
  Default = 0,
  Playing = 1,
  Adjusting = 2,
};

// Whether the introduction is shown at start.
enum class IntroMode : int32_t {
  Auto = 0,
  Show = 1,
  Skip = 2,
  Clear = 3,
};

// Surroundings of the skater.
enum class EnvironmentLevel : int32_t {
  Auto = -1,
  Ice = 0,
  Rink = 1,
  Stadium = 2,
};

// Graphics quality.
enum class GraphicsQualityLevel : int32_t {
  Auto = -1,
  Low = 0,
  Medium = 1,
  High = 2,
};

// How the spotlight is aimed.
enum class SpotlightMode : int32_t {
  Unknown = 0,
  Settings = 1,
  Follow_model = 2,
  Follow_camera = 3,
};

// What the avatar screen is used for.
enum class AvatarControlMode : int32_t {
  None = 0,
  Choose_avatar = 1,
  Adapt_graphics = 2,
};

// Questionnaire: sex of the user.
enum class Sex : int32_t {
  Unknown = 0,
  Male = 1,
  Female = 2,
};

// Questionnaire: what the user does.
enum class ActivityKind : int32_t {
  Unknown = 0,
  Trainer = 1,
  Athlete = 2,
  Parent = 3,
  Other = 4,
};

// Measures of the anatomy adaptation.
enum class HumanAnatomyPart : int32_t {
  Unknown = 0,
  Total_height = 1,
  Shoulders_width = 2,
  Chest_width = 3,
  Waist_width = 4,
  Pelvis_width = 5,
  Femur_width = 6,
  Knee_width = 7,
  Ankle_width = 8,
  Neck_length = 9,
  Spine_length = 10,
  Femur_length = 11,
  Tibia_length = 12,
  Upperarm_length = 13,
  Forearm_length = 14,
};

// The skater configuration a bundle carries (docs/bundle-format.md) names these by
// their whole numbers: the studio writes them and the models read them.

// When a trail emitter lays down its trail: never, all the time, or only while its
// skate touches the ice.
enum class TrailVisualizationMode : int32_t {
  None = 0,
  Always = 1,
  Surface = 2,
};

// How an ankle's trail point is taken from its skate's contact probes.
enum class TrailQuality : int32_t {
  Default = 0,
  Blade_section = 1,
  Physical_contact = 2,
};

// Where a trail section stands in its run: the first of a run, a continuing one,
// or the last before emission stopped.
enum class TrailSectionState : int32_t {
  Motion = 0,
  Start = 1,
  End = 2,
};

// Kind of joint motion of an anatomy measure.
enum class JointMotionType : int32_t {
  X_motion = 0,
  Y_motion = 1,
  Z_motion = 2,
  XY_motion = 3,
  XZ_motion = 4,
  YZ_motion = 5,
  Free_motion = 6,
};

// The stored whole number of an enumeration member.
template <typename Enumeration>
requires std::is_enum_v<Enumeration>
constexpr int32_t ToInt(Enumeration value) { return static_cast<int32_t>(value); }

}  // namespace orvant::velmora
