/*
 * Turns a typed key into a pointer to a catalogue entry, or into a message that says which part
 * was wrong. The key is split at its two dashes, each part is parsed by its own helper, and the
 * three values are then searched for in the avatar's group. The first failure ends the search, so
 * the message names the leftmost bad part. ChooseElement is a separate step for the caller to take
 * once an entry has been found.
 */
#include "content/element_key_choice.h"

#include <array>
#include <cctype>
#include <optional>

#include "content/assets_manager.h"
#include "core/element_names.h"
#include "core/model_figure_skater_details.h"

namespace orvant::velmora {

namespace {

// Auto is left out, so a key that begins with it is answered with "no such avatar".
constexpr std::array<AvatarType, 5> kAvatars = {
    AvatarType::Dummy, AvatarType::Man, AvatarType::Woman, AvatarType::Boy, AvatarType::Girl};
// The accepted spellings of the jumps; actions such as Idle or Walk are not listed and cannot be
// named by a key.
constexpr std::array<std::pair<FigureSkatingAction, std::string_view>, 6> kActions = {{
    {FigureSkatingAction::Axel, "Axel"},
    {FigureSkatingAction::Flip, "Flip"},
    {FigureSkatingAction::Loop, "Loop"},
    {FigureSkatingAction::Lutz, "Lutz"},
    {FigureSkatingAction::Salchow, "Salchow"},
    {FigureSkatingAction::ToeLoop, "ToeLoop"},
}};

// The lengths are compared first, which keeps b[i] in range. The casts matter because tolower is
// undefined for negative values, which a non-ASCII char can have.
bool EqualsIgnoringCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (std::tolower(static_cast<unsigned char>(a[i])) !=
        std::tolower(static_cast<unsigned char>(b[i]))) {
      return false;
    }
  }
  return true;
}

std::optional<AvatarType> ParseAvatar(std::string_view name) {
  for (const AvatarType avatar : kAvatars) {
    if (EqualsIgnoringCase(name, ElementNames::AvatarTypeName(avatar))) return avatar;
  }
  return std::nullopt;
}

std::optional<FigureSkatingAction> ParseAction(std::string_view name) {
  for (const auto& [action, text] : kActions) {
    if (EqualsIgnoringCase(name, text)) return action;
  }
  return std::nullopt;
}

std::optional<FigureSkatingFeature> ParseFeature(std::string_view name) {
  if (EqualsIgnoringCase(name, "Waltz")) return FigureSkatingFeature::Waltz_jump;
  // The digit's value is used directly as the enumeration value: '3' - '0' gives 3. This relies on
  // features 1 to 4 being numbered by their turns. "0", "5", "10" and an empty part fall through
  // to nullopt.
  if (name.size() == 1 && name[0] >= '1' && name[0] <= '4') {
    return static_cast<FigureSkatingFeature>(name[0] - '0');
  }
  return std::nullopt;
}

std::string Unknown(std::string_view key, std::string_view why) {
  return "unknown element \"" + std::string(key) + "\": " + std::string(why) +
         " (elements are named like Man-Lutz-3 or Woman-Axel-Waltz)";
}

}  // namespace

ElementKeyChoice FindElementByKey(AssetsManager& assets, std::string_view key) {
  return FindElementByKey(assets.avatar_groups, key);
}

// The pointer in the result refers to an entry inside groups, so it is valid only as long as that
// list and its element vectors are not changed.
ElementKeyChoice FindElementByKey(std::vector<AvatarGroup>& groups, std::string_view key) {
  ElementKeyChoice choice;
  // For "Man-Lutz-3" the dashes are at 3 and 8, which gives "Man", then 4 characters from position
  // 4, "Lutz", and "3" from position 9. "Man-Lutz" has no second dash and "Man-Lutz-3-x" has a
  // third, so both are refused. "Man-Lutz-" passes this test with an empty last part and fails at
  // the feature.
  const std::size_t first = key.find('-');
  const std::size_t second = first == std::string_view::npos ? first : key.find('-', first + 1);
  if (second == std::string_view::npos || key.find('-', second + 1) != std::string_view::npos) {
    choice.error = Unknown(key, "expected <Avatar>-<Action>-<Feature>");
    return choice;
  }
  const std::optional<AvatarType> avatar = ParseAvatar(key.substr(0, first));
  if (!avatar) {
    choice.error = Unknown(key, "no such avatar");
    return choice;
  }
  const std::optional<FigureSkatingAction> action =
      ParseAction(key.substr(first + 1, second - first - 1));
  if (!action) {
    choice.error = Unknown(key, "no such jump");
    return choice;
  }
  const std::optional<FigureSkatingFeature> feature = ParseFeature(key.substr(second + 1));
  if (!feature) {
    choice.error = Unknown(key, "the turns are 1 to 4 or Waltz");
    return choice;
  }
  // Only an avatar's own group answers: the lookup by type falls back to the
  // first group, which would open another avatar's element.
  ModelElement* element = nullptr;
  for (AvatarGroup& group : groups) {
    if (group.Avatar_type != *avatar) continue;
    for (ModelElement& entry : group.Model_elements) {
      // Option None is required, so a Study variant of the same jump is passed over; among equal
      // entries the first one wins.
      if (entry.Action == *action && entry.Feature == *feature &&
          entry.Option == FigureSkatingOption::None) {
        element = &entry;
        break;
      }
    }
    // Stops after the first group of this avatar even without a match; a further group of the same
    // type is not searched.
    break;
  }
  if (element == nullptr) {
    choice.error = Unknown(key, "not in the catalogue");
    return choice;
  }
  choice.element = element;
  return choice;
}

// Takes a reference, so callers have to check Found() before dereferencing the choice's element,
// which is null after a failure.
void ChooseElement(ModelFigureSkaterDetails& details, const ModelElement& element) {
  details.Avatar(element.Avatar_type);
  details.Action(element.Action);
  details.Feature(element.Feature);
  details.Option(element.Option);
}

}  // namespace orvant::velmora
