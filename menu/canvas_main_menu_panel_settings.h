#pragma once

// CanvasMainMenuPanelSettings: the language list of the main menu. Each
// CanvasMainMenuButtonLanguage below it names one language with a check mark
// for the current one; choosing another language changes the whole
// application's texts and is stored at once.

#include <vector>

#include "core/localized_string.h"
#include "core/system_language.h"
#include "engine/core/instance_component.h"
#include "engine/core/math.h"
#include "engine/core/weak_ref.h"

namespace velmora::engine::ui {
class Icon;
class Image;
class Text;
}  // namespace velmora::engine::ui

namespace orvant::velmora {

namespace engine = ::velmora::engine;
using modules::generic::LocalizedString;
using modules::generic::SystemLanguage;

class CanvasMainMenuButtonLanguage : public engine::Component {
 public:
  SystemLanguage language = SystemLanguage::Unknown;
  engine::WeakRef<engine::ui::Image> main_image;
  engine::WeakRef<engine::ui::Text> main_text;
  // The check mark: its icon shows sprite_checked or sprite_unchecked.
  engine::WeakRef<engine::ui::Icon> checkmark_icon;
  LocalizedString main_hashtag{"menu.hashtag_languages"};
  engine::Vec4 present_language_color{0.0f, 0.0f, 0.0f, 1.0f};
  engine::Vec4 missing_language_color{0.5f, 0.5f, 0.5f, 1.0f};
  std::string sprite_checked = "check_circle";
  std::string sprite_unchecked = "radio_button_unchecked";

  SystemLanguage Language() const { return language; }
  engine::ui::Text* Main_text() const { return main_text.Get(); }
  engine::ui::Icon* Checkmark_icon() const { return checkmark_icon.Get(); }
  const LocalizedString& Main_hashtag() const { return main_hashtag; }

  void OnClickLanguage();
  // The text's colour by whether the language is present, the check mark by
  // whether it is the current one.
  void Refresh();
  void OnEnabled() override { Refresh(); }
  void OnDisabled() override;
};

class CanvasMainMenuPanelSettings : public engine::InstanceComponent<CanvasMainMenuPanelSettings> {
 public:
  // Collected below the panel when it is created.
  std::vector<engine::WeakRef<CanvasMainMenuButtonLanguage>> language_buttons;

  void UpdateLanguageButtons();

  void OnCreated() override;
  void OnEnabled() override;
};

}  // namespace orvant::velmora
