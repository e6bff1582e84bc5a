#pragma once

// Element identity shared by the studio's avatars and jumps: the enumerations with
// the whole-number values the application stores, the default catalogue of 25
// elements per avatar and the fixed element name texts.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace velmora::studio {

enum class AvatarType { Auto = -1, Dummy = 0, Man = 1, Woman = 2, Boy = 3, Girl = 4 };

enum class FigureSkatingAction {
  None = 0, Idle = 1, Lutz = 2, ToeLoop = 3, Flip = 4, Salchow = 5, Loop = 6, Axel = 7, Walk = 8
};

// There is no member 0.
enum class FigureSkatingFeature {
  None = -1, Jump_1_Turn = 1, Jump_2_Turns = 2, Jump_3_Turns = 3, Jump_4_Turns = 4,
  Waltz_jump = 5, Standard = 99
};

enum class FigureSkatingSpin { None = 0, Counterclockwise = 1, Clockwise = 2 };

enum class FigureSkatingOption { None = 0, Study = 1, Muscles = 2 };

enum class BodyPart {
  Head = 0, Nose = 1, Neck = 2, Chest = 3, Spine = 4,
  LEye = 5, LEar = 6, LShoulder = 7, LElbow = 8, LWrist = 9, LHip = 10, LKnee = 11, LAnkle = 12,
  REye = 13, REar = 14, RShoulder = 15, RElbow = 16, RWrist = 17, RHip = 18, RKnee = 19,
  RAnkle = 20, Body = 21
};
inline constexpr int kBodyPartCount = 22;

enum class BodySide { Central_axle = 0, Left_side = 1, Right_side = 2, Body = 3 };

// Side of a body part for colouring lines; parts without a side are central.
BodySide GetBodySideFor(BodyPart part);

// The enumerations of the skater configuration a bundle carries, with the values the
// application stores.
enum class EmissionPoint { None = 0, Toe = 1, Foot = 2, Heel = 3, Finger = 4, Wrist = 5, Emitter = 6, Claw = 7 };
enum class TrailVisualizationMode { None = 0, Always = 1, Surface = 2 };
enum class TrailQuality { Default = 0, Blade_section = 1, Physical_contact = 2 };
enum class TrailSectionState { Motion = 0, Start = 1, End = 2 };
enum class HumanAnatomyPart {
  Unknown = 0, Total_height = 1, Shoulders_width = 2, Chest_width = 3, Waist_width = 4,
  Pelvis_width = 5, Femur_width = 6, Knee_width = 7, Ankle_width = 8, Neck_length = 9,
  Spine_length = 10, Femur_length = 11, Tibia_length = 12, Upperarm_length = 13,
  Forearm_length = 14
};
enum class JointMotionType {
  X_motion = 0, Y_motion = 1, Z_motion = 2, XY_motion = 3, XZ_motion = 4, YZ_motion = 5,
  Free_motion = 6
};
enum class GraphicsQualityLevel { Auto = -1, Low = 0, Medium = 1, High = 2 };
enum class ModelAnimationType { None = 0, Animated = 1 };
enum class OutlookMode {
  Random = 0, Left = 1, Right = 2, Top = 3, Front = 4, Back = 5, Bottom = 6, Left_front = 7,
  Left_back = 8, Right_front = 9, Right_back = 10
};

struct ElementId {
  AvatarType avatar = AvatarType::Dummy;
  FigureSkatingAction action = FigureSkatingAction::None;
  FigureSkatingFeature feature = FigureSkatingFeature::None;
  FigureSkatingOption option = FigureSkatingOption::None;
  FigureSkatingSpin spin = FigureSkatingSpin::Counterclockwise;

  friend bool operator==(const ElementId&, const ElementId&) = default;
};

// The three default avatars, in catalogue order.
const std::vector<AvatarType>& DefaultAvatars();

// The 25 default elements of one avatar in catalogue order: Axel 1-4 turns and the
// waltz jump, then Flip, Loop, Lutz, Salchow and ToeLoop with 1-4 turns; all with
// option None and counterclockwise spin.
std::vector<ElementId> DefaultCatalogue(AvatarType avatar);

// Fixed, non-localized texts: "AXEL", "TOE LOOP", ...; empty for other actions.
std::string_view ActionText(FigureSkatingAction action);
// "1 Turn" ... "4 Turns", "Waltz Jump", "Standard"; empty otherwise.
std::string_view FeatureText(FigureSkatingFeature feature);
// Enumeration member names: "Dummy", "Man", "Woman", ...
std::string_view AvatarName(AvatarType avatar);
std::string_view ActionName(FigureSkatingAction action);

// Command-line key of an element, "Man-Axel-3" or "Dummy-Axel-Waltz"; an avatar's
// reference model is "Man-Standard" and its idle avatar "Man-Idle".
std::string ElementKey(const ElementId& element);

// The reference model of an avatar (feature Standard, no action) and its idle avatar
// (action Idle, no feature).
ElementId StandardElement(AvatarType avatar);
ElementId IdleElement(AvatarType avatar);
// Parses ElementKey's form, case-insensitively; nothing for an unknown avatar,
// action or feature.
std::optional<ElementId> ParseElementKey(std::string_view key);
std::optional<AvatarType> ParseAvatarName(std::string_view name);

// Number of turns of a feature (1..4), 0 for the waltz jump and anything else.
int TurnsOf(FigureSkatingFeature feature);

}  // namespace velmora::studio
