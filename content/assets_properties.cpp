/*
 * Keeps the colour palettes, the kits that choose a colour from them for trails and anatomy, and
 * the localized labels of actions and features. A colour lookup goes from body part or side to a
 * kit, from the kit to its index, and from the index to a palette entry. PaletteIndex and
 * PaletteColor carry the range rules for these lookups, and AssetsManager uses them for its avatar
 * colours too. A missing kit or an empty palette gives white, and an index outside the palette
 * gives the first colour.
 */
#include "content/assets_properties.h"

#include <optional>

#include "core/human_pose_description.h"
#include "presentation/localization_manager.h"

namespace orvant::velmora {

namespace {

// Turns 0 to 255 channels into 0 to 1 floats with full opacity: 255 becomes 1.0 and 55 about
// 0.216. The f suffix keeps the division from being an integer one, which would give 0 for values
// below 255.
engine::Vec4 Rgb(int red, int green, int blue) {
  return engine::Vec4(red / 255.0f, green / 255.0f, blue / 255.0f, 1.0f);
}

const engine::Vec4 kWhite(1.0f);

// The side the table gives `body_part`; none when the table does not list it.
std::optional<BodySide> SideOf(BodyPart body_part) {
  // The first pair listing the body part decides. The empty result keeps "not listed" apart from a
  // real side.
  for (const BodyToSideConformity& pair : HumanPoseDescription::Body_to_side_comformity()) {
    if (pair.Body_part == body_part) return pair.Body_side;
  }
  return std::nullopt;
}

}  // namespace

// --- palettes ---

std::vector<engine::Vec4> AssetsProperties::DefaultAvatarColors() {
  // Kits refer to these colours by position, so reordering a palette changes the colour behind an
  // index already chosen. Seven entries make 0 to 6 the valid indices.
  return {Rgb(60, 55, 55),  Rgb(255, 105, 0), Rgb(185, 45, 65),  Rgb(255, 225, 75),
          Rgb(25, 155, 90), Rgb(80, 80, 180), Rgb(195, 190, 175)};
}

std::vector<engine::Vec4> AssetsProperties::DefaultTrailColors() {
  return {Rgb(0, 0, 0),    Rgb(220, 125, 0), Rgb(255, 25, 0),   Rgb(195, 185, 0),
          Rgb(25, 150, 0), Rgb(0, 0, 175),   Rgb(155, 155, 155)};
}

std::vector<engine::Vec4> AssetsProperties::DefaultRecordingColors() {
  return {Rgb(0, 0, 0),   Rgb(128, 128, 128), Rgb(255, 0, 0),    Rgb(255, 235, 0),
          Rgb(0, 255, 0), Rgb(0, 0, 255),     Rgb(255, 255, 255)};
}

std::vector<engine::Vec4> AssetsProperties::DefaultAnatomyColors() {
  return {Rgb(255, 255, 255), Rgb(255, 245, 0), Rgb(255, 0, 0), Rgb(255, 155, 0),
          Rgb(0, 135, 25),    Rgb(0, 0, 220),   Rgb(0, 0, 0)};
}

// Both wrists and both ankles start at index 0, which is black in the default trail palette.
std::vector<BodyPartColorKit> AssetsProperties::DefaultTrailColorKits() {
  std::vector<BodyPartColorKit> kits;
  for (BodyPart part : {BodyPart::LWrist, BodyPart::RWrist, BodyPart::LAnkle, BodyPart::RAnkle}) {
    BodyPartColorKit kit;
    kit.Body_part = part;
    kit.Color_index = 0;
    kits.push_back(kit);
  }
  return kits;
}

std::vector<AnatomyColorKit> AssetsProperties::DefaultAnatomyColorKits() {
  // The full qualification reaches the namespace's function; the bare name would find this member
  // and call it without end.
  return ::orvant::velmora::DefaultAnatomyColorKits();
}

// For seven colours, 6 stays 6, while 7 and -1 become 0. An empty palette also gives 0, which is
// no valid position there, so test for emptiness before indexing with the result.
int32_t AssetsProperties::PaletteIndex(const std::vector<engine::Vec4>& palette, int32_t index) {
  return index >= 0 && static_cast<std::size_t>(index) < palette.size() ? index : 0;
}

engine::Vec4 AssetsProperties::PaletteColor(const std::vector<engine::Vec4>& palette,
                                            int32_t index) {
  // This test has to come first, since PaletteIndex answers 0 even for an empty palette and the
  // access below would then read past its end.
  if (palette.empty()) return kWhite;
  return palette[static_cast<std::size_t>(PaletteIndex(palette, index))];
}

// --- trails ---

const BodyPartColorKit* AssetsProperties::GetTrailColorKit(BodyPart body_part) const {
  for (const BodyPartColorKit& kit : trail_color_kits) {
    if (kit.Body_part == body_part) return &kit;
  }
  return nullptr;
}

// White stands for a missing kit; a kit whose index lies outside the palette shows the palette's
// first colour instead.
engine::Vec4 AssetsProperties::GetTrailColor(BodyPart body_part) const {
  const BodyPartColorKit* kit = GetTrailColorKit(body_part);
  return kit ? GetTrailColor(kit->Color_index) : kWhite;
}

engine::Vec4 AssetsProperties::GetTrailColor(int32_t color_index) const {
  return PaletteColor(trail_colors, color_index);
}

// Changes the first kit of the body part, the same one GetTrailColorKit finds, so a colour that
// was set is the one read back. Without such a kit nothing is stored.
void AssetsProperties::SetTrailColor(BodyPart body_part, int32_t color_index) {
  for (BodyPartColorKit& kit : trail_color_kits) {
    if (kit.Body_part != body_part) continue;
    kit.Color_index = PaletteIndex(trail_colors, color_index);
    return;
  }
}

// --- anatomy ---

const AnatomyColorKit* AssetsProperties::GetAnatomyColorKit(BodySide body_side) const {
  for (const AnatomyColorKit& kit : anatomy_color_kits) {
    if (kit.Body_side == body_side) return &kit;
  }
  return nullptr;
}

// The writable counterpart of GetAnatomyColorKit for a side; both take the first match, so setting
// and reading meet the same kit.
AnatomyColorKit* AssetsProperties::FindAnatomyKit(BodySide body_side) {
  for (AnatomyColorKit& kit : anatomy_color_kits) {
    if (kit.Body_side == body_side) return &kit;
  }
  return nullptr;
}

// Works in two steps, body part to side and side to kit. Null can therefore mean that the part has
// no side in the table or that the side has no kit.
const AnatomyColorKit* AssetsProperties::GetAnatomyColorKit(BodyPart body_part) const {
  const std::optional<BodySide> side = SideOf(body_part);
  return side ? GetAnatomyColorKit(*side) : nullptr;
}

engine::Vec4 AssetsProperties::GetAnatomyColor(BodySide body_side) const {
  const AnatomyColorKit* kit = GetAnatomyColorKit(body_side);
  return kit ? GetAnatomyColor(kit->Color_index) : kWhite;
}

engine::Vec4 AssetsProperties::GetAnatomyColor(BodyPart body_part) const {
  const AnatomyColorKit* kit = GetAnatomyColorKit(body_part);
  return kit ? GetAnatomyColor(kit->Color_index) : kWhite;
}

engine::Vec4 AssetsProperties::GetAnatomyColor(int32_t color_index) const {
  return PaletteColor(anatomy_colors, color_index);
}

// The colour belongs to the side, so a change shows on the body parts the table assigns to it.
void AssetsProperties::SetAnatomyColor(BodySide body_side, int32_t color_index) {
  if (AnatomyColorKit* kit = FindAnatomyKit(body_side)) {
    kit->Color_index = PaletteIndex(anatomy_colors, color_index);
  }
}

// --- labels ---

const LocalizedString* AssetsProperties::GetLocalizedActionLabelAsset(
    FigureSkatingAction action) const {
  return labels.GetLabel(action);
}

const LocalizedString* AssetsProperties::GetLocalizedFeatureLabelAsset(
    FigureSkatingFeature feature) const {
  return labels.GetLabel(feature);
}

// Three cases give an empty text: no label, an empty label, and no live LocalizationManager.
// Callers can't tell them apart from the result.
std::string AssetsProperties::LabelText(const LocalizedString* label) const {
  if (!label || label->Empty()) return {};
  const auto* localization = modules::generic::LocalizationManager::Instance(World());
  return localization ? localization->Text(*label) : std::string();
}

std::string AssetsProperties::GetLocalizedActionLabelText(FigureSkatingAction action) const {
  return LabelText(GetLocalizedActionLabelAsset(action));
}

std::string AssetsProperties::GetLocalizedFeatureLabelText(FigureSkatingFeature feature) const {
  return LabelText(GetLocalizedFeatureLabelAsset(feature));
}

// --- stored choices ---

std::vector<StoredColorChoice> AssetsProperties::Trail_color_choices() const {
  // The choices keep the order of the kits, and that position is what Trail_color_index takes as
  // `kit`.
  std::vector<StoredColorChoice> choices;
  choices.reserve(trail_color_kits.size());
  for (const BodyPartColorKit& kit : trail_color_kits) {
    choices.push_back({kit.Settings_key, kit.Color_index});
  }
  return choices;
}

void AssetsProperties::Trail_color_index(std::size_t kit, int32_t color_index) {
  // A position without a kit is skipped, while a colour index outside the palette is still stored,
  // as 0.
  if (kit >= trail_color_kits.size()) return;
  trail_color_kits[kit].Color_index = PaletteIndex(trail_colors, color_index);
}

std::vector<StoredColorChoice> AssetsProperties::Anatomy_color_choices() const {
  std::vector<StoredColorChoice> choices;
  choices.reserve(anatomy_color_kits.size());
  for (const AnatomyColorKit& kit : anatomy_color_kits) {
    choices.push_back({kit.Settings_key, kit.Color_index});
  }
  return choices;
}

// The counterpart of Anatomy_color_choices: `kit` is a position in that list, not a body side, so
// the kits must keep their order between the two calls.
void AssetsProperties::Anatomy_color_index(std::size_t kit, int32_t color_index) {
  if (kit >= anatomy_color_kits.size()) return;
  anatomy_color_kits[kit].Color_index = PaletteIndex(anatomy_colors, color_index);
}

}  // namespace orvant::velmora
