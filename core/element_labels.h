#pragma once

// ElementLabels: the label lists of the element properties: one label record per
// action (Axel, Flip, Loop, Lutz, Salchow, ToeLoop), feature (one to four turns,
// the waltz jump) and spin (counterclockwise, clockwise), created in that order
// with empty labels; the label texts are configured in the scene.

#include <vector>

#include "core/localized_entries.h"

namespace orvant::velmora {

class ElementLabels {
 public:
  ElementLabels();

  std::vector<LocalizedActionLabel> action_labels;
  std::vector<LocalizedFeatureLabel> feature_labels;
  std::vector<LocalizedSpinLabel> spin_labels;

  // The label of the first record with that value; null when none.
  const LocalizedString* GetLabel(FigureSkatingAction action) const;
  const LocalizedString* GetLabel(FigureSkatingFeature feature) const;
  const LocalizedString* GetLabel(FigureSkatingSpin spin) const;
};

}  // namespace orvant::velmora
