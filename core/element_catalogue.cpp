/*
 * Builds the default avatar groups by crossing fixed lists of actions and turn counts.
 * DefaultAvatarGroups calls DefaultModelElements once per avatar, so the groups differ only in
 * avatar type and colour index. Both return fresh vectors by value and keep no state.
 */
#include "core/element_catalogue.h"

namespace orvant::velmora {

std::vector<ModelElement> ElementCatalogue::DefaultModelElements(AvatarType avatar) {
  constexpr FigureSkatingFeature kTurns[] = {
      FigureSkatingFeature::Jump_1_Turn, FigureSkatingFeature::Jump_2_Turns,
      FigureSkatingFeature::Jump_3_Turns, FigureSkatingFeature::Jump_4_Turns};
  // This order is the catalogue order; it does not follow the enumeration's values, where Lutz is
  // 2 and Axel is 7.
  constexpr FigureSkatingAction kActions[] = {
      FigureSkatingAction::Axel, FigureSkatingAction::Flip,    FigureSkatingAction::Loop,
      FigureSkatingAction::Lutz, FigureSkatingAction::Salchow, FigureSkatingAction::ToeLoop};

  std::vector<ModelElement> elements;
  // Six actions with four turn counts give 24, and the waltz jump makes 25; a different count
  // would only cost a reallocation or spare room.
  elements.reserve(25);
  auto add = [&](FigureSkatingAction action, FigureSkatingFeature feature) {
    ModelElement element;
    element.Is_asset_bundle = true;
    element.Avatar_type = avatar;
    element.Action = action;
    element.Feature = feature;
    element.Option = FigureSkatingOption::None;
    element.Spin = FigureSkatingSpin::Counterclockwise;
    elements.push_back(std::move(element));
  };
  for (FigureSkatingAction action : kActions) {
    for (FigureSkatingFeature feature : kTurns) add(action, feature);
    // The waltz jump exists only as an Axel, after its four turn counts.
    if (action == FigureSkatingAction::Axel) add(action, FigureSkatingFeature::Waltz_jump);
  }
  return elements;
}

std::vector<DefaultAvatarGroup> ElementCatalogue::DefaultAvatarGroups() {
  const std::vector<BodyPart> trails = {BodyPart::LWrist, BodyPart::RWrist, BodyPart::LAnkle,
                                        BodyPart::RAnkle};
  std::vector<DefaultAvatarGroup> groups;
  for (AvatarType avatar : {AvatarType::Dummy, AvatarType::Man, AvatarType::Woman}) {
    DefaultAvatarGroup group;
    group.Avatar_type = avatar;
    group.Avatar_color_index = 0;
    // Dummy records with palette entry 1, Man and Woman with entry 0, while the avatar colour
    // index is 0 for all three.
    group.Recording_color_index = avatar == AvatarType::Dummy ? 1 : 0;
    group.Trail_body_parts = trails;
    group.Model_elements = DefaultModelElements(avatar);
    groups.push_back(std::move(group));
  }
  return groups;
}

}  // namespace orvant::velmora
