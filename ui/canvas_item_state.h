#pragma once

// Plain records shared by several screens: one look of a multi-state button
// (CanvasItemState), a button with its looks (AdaptiveButton), and a
// localized information text (Info).

#include <vector>

#include "engine/core/weak_ref.h"
#include "engine/ui/image.h"
#include "ui/dialog_localized_kit.h"

namespace velmora::engine::ui {
class Button;
}

namespace orvant::velmora::modules::generic {

struct CanvasItemState {
  engine::ui::Sprite Sprite;
  bool Bool_value = false;
  int Int_parameter = 0;
  int Int_feature = 0;
  int Int_value = 0;
  float Float_parameter = 0.0f;
  float Float_feature = 0.0f;
  float Float_value = 0.0f;
};

struct AdaptiveButton {
  engine::WeakRef<engine::ui::Button> Button;
  std::vector<CanvasItemState> Item_states;
};

}  // namespace orvant::velmora::modules::generic

namespace orvant::velmora {

struct Info {
  modules::generic::LocalizedTextReference localized_info;
  const modules::generic::LocalizedTextReference& Localized_info() const { return localized_info; }
};

}  // namespace orvant::velmora
