#pragma once

// CanvasPanelBase: the base of a panel inside a canvas (not a canvas itself),
// and CanvasChildItem, an empty marker for items inside a canvas.

#include <string>

#include "engine/core/component.h"
#include "engine/core/scene_object.h"
#include "engine/core/weak_ref.h"
#include "engine/ui/rect_transform.h"

namespace orvant::velmora {

namespace engine = ::velmora::engine;

class CanvasPanelBase : public engine::Component {
 public:
  std::string panel_name;

  const std::string& Panel_name() const { return panel_name; }
  void Panel_name(std::string name) { panel_name = std::move(name); }
  engine::ui::RectTransform* Panel_rect_transform() const { return panel_rect_transform_.Get(); }

  virtual void Initialize() = 0;
  // Layout scans and applications are authoring steps; at run time they do nothing.
  virtual void ApplyVerticalLayout() {}
  virtual void ApplyHorizontalLayout() {}
  virtual void EditorScanVerticalLayout() {}
  virtual void EditorScanHorizontalLayout() {}

  void OnCreated() override {
    panel_rect_transform_ = Object().GetComponent<engine::ui::RectTransform>();
  }

 private:
  engine::WeakRef<engine::ui::RectTransform> panel_rect_transform_;
};

class CanvasChildItem : public engine::Component {};

}  // namespace orvant::velmora
