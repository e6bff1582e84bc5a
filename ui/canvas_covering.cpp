/*
 * Two screens whose state is that of one panel each, with both classes sharing the same three
 * helpers. Activity is read from the hierarchy instead of the base's enable flag, so a panel under
 * an inactive canvas object counts as not shown, and so does an unset panel.
 */
#include "ui/canvas_covering.h"

#include "engine/core/scene_object.h"
#include "engine/ui/rect_transform.h"

namespace orvant::velmora::modules::generic {

namespace {
bool PanelActive(const engine::WeakRef<engine::ui::RectTransform>& panel) {
  engine::ui::RectTransform* rect = panel.Get();
  return rect != nullptr && rect->Object().Active_in_hierarchy();
}
void ShowPanel(engine::SceneObject& canvas,
               const engine::WeakRef<engine::ui::RectTransform>& panel) {
  SetActiveIfChanged(&canvas, true);
  if (engine::ui::RectTransform* rect = panel.Get()) SetActiveIfChanged(&rect->Object(), true);
}
// The panel's own active flag is cleared as well, so activating the canvas object again does not
// bring the panel back without ShowPanel.
void HidePanel(engine::SceneObject& canvas,
               const engine::WeakRef<engine::ui::RectTransform>& panel) {
  if (engine::ui::RectTransform* rect = panel.Get()) SetActiveIfChanged(&rect->Object(), false);
  SetActiveIfChanged(&canvas, false);
}
}  // namespace

bool CanvasCovering::Is_active() const { return PanelActive(covering_panel_rect_transform); }
void CanvasCovering::Show() { ShowPanel(Object(), covering_panel_rect_transform); }
void CanvasCovering::Hide() { HidePanel(Object(), covering_panel_rect_transform); }

bool CanvasBackground::Is_active() const { return PanelActive(background_panel_rect_transform); }
void CanvasBackground::Show() { ShowPanel(Object(), background_panel_rect_transform); }
void CanvasBackground::Hide() { HidePanel(Object(), background_panel_rect_transform); }

}  // namespace orvant::velmora::modules::generic
