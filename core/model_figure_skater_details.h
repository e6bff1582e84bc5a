#pragma once

// ModelFigureSkaterDetails: the element the user has currently chosen (the
// selection, as opposed to the model that is playing). Models control owns the
// one instance and stores it in the settings; the main menu writes it; content
// instantiation looks up the catalogue entry that matches it.

#include "core/enumerations.h"
#include "engine/core/component.h"

namespace orvant::velmora {

namespace engine = ::velmora::engine;

class ModelFigureSkaterDetails : public engine::Component {
 public:
  AvatarType Avatar() const { return avatar; }
  void Avatar(AvatarType value) { avatar = value; }
  FigureSkatingAction Action() const { return action; }
  void Action(FigureSkatingAction value) { action = value; }
  FigureSkatingFeature Feature() const { return feature; }
  void Feature(FigureSkatingFeature value) { feature = value; }
  FigureSkatingOption Option() const { return option; }
  void Option(FigureSkatingOption value) { option = value; }
  FigureSkatingSpin Spin() const { return spin; }
  void Spin(FigureSkatingSpin value) { spin = value; }

  AvatarType avatar = AvatarType::Dummy;
  FigureSkatingAction action = FigureSkatingAction::None;
  FigureSkatingFeature feature = FigureSkatingFeature::None;
  FigureSkatingOption option = FigureSkatingOption::None;
  FigureSkatingSpin spin = FigureSkatingSpin::Counterclockwise;
};

}  // namespace orvant::velmora
