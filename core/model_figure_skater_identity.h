#pragma once

// ModelFigureSkaterIdentity: the element identity a skater model carries, set on
// the model's template when the content is authored and never changed at run time.
// The skater model class holds one; the avatar type lives with the adaptive model.

#include "core/enumerations.h"

namespace orvant::velmora {

class ModelFigureSkaterIdentity {
 public:
  ModelFigureSkaterIdentity() = default;
  ModelFigureSkaterIdentity(FigureSkatingAction action_value, FigureSkatingFeature feature_value,
                            FigureSkatingOption option_value, FigureSkatingSpin spin_value)
      : action(action_value), feature(feature_value), option(option_value), spin(spin_value) {}

  FigureSkatingAction Action() const { return action; }
  FigureSkatingFeature Feature() const { return feature; }
  FigureSkatingOption Option() const { return option; }
  FigureSkatingSpin Spin() const { return spin; }
  // A reference model, not an element the user chooses.
  bool Is_standard() const { return feature == FigureSkatingFeature::Standard; }

  FigureSkatingAction action = FigureSkatingAction::None;
  FigureSkatingFeature feature = FigureSkatingFeature::None;
  FigureSkatingOption option = FigureSkatingOption::None;
  FigureSkatingSpin spin = FigureSkatingSpin::Counterclockwise;
};

}  // namespace orvant::velmora
