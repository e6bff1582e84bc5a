#pragma once

// ModelFigureSkater: the element identity a skater model carries — avatar (the
// adaptive model's Avatar_type), action, feature, option and spin. Set on the
// model's template when the content is authored; never changed at run time.
// A model of feature Standard is its avatar's reference model (Is_standard);
// a model with an option other than None is study content.

#include "core/enumerations.h"
#include "model/model_adaptive.h"

namespace orvant::velmora {

class ModelFigureSkater : public ModelAdaptive {
 public:
  // --- configured on the template ---
  FigureSkatingAction action = FigureSkatingAction::None;
  FigureSkatingFeature feature = FigureSkatingFeature::None;
  FigureSkatingOption option = FigureSkatingOption::None;
  FigureSkatingSpin spin = FigureSkatingSpin::Counterclockwise;

  FigureSkatingAction Action() const { return action; }
  FigureSkatingFeature Feature() const { return feature; }
  FigureSkatingOption Option() const { return option; }
  FigureSkatingSpin Spin() const { return spin; }

  bool Is_standard() const override { return feature == FigureSkatingFeature::Standard; }
  FigureSkatingOption Content_option() const override { return option; }
};

}  // namespace orvant::velmora
