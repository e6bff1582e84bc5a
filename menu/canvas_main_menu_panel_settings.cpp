/*
 * Switches the application's language from a list of buttons and keeps their check marks in step.
 * A click sets the language in the localization manager first; the menu's hashtag and the buttons
 * are updated after it, since Refresh compares each button with the manager's current language.
 * The panel holds weak references to its buttons and refreshes those that are visible.
 */
#include "menu/canvas_main_menu_panel_settings.h"

#include "core/settings_control.h"
#include "core/settings_store.h"
#include "engine/core/scene_object.h"
#include "engine/ui/icon.h"
#include "engine/ui/text.h"
#include "menu/canvas_main_menu.h"
#include "presentation/localization_manager.h"

namespace orvant::velmora {

using modules::generic::LocalizationManager;

void CanvasMainMenuButtonLanguage::OnClickLanguage() {
  LocalizationManager* localization = LocalizationManager::Instance(World());
  // A click on the language already in use ends here, so nothing is redrawn or stored.
  if (localization == nullptr || localization->Current_language() == language) return;
  localization->Current_language(language);
  if (CanvasMainMenu* menu = CanvasMainMenu::Instance(World())) menu->ShowPageHashtag(main_hashtag);
  if (CanvasMainMenuPanelSettings* panel = CanvasMainMenuPanelSettings::Instance(World()))
    panel->UpdateLanguageButtons();
  if (SettingsControl* settings = SettingsControl::Instance(World())) {
    settings->AddChange(SettingsChanges::VELMORA_Language);
    settings->SaveLanguageSettings();
    if (SettingsStore* store = SettingsStore::Instance(World())) store->Flush();
  }
}

void CanvasMainMenuButtonLanguage::Refresh() {
  const LocalizationManager* localization = LocalizationManager::Instance(World());
  if (localization == nullptr) return;
  // Presence and choice are judged separately: a current language that is not present has its text
  // in the missing colour but its check mark in the present colour.
  const bool present = localization->IsPresent(language);
  const bool current = localization->Current_language() == language;
  if (engine::ui::Text* text = main_text.Get())
    text->Color(present ? present_language_color : missing_language_color);
  if (engine::ui::Icon* icon = checkmark_icon.Get()) {
    icon->Name(current ? sprite_checked : sprite_unchecked);
    icon->Color(current ? present_language_color : missing_language_color);
  }
}

void CanvasMainMenuButtonLanguage::OnDisabled() {
  SettingsControl* settings = SettingsControl::Instance(World());
  // The language is written on closing just when its change is still marked, so closing the list
  // without such a mark does not touch the store.
  if (settings == nullptr || !settings->HasChange(SettingsChanges::VELMORA_Language)) return;
  settings->SaveLanguageSettings();
  if (SettingsStore* store = SettingsStore::Instance(World())) store->Flush();
}

void CanvasMainMenuPanelSettings::OnCreated() {
  engine::Instance<CanvasMainMenuPanelSettings>::Get(World());
  // Emptied first, so that running this again does not list a button twice.
  language_buttons.clear();
  for (CanvasMainMenuButtonLanguage* button :
       Object().GetComponentsInChildren<CanvasMainMenuButtonLanguage>(true)) {
    language_buttons.push_back(button->Weak<CanvasMainMenuButtonLanguage>());
  }
}

void CanvasMainMenuPanelSettings::OnEnabled() { UpdateLanguageButtons(); }

void CanvasMainMenuPanelSettings::UpdateLanguageButtons() {
  for (engine::WeakRef<CanvasMainMenuButtonLanguage>& weak : language_buttons) {
    CanvasMainMenuButtonLanguage* button = weak.Get();
    // A button that is gone or hidden is passed over; a hidden one refreshes itself in its own
    // OnEnabled when it appears.
    if (button == nullptr || !button->Object().Active_in_hierarchy()) continue;
    button->Refresh();
  }
}

}  // namespace orvant::velmora
