/*
 * Seeds three label lists with one empty record per value, then finds records by value through
 * FindDictionaryEntry. Filling in a label later needs no new record, and the lookups share the
 * first-match rule of the dictionaries.
 */
#include "core/element_labels.h"

#include "core/dictionary_lookup.h"

namespace orvant::velmora {

ElementLabels::ElementLabels() {
  using A = FigureSkatingAction;
  using F = FigureSkatingFeature;
  for (A action : {A::Axel, A::Flip, A::Loop, A::Lutz, A::Salchow, A::ToeLoop}) {
    action_labels.push_back({action, {}});
  }
  for (F feature :
       {F::Jump_1_Turn, F::Jump_2_Turns, F::Jump_3_Turns, F::Jump_4_Turns, F::Waltz_jump}) {
    feature_labels.push_back({feature, {}});
  }
  for (FigureSkatingSpin spin :
       {FigureSkatingSpin::Counterclockwise, FigureSkatingSpin::Clockwise}) {
    spin_labels.push_back({spin, {}});
  }
}

// The result points into action_labels, so growing or clearing that list can leave it dangling.
// Axel yields a non-null pointer even while its label is still empty; Idle has no seeded record
// and yields null.
const LocalizedString* ElementLabels::GetLabel(FigureSkatingAction action) const {
  const auto* entry = FindDictionaryEntry(action_labels, &LocalizedActionLabel::Action, action);
  return entry ? &entry->Label : nullptr;
}

const LocalizedString* ElementLabels::GetLabel(FigureSkatingFeature feature) const {
  const auto* entry = FindDictionaryEntry(feature_labels, &LocalizedFeatureLabel::Feature, feature);
  return entry ? &entry->Label : nullptr;
}

const LocalizedString* ElementLabels::GetLabel(FigureSkatingSpin spin) const {
  const auto* entry = FindDictionaryEntry(spin_labels, &LocalizedSpinLabel::Spin, spin);
  return entry ? &entry->Label : nullptr;
}

}  // namespace orvant::velmora
