#pragma once

// CanvasHeader: the bar at the top of the main level. It shows where the user
// is as a chain of hashtags, offers the back button (running the last action of
// the back-action chain, as the device's back key does), the help button and a
// search field, and hosts the content panel with the download and delete
// labels of the element library.
//
// Hashtag: attaches a localized hashtag to a screen or panel.
// CanvasInputField: a text field that tells the application manager while its
// text is being edited.

#include <string>
#include <vector>

#include "core/localized_string.h"
#include "core/system_language.h"
#include "engine/core/component.h"
#include "engine/core/weak_ref.h"
#include "ui/canvas_base.h"

namespace velmora::engine {
class SceneObject;
class World;
}  // namespace velmora::engine

namespace velmora::engine::ui {
class Button;
class Image;
class InputField;
class RectTransform;
class Text;
}  // namespace velmora::engine::ui

namespace orvant::velmora::modules::generic {

class MultiAction;

enum class HeaderState { Hashtags = 0, Search = 1 };

class Hashtag : public engine::Component {
 public:
  LocalizedString localized_hashtag;
  const LocalizedString& Localized_hashtag() const { return localized_hashtag; }
};

class CanvasInputField : public engine::Component {
 public:
  engine::WeakRef<engine::ui::InputField> input_field;  // on its own object when unset
  void OnStart() override;
};

class CanvasHeader : public CanvasBase {
 public:
  using InstanceType = CanvasHeader;
  static CanvasHeader* Instance(engine::World& world);

  std::string hashtag_main_separator = " ";
  std::string hashtag_alternative_separator = " / ";

  // Hashtag chain.
  void AddHashtag(const Hashtag* hashtag);
  void AddHashtag(const LocalizedString& localized_text);
  void ReplaceHashtag(const Hashtag* hashtag);
  void ReplaceHashtag(const LocalizedString& localized_text);
  void RemoveHashtag(const Hashtag* hashtag);
  void ClearHashtags();
  void UpdateHashtagsWithMainSeparator();
  void UpdateHashtagsWithAlternativeSeparator();
  std::string GetTranslatedHashtagsInto(SystemLanguage language) const;
  void TranslateHashtags();
  void ConvertHashtagsToLowerCase();
  void ConvertHashtagsToUpperCase();
  void ShowHastag();
  void HideHastag();
  const std::vector<LocalizedString>& Chain_hashtags() const { return chain_hashtags_; }

  // Buttons and back action.
  void OnClickBack();
  void SuspendBackButtonActivity();
  void ResumeBackButtonActivity();
  void CheckForLastDialogShowing();
  void CheckForLastDialogHiding();
  void OnClickStartSearch();
  void OnClickCancelInput();
  void OnSearchFieldValueChanged(const std::string& text);
  void OnSearchFieldEndEdit(const std::string& text);
  void OnClickCross();
  void OnClickSandwich();

  // Parts of the bar (set by the builder).
  engine::WeakRef<engine::SceneObject> panel_header;
  engine::WeakRef<engine::SceneObject> panel_input;
  engine::WeakRef<engine::SceneObject> panel_hashtags;
  engine::WeakRef<engine::ui::Text> hashtags_text_field;
  engine::WeakRef<engine::ui::InputField> search_input_field;
  engine::WeakRef<engine::ui::Button> start_search_button;
  engine::WeakRef<engine::ui::Button> cancel_input_button;
  engine::WeakRef<engine::ui::Button> back_button;
  engine::WeakRef<engine::ui::Button> done_button;
  engine::WeakRef<engine::ui::Button> sandwich_button;
  engine::WeakRef<engine::ui::Button> help_button;
  engine::WeakRef<engine::SceneObject> panel_content_control;
  engine::WeakRef<engine::ui::Image> image_area_download;
  engine::WeakRef<engine::ui::Text> text_content_download;
  engine::WeakRef<engine::ui::Image> image_area_delete;
  engine::WeakRef<engine::ui::Text> text_content_delete;
  engine::WeakRef<engine::ui::Image> recording_image;
  engine::WeakRef<MultiAction> back_button_action;

  engine::SceneObject* Panel_header() const { return panel_header.Get(); }
  engine::ui::Text* Hashtags_text_field() const { return hashtags_text_field.Get(); }
  engine::ui::InputField* Search_input_field() const { return search_input_field.Get(); }
  engine::ui::Button* Back_button() const { return back_button.Get(); }
  engine::ui::Button* Help_button() const { return help_button.Get(); }
  engine::SceneObject* Panel_content_control() const { return panel_content_control.Get(); }
  engine::ui::Text* Text_content_download() const { return text_content_download.Get(); }
  engine::ui::Text* Text_content_delete() const { return text_content_delete.Get(); }
  engine::ui::Image* Recording_image() const { return recording_image.Get(); }
  MultiAction* Back_button_action() const { return back_button_action.Get(); }
  HeaderState Header_state() const { return header_state_; }

 private:
  std::vector<LocalizedString> chain_hashtags_;
  HeaderState header_state_ = HeaderState::Hashtags;
};

// Builds the header bar as the top band of `canvas_object` (a screen-space
// canvas of the main level): hashtags, back, help and search, the content panel
// (hidden) with its download and delete labels. The back button runs the
// world's BackButtonActions.
CanvasHeader* BuildCanvasHeader(engine::World& world, engine::SceneObject* canvas_object);

}  // namespace orvant::velmora::modules::generic
