#pragma once

// AssetsProperties: the colour palettes of the avatars, trails, picture-strip
// recording and anatomy overlay, the colour kits that pick a palette entry for
// each trail and each side of the body, and the label lists of the elements.
// One live instance per World; the skater models and models control reach it
// through their colour links.
//
// Every lookup by index treats an index outside its palette as 0, and every set
// operation stores 0 for such an index, so a stored choice from an older palette
// never reads past the end. An empty palette answers white.

#include <cstdint>
#include <string>
#include <vector>

#include "core/element_labels.h"
#include "core/enumerations.h"
#include "engine/core/instance_component.h"
#include "engine/core/math.h"
#include "model/color_kits.h"
#include "model/model_content_links.h"
#include "model/models_control_links.h"

namespace orvant::velmora {

namespace engine = ::velmora::engine;

class AssetsProperties : public engine::InstanceComponent<AssetsProperties>,
                         public ModelColorsLink,
                         public ModelsColorKitsLink {
 public:
  // The palettes' defaults, opaque colours from 0-255 components.
  static std::vector<engine::Vec4> DefaultAvatarColors();
  static std::vector<engine::Vec4> DefaultTrailColors();
  static std::vector<engine::Vec4> DefaultRecordingColors();
  static std::vector<engine::Vec4> DefaultAnatomyColors();
  // The colour of `index` in `palette`, index 0 outside it, white for an empty palette.
  static engine::Vec4 PaletteColor(const std::vector<engine::Vec4>& palette, int32_t index);
  // `index` when it lies inside `palette`, else 0.
  static int32_t PaletteIndex(const std::vector<engine::Vec4>& palette, int32_t index);

  // --- configured in the scene ---
  std::vector<engine::Vec4> avatar_colors = DefaultAvatarColors();
  std::vector<engine::Vec4> trail_colors = DefaultTrailColors();
  std::vector<engine::Vec4> recording_colors = DefaultRecordingColors();
  std::vector<engine::Vec4> anatomy_colors = DefaultAnatomyColors();
  // LWrist, RWrist, LAnkle, RAnkle, each at index 0; keys named by the level.
  std::vector<BodyPartColorKit> trail_color_kits = DefaultTrailColorKits();
  // Central axle 0, left side 1, right side 2.
  std::vector<AnatomyColorKit> anatomy_color_kits = DefaultAnatomyColorKits();
  // Action, feature and spin labels; their texts are configured in the scene.
  ElementLabels labels;

  static std::vector<BodyPartColorKit> DefaultTrailColorKits();
  static std::vector<AnatomyColorKit> DefaultAnatomyColorKits();

  // --- properties ---
  const std::vector<engine::Vec4>& Avatar_colors() const { return avatar_colors; }
  const std::vector<engine::Vec4>& Trail_colors() const { return trail_colors; }
  const std::vector<engine::Vec4>& Recording_colors() const { return recording_colors; }
  const std::vector<engine::Vec4>& Anatomy_colors() const { return anatomy_colors; }
  const std::vector<BodyPartColorKit>& Trail_color_kits() const { return trail_color_kits; }
  const std::vector<AnatomyColorKit>& Anatomy_color_kits() const { return anatomy_color_kits; }

  // --- trails ---
  // The first kit of `body_part`; null when none.
  const BodyPartColorKit* GetTrailColorKit(BodyPart body_part) const;
  // The kit's colour; white when the body part has no kit.
  engine::Vec4 GetTrailColor(BodyPart body_part) const override;
  engine::Vec4 GetTrailColor(int32_t color_index) const;
  // Nothing when the body part has no kit.
  void SetTrailColor(BodyPart body_part, int32_t color_index);

  // --- anatomy ---
  const AnatomyColorKit* GetAnatomyColorKit(BodySide body_side) const override;
  // The kit of the side the body part lies on.
  const AnatomyColorKit* GetAnatomyColorKit(BodyPart body_part) const override;
  // White when there is no kit.
  engine::Vec4 GetAnatomyColor(BodySide body_side) const;
  engine::Vec4 GetAnatomyColor(BodyPart body_part) const;
  engine::Vec4 GetAnatomyColor(int32_t color_index) const override;
  // Nothing when the side has no kit.
  void SetAnatomyColor(BodySide body_side, int32_t color_index);

  // --- labels ---
  // The label of the first entry with that value; null when none.
  const LocalizedString* GetLocalizedActionLabelAsset(FigureSkatingAction action) const;
  const LocalizedString* GetLocalizedFeatureLabelAsset(FigureSkatingFeature feature) const;
  // The label's text in the current language; empty when there is no label or
  // no localization manager.
  std::string GetLocalizedActionLabelText(FigureSkatingAction action) const;
  std::string GetLocalizedFeatureLabelText(FigureSkatingFeature feature) const;

  // --- ModelsColorKitsLink ---
  std::vector<StoredColorChoice> Trail_color_choices() const override;
  void Trail_color_index(std::size_t kit, int32_t color_index) override;
  std::vector<StoredColorChoice> Anatomy_color_choices() const override;
  void Anatomy_color_index(std::size_t kit, int32_t color_index) override;

 private:
  AnatomyColorKit* FindAnatomyKit(BodySide body_side);
  std::string LabelText(const LocalizedString* label) const;
};

}  // namespace orvant::velmora
