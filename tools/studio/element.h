#pragma once

// Element identity shared by the studio's avatars and jumps: the application's
// enumerations (core/enumerations.h), whose whole numbers the bundles carry, and
// its default catalogue (core/element_catalogue.h) and fixed element name texts
// (core/element_names.h) in the studio's terms.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/enumerations.h"

namespace velmora::studio {

// The application's enumerations (core/enumerations.h), whose whole numbers the
// bundles carry.
using ::orvant::velmora::AvatarType;
using ::orvant::velmora::BodyPart;
using ::orvant::velmora::BodySide;
using ::orvant::velmora::FigureSkatingAction;
using ::orvant::velmora::FigureSkatingFeature;
using ::orvant::velmora::FigureSkatingOption;
using ::orvant::velmora::FigureSkatingSpin;
using ::orvant::velmora::kBodyPartCount;

// The enumerations of the skater configuration a bundle carries, the application's
// own as well.
using ::orvant::velmora::EmissionPoint;
using ::orvant::velmora::GraphicsQualityLevel;
using ::orvant::velmora::HumanAnatomyPart;
using ::orvant::velmora::JointMotionType;
using ::orvant::velmora::ModelAnimationType;
using ::orvant::velmora::OutlookMode;
using ::orvant::velmora::TrailQuality;
using ::orvant::velmora::TrailSectionState;
using ::orvant::velmora::TrailVisualizationMode;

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

// The application's 25 default elements of one avatar in catalogue order: Axel 1-4
// turns and the waltz jump, then Flip, Loop, Lutz, Salchow and ToeLoop with 1-4
// turns; all with option None and counterclockwise spin.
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
