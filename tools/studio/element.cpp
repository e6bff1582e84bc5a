/*
 * Turns element identities into command-line keys and back, and supplies the default avatars and
 * elements in the studio's own struct. ElementKey joins avatar, action and feature with hyphens,
 * and ParseElementKey splits at those hyphens and matches each piece against the same name
 * functions, so both directions share one spelling. Option and spin never enter a key. The display
 * texts come from the application's tables and play no part in parsing.
 */
#include "tools/studio/element.h"

#include <algorithm>
#include <cctype>

#include "core/element_catalogue.h"
#include "core/element_names.h"

namespace velmora::studio {

namespace {

// The sizes are compared first because std::equal reads as many characters from b as a has. The
// casts keep negative char values out of std::tolower, where they would be undefined behaviour.
bool EqualsIgnoringCase(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::tolower(static_cast<unsigned char>(x)) ==
                  std::tolower(static_cast<unsigned char>(y));
         });
}

constexpr FigureSkatingAction kJumpActions[] = {
    FigureSkatingAction::Axel, FigureSkatingAction::Flip,    FigureSkatingAction::Loop,
    FigureSkatingAction::Lutz, FigureSkatingAction::Salchow, FigureSkatingAction::ToeLoop};

}  // namespace

const std::vector<AvatarType>& DefaultAvatars() {
  static const std::vector<AvatarType> avatars = {AvatarType::Dummy, AvatarType::Man,
                                                  AvatarType::Woman};
  return avatars;
}

std::vector<ElementId> DefaultCatalogue(AvatarType avatar) {
  std::vector<ElementId> elements;
  for (const auto& entry : orvant::velmora::ElementCatalogue::DefaultModelElements(avatar)) {
    // Filled by position, so the order here must follow the member order of ElementId.
    elements.push_back({entry.Avatar_type, entry.Action, entry.Feature, entry.Option, entry.Spin});
  }
  return elements;
}

std::string_view ActionText(FigureSkatingAction action) {
  return orvant::velmora::ElementNames::ActionText(action);
}

std::string_view FeatureText(FigureSkatingFeature feature) {
  return orvant::velmora::ElementNames::FeatureText(feature);
}

std::string_view AvatarName(AvatarType avatar) {
  return orvant::velmora::ElementNames::AvatarTypeName(avatar);
}

// These spellings are key text, unlike ActionText's display form: "ToeLoop" here, "TOE LOOP"
// there. A name must not contain a hyphen, or ParseElementKey would split it.
std::string_view ActionName(FigureSkatingAction action) {
  switch (action) {
    case FigureSkatingAction::None:
      return "None";
    case FigureSkatingAction::Idle:
      return "Idle";
    case FigureSkatingAction::Lutz:
      return "Lutz";
    case FigureSkatingAction::ToeLoop:
      return "ToeLoop";
    case FigureSkatingAction::Flip:
      return "Flip";
    case FigureSkatingAction::Salchow:
      return "Salchow";
    case FigureSkatingAction::Loop:
      return "Loop";
    case FigureSkatingAction::Axel:
      return "Axel";
    case FigureSkatingAction::Walk:
      return "Walk";
  }
  return "";
}

// Relies on the enumerators for one to four turns having the values 1 to 4.
int TurnsOf(FigureSkatingFeature feature) {
  const int value = static_cast<int>(feature);
  return value >= 1 && value <= 4 ? value : 0;
}

std::string ElementKey(const ElementId& element) {
  std::string key(AvatarName(element.avatar));
  if (element.action != FigureSkatingAction::None) {
    key += '-';
    key += ActionName(element.action);
  }
  // Without a feature the key ends here, which gives "Man-Idle" for the idle avatar.
  if (element.feature == FigureSkatingFeature::None) return key;
  key += '-';
  if (element.feature == FigureSkatingFeature::Waltz_jump) {
    key += "Waltz";
  } else if (element.feature == FigureSkatingFeature::Standard) {
    key += "Standard";
  } else {
    key += std::to_string(TurnsOf(element.feature));
  }
  return key;
}

ElementId StandardElement(AvatarType avatar) {
  return {avatar, FigureSkatingAction::None, FigureSkatingFeature::Standard,
          FigureSkatingOption::None, FigureSkatingSpin::Counterclockwise};
}

ElementId IdleElement(AvatarType avatar) {
  return {avatar, FigureSkatingAction::Idle, FigureSkatingFeature::None, FigureSkatingOption::None,
          FigureSkatingSpin::Counterclockwise};
}

// Also accepts Boy and Girl, which DefaultAvatars leaves out.
std::optional<AvatarType> ParseAvatarName(std::string_view name) {
  for (AvatarType avatar :
       {AvatarType::Dummy, AvatarType::Man, AvatarType::Woman, AvatarType::Boy, AvatarType::Girl}) {
    if (EqualsIgnoringCase(name, AvatarName(avatar))) return avatar;
  }
  return std::nullopt;
}

std::optional<ElementId> ParseElementKey(std::string_view key) {
  const size_t first = key.find('-');
  if (first == std::string_view::npos) return std::nullopt;
  // Both hyphens are required, so "Man-Standard" and "Man-Idle" give nothing. In "Man-Axel-3" they
  // stand at 3 and 8, leaving "Man", "Axel" and "3".
  const size_t second = key.find('-', first + 1);
  if (second == std::string_view::npos) return std::nullopt;
  const auto avatar = ParseAvatarName(key.substr(0, first));
  if (!avatar) return std::nullopt;
  const std::string_view action_name = key.substr(first + 1, second - first - 1);
  const std::string_view feature_name = key.substr(second + 1);
  // Option and spin keep the defaults of ElementId, None and counterclockwise.
  ElementId element;
  element.avatar = *avatar;
  bool found = false;
  for (FigureSkatingAction action : kJumpActions) {
    if (EqualsIgnoringCase(action_name, ActionName(action))) {
      element.action = action;
      found = true;
    }
  }
  if (!found) return std::nullopt;
  if (EqualsIgnoringCase(feature_name, "Waltz")) {
    // The waltz jump exists only as an Axel, so "Man-Lutz-Waltz" is refused.
    if (element.action != FigureSkatingAction::Axel) return std::nullopt;
    element.feature = FigureSkatingFeature::Waltz_jump;
  } else if (feature_name.size() == 1 && feature_name[0] >= '1' && feature_name[0] <= '4') {
    // The digit becomes the enumerator of that value, the inverse of TurnsOf. The size test above
    // rejects longer text such as "3-Study".
    element.feature = static_cast<FigureSkatingFeature>(feature_name[0] - '0');
  } else {
    return std::nullopt;
  }
  return element;
}

}  // namespace velmora::studio
