/*
 * Maps enumeration members to fixed English texts, by switch for the sparse or short enumerations
 * and by an indexed table for body parts. The results view string literals, so they stay valid for
 * the whole run and own nothing. Since content is named from these texts, changing a spelling or
 * its case changes the names built from it.
 */
#include "core/element_names.h"

#include <array>

namespace orvant::velmora {

std::string_view ElementNames::ActionText(FigureSkatingAction action) {
  switch (action) {
    case FigureSkatingAction::Lutz:
      return "LUTZ";
    case FigureSkatingAction::ToeLoop:
      return "TOE LOOP";
    case FigureSkatingAction::Flip:
      return "FLIP";
    case FigureSkatingAction::Salchow:
      return "SALCHOW";
    case FigureSkatingAction::Loop:
      return "LOOP";
    case FigureSkatingAction::Axel:
      return "AXEL";
    // These members are listed instead of using a default, so a compiler that checks switches can
    // report a newly added one. They share the empty result below with values outside the
    // enumeration.
    case FigureSkatingAction::None:
    case FigureSkatingAction::Idle:
    case FigureSkatingAction::Walk:
      break;
  }
  return {};
}

std::string_view ElementNames::FeatureText(FigureSkatingFeature feature) {
  switch (feature) {
    case FigureSkatingFeature::Jump_1_Turn:
      return "1 Turn";
    case FigureSkatingFeature::Jump_2_Turns:
      return "2 Turns";
    case FigureSkatingFeature::Jump_3_Turns:
      return "3 Turns";
    case FigureSkatingFeature::Jump_4_Turns:
      return "4 Turns";
    case FigureSkatingFeature::Waltz_jump:
      return "Waltz Jump";
    case FigureSkatingFeature::Standard:
      return "Standard";
    case FigureSkatingFeature::None:
      break;
  }
  return {};
}

std::string_view ElementNames::OptionText(FigureSkatingOption option) {
  // Muscles gives the same empty text as None, so this text alone cannot tell the two apart.
  return option == FigureSkatingOption::Study ? std::string_view("Study") : std::string_view();
}

std::string_view ElementNames::AvatarTypeName(AvatarType avatar) {
  switch (avatar) {
    case AvatarType::Auto:
      return "Auto";
    case AvatarType::Dummy:
      return "Dummy";
    case AvatarType::Man:
      return "Man";
    case AvatarType::Woman:
      return "Woman";
    case AvatarType::Boy:
      return "Boy";
    case AvatarType::Girl:
      return "Girl";
  }
  return {};
}

std::string_view ElementNames::BodyPartName(BodyPart body_part) {
  // The position is the BodyPart value, so the order must match the enumeration: LWrist is 9 and
  // kNames[9] is "LWrist".
  static constexpr std::array<std::string_view, 22> kNames = {
      "Head",   "Nose",   "Neck", "Chest", "Spine",  "LEye", "LEar", "LShoulder",
      "LElbow", "LWrist", "LHip", "LKnee", "LAnkle", "REye", "REar", "RShoulder",
      "RElbow", "RWrist", "RHip", "RKnee", "RAnkle", "Body"};
  // A negative value becomes a huge unsigned index, so the single upper bound check rejects both
  // ends.
  const auto index = static_cast<std::size_t>(ToInt(body_part));
  return index < kNames.size() ? kNames[index] : std::string_view();
}

}  // namespace orvant::velmora
