/*
 * Makes the panel's jump the current action when the panel opens, and runs the avatar's event list
 * on opening and on closing. The action is written into the current details before the events run,
 * so a handler that reads the details finds the new jump. The turning of the circles follows last
 * and uses the direction held in the same details.
 */
#include "menu/canvas_main_menu_panel_element_features.h"

#include "core/model_figure_skater_details.h"
#include "engine/core/scene_object.h"
#include "engine/ui/text.h"
#include "menu/canvas_main_menu_jumps_spin.h"
#include "model/models_control.h"
#include "presentation/localization_manager.h"
#include "ui/canvas_header.h"

namespace orvant::velmora {

namespace {

AvatarType CurrentAvatar(engine::World& world) {
  const ModelsControl* models = ModelsControl::Instance(world);
  const ModelFigureSkaterDetails* details = models ? models->Current_model_details() : nullptr;
  // Without a current model the entries for Dummy are the ones that run.
  return details != nullptr ? details->Avatar() : AvatarType::Dummy;
}

// Runs the first entry whose avatar matches and stops there: a second entry for the same avatar is
// not reached, and without a match nothing runs.
void InvokeFor(std::vector<ElementSpecificMenuEvent>& events, AvatarType avatar) {
  for (ElementSpecificMenuEvent& event : events) {
    if (event.Avatar_type == avatar) {
      event.Specific_event.Invoke();
      return;
    }
  }
}

}  // namespace

void CanvasMainMenuPanelElementFeatures::OnEnabled() {
  ModelsControl* models = ModelsControl::Instance(World());
  if (ModelFigureSkaterDetails* details = models ? models->Current_model_details() : nullptr)
    details->Action(action);
  InvokeFor(opening_events, CurrentAvatar(World()));
  if (CanvasMainMenuJumpsSpin* spin = CanvasMainMenuJumpsSpin::Instance(World()))
    spin->UpdateSpinFeatures();
}

void CanvasMainMenuPanelElementFeatures::OnDisabled() {
  // The library's management mode ends with the panel: its sizes leave the header.
  if (auto* header = engine::Instance<modules::generic::CanvasHeader>::Get(World())) {
    modules::generic::SetActiveIfChanged(header->Panel_content_control(), false);
    if (const auto* localization = modules::generic::LocalizationManager::Instance(World())) {
      if (engine::ui::Text* text = header->Text_content_download())
        text->Content(localization->Text(localization->Message_download_elements()));
      if (engine::ui::Text* text = header->Text_content_delete())
        text->Content(localization->Text(localization->Message_delete_elements()));
    }
  }
  InvokeFor(closing_events, CurrentAvatar(World()));
}

}  // namespace orvant::velmora
