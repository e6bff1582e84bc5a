#pragma once

// The element named on the command line (`velmora --element Man-Lutz-3`): the
// content studio's element keys, <Avatar>-<Action>-<Feature>, with the avatar
// and action as their enumeration members ("Man", "ToeLoop") and the feature
// as the number of turns (1–4) or "Waltz", in any letter case. The key is
// looked up in the catalogue the main menu offers, and a found element is
// chosen as the menu chooses it.

#include <string>
#include <string_view>
#include <vector>

#include "core/enumerations.h"
#include "core/model_element.h"

namespace orvant::velmora {

class AssetsManager;
class ModelFigureSkaterDetails;
struct AvatarGroup;

// Exit status of the application when the named element is not in the catalogue.
inline constexpr int kUnknownElementExitCode = 2;

struct ElementKeyChoice {
  ModelElement* element = nullptr;  // null when the key names no catalogue entry
  std::string error;                // what to tell the user; empty when found
  bool Found() const { return element != nullptr; }
};

// The plain entry (option None) of the catalogue that `key` names.
ElementKeyChoice FindElementByKey(AssetsManager& assets, std::string_view key);
// The same in a list of groups, for a check before any World exists (the
// content manager's default groups answer as the running one does).
ElementKeyChoice FindElementByKey(std::vector<AvatarGroup>& groups, std::string_view key);

// Makes `element` the chosen one, as the main menu does: its avatar, action,
// feature and option; the spin stays the user's.
void ChooseElement(ModelFigureSkaterDetails& details, const ModelElement& element);

}  // namespace orvant::velmora
