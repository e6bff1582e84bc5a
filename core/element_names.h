#pragma once

// ElementNames: the fixed, never localized texts from which the content names an
// element's model, bundle and archive, and the member names of the identity
// enumerations. Values without a text yield empty text, never a failure; the
// spin takes part in no name.

#include <string_view>

#include "core/enumerations.h"

namespace orvant::velmora {

class ElementNames {
 public:
  // "AXEL", "TOE LOOP", …; empty for None, Idle, Walk and values outside the enumeration.
  static std::string_view ActionText(FigureSkatingAction action);
  // "1 Turn" … "4 Turns", "Waltz Jump", "Standard"; empty for None and unknown values.
  static std::string_view FeatureText(FigureSkatingFeature feature);
  // "Study" for Study, empty for every other option.
  static std::string_view OptionText(FigureSkatingOption option);

  // The member name as written in the enumeration ("Dummy", "Man", …); empty for a
  // value outside it. Content names use it for the avatar.
  static std::string_view AvatarTypeName(AvatarType avatar);
  // "Head", "LWrist", …; empty for a value outside the enumeration. Run-time object
  // names such as the trail holders use it.
  static std::string_view BodyPartName(BodyPart body_part);
};

}  // namespace orvant::velmora
