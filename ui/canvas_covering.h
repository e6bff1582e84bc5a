#pragma once

// CanvasCovering and CanvasBackground: plain panels that cover the screen
// (above the 3D view) or lie behind the other canvases, shown and hidden as a
// whole. Active while their panel is active in the hierarchy.

#include "engine/core/instance_component.h"
#include "ui/canvas_base.h"

namespace orvant::velmora::modules::generic {

class CanvasCovering : public CanvasBase {
 public:
  using InstanceType = CanvasCovering;
  static CanvasCovering* Instance(engine::World& world) {
    return engine::Instance<CanvasCovering>::Get(world);
  }

  engine::WeakRef<engine::ui::RectTransform> covering_panel_rect_transform;

  bool Is_active() const override;
  // Activates the canvas object if inactive, then the panel.
  void Show();
  // Deactivates the panel, then the canvas object if active.
  void Hide();
};

class CanvasBackground : public CanvasBase {
 public:
  using InstanceType = CanvasBackground;
  static CanvasBackground* Instance(engine::World& world) {
    return engine::Instance<CanvasBackground>::Get(world);
  }

  engine::WeakRef<engine::ui::RectTransform> background_panel_rect_transform;

  bool Is_active() const override;
  void Show();
  void Hide();
};

}  // namespace orvant::velmora::modules::generic
