/*
 * Carries the chosen direction of rotation from the current model's details to whatever shows or
 * stores it. Both click handlers go through ChooseSpin, which writes the direction into the
 * details first, because the two update methods read it back from there instead of taking it as an
 * argument. Those methods also run on their own: enabling recolours the two pictures, and a
 * features panel that opens asks for the circles to be turned.
 */
#include "menu/canvas_main_menu_jumps_spin.h"

#include "core/settings_control.h"
#include "core/settings_store.h"
#include "engine/core/scene_object.h"
#include "engine/core/transform.h"
#include "engine/ui/button.h"
#include "engine/ui/graphic.h"
#include "menu/canvas_main_menu.h"
#include "menu/canvas_main_menu_panel_element_features.h"
#include "model/models_control.h"
#include "ui/canvas_base.h"
#include "ui/rotation_control.h"

namespace orvant::velmora {

namespace {

ModelFigureSkaterDetails* CurrentDetails(engine::World& world) {
  // A missing models control and missing details both come back as null, so callers need a single
  // check.
  ModelsControl* models = ModelsControl::Instance(world);
  return models != nullptr ? models->Current_model_details() : nullptr;
}

}  // namespace

void CanvasMainMenuJumpsSpin::OnCreated() {
  engine::Instance<CanvasMainMenuJumpsSpin>::Get(World());
  // Just None is replaced, so a direction that was already set is kept.
  if (ModelFigureSkaterDetails* details = CurrentDetails(World());
      details != nullptr && details->Spin() == FigureSkatingSpin::None) {
    details->Spin(FigureSkatingSpin::Counterclockwise);
  }
}

void CanvasMainMenuJumpsSpin::OnEnabled() { UpdateSpinButtons(); }

void CanvasMainMenuJumpsSpin::UpdateSpinButtons() {
  const ModelFigureSkaterDetails* details = CurrentDetails(World());
  // Anything but Clockwise, missing details included, counts as counterclockwise here, so exactly
  // one picture gets the current colour.
  const bool clockwise = details != nullptr && details->Spin() == FigureSkatingSpin::Clockwise;
  if (engine::ui::Graphic* image = image_counterclockwise.Get())
    image->Color(clockwise ? image_inactive_jump_color : image_current_jump_color);
  if (engine::ui::Graphic* image = image_clockwise.Get())
    image->Color(clockwise ? image_current_jump_color : image_inactive_jump_color);
}

void CanvasMainMenuJumpsSpin::UpdateSpinFeatures() {
  const ModelFigureSkaterDetails* details = CurrentDetails(World());
  const JumpSpinProperty& property =
      JumpSpinProperty::For(details != nullptr ? details->Spin() : FigureSkatingSpin::None,
                            spin_counterclockwise_property, spin_clockwise_property);
  engine::SceneObject* panel = panel_features.Get();
  if (panel == nullptr) return;
  for (CanvasMainMenuPanelElementFeatures* features :
       panel->GetComponentsInChildren<CanvasMainMenuPanelElementFeatures>(true)) {
    for (RotationControl* rotation :
         features->Object().GetComponentsInChildren<RotationControl>(true)) {
      rotation->SetAxis(property.Circle_rotation_axis);
      engine::Transform* turned = rotation->object_transform.Get();
      // A control with no transform assigned has its own object scaled. With the default clockwise
      // property the x scale is -1, which mirrors the picture, while the axis goes from z = 1 to z
      // = -1.
      if (turned == nullptr) turned = &rotation->Object().Transform();
      turned->Local_scale(property.Circle_picture_scale);
    }
  }
}

void CanvasMainMenuJumpsSpin::OnClickSpinCounterclockwise(engine::ui::Button* button) {
  ChooseSpin(FigureSkatingSpin::Counterclockwise, button);
}

void CanvasMainMenuJumpsSpin::OnClickSpinClockwise(engine::ui::Button* button) {
  ChooseSpin(FigureSkatingSpin::Clockwise, button);
}

void CanvasMainMenuJumpsSpin::ChooseSpin(FigureSkatingSpin spin, engine::ui::Button* button) {
  // The button is reset before the checks below, so this happens even when there is no model to
  // change.
  if (button != nullptr) modules::generic::CanvasBase::ResetButton(*button);
  ModelsControl* models = ModelsControl::Instance(World());
  ModelFigureSkaterDetails* details = CurrentDetails(World());
  if (models == nullptr || details == nullptr) return;
  details->Spin(spin);
  UpdateSpinButtons();
  UpdateSpinFeatures();
  if (CanvasMainMenu* menu = CanvasMainMenu::Instance(World())) menu->ReplaceHashtagActionAndSpin();
  if (SettingsControl* settings = SettingsControl::Instance(World()))
    settings->AddChange(SettingsChanges::VELMORA_Jumps_prefered_spin);
  models->SaveJumpsSettings();
  // Stored at once: the preferred spin survives whatever ends the run.
  if (SettingsStore* store = SettingsStore::Instance(World())) store->Flush();
}

}  // namespace orvant::velmora
