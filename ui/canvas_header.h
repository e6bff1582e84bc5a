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

#include <functional>
#include <string>
#include <vector>

#include "core/enumerations.h"
#include "core/localized_string.h"
#include "core/system_language.h"
#include "engine/core/action_list.h"
#include "engine/core/component.h"
#include "engine/core/task.h"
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

namespace velmora::engine::ui {
class GridLayoutGroup;
class LayoutElement;
}  // namespace velmora::engine::ui

namespace orvant::velmora {

// Declared here, where the dictionaries' entries (core/localized_entries.h) name
// it, and known as modules::generic::Hashtag beside the header.
class Hashtag : public ::velmora::engine::Component {
 public:
  modules::generic::LocalizedString localized_hashtag;
  const modules::generic::LocalizedString& Localized_hashtag() const { return localized_hashtag; }
};

}  // namespace orvant::velmora

namespace orvant::velmora::modules::generic {

class LocalizationManager;
class MultiAction;
using ::orvant::velmora::Hashtag;

enum class HeaderState { Hashtags = 0, Search = 1 };

// Tells the application manager (UiApplicationLink) that text is being edited:
// set whenever the field's text changes, cleared one frame after editing ends.
class CanvasInputField : public engine::Component {
 public:
  engine::WeakRef<engine::ui::InputField> input_field;  // on its own object when unset
  void OnStart() override;

 private:
  engine::Task ClearAfterOneFrame();
  engine::TaskHandle clear_task_;
};

// Sorting order of the header's canvas: over the main menu, under the player's
// bars (which never reach the band) and under the drawing screen, which covers it.
inline constexpr int kSortingHeader = 50;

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
  engine::SceneObject* Panel_input() const { return panel_input.Get(); }
  engine::SceneObject* Panel_hashtags() const { return panel_hashtags.Get(); }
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

  // --- beyond the bar's own parts ---
  // The current language; the World's LocalizationManager when unset.
  engine::WeakRef<LocalizationManager> localization_manager;
  // The search field's frame (hidden while a narrow bar shows only the search
  // button), the layout entries of the bar's cells and the content panel's grid.
  engine::WeakRef<engine::SceneObject> search_field_frame;
  engine::WeakRef<engine::ui::LayoutElement> panel_input_layout;
  std::vector<engine::WeakRef<engine::ui::LayoutElement>> button_layouts;
  engine::WeakRef<engine::ui::GridLayoutGroup> content_layout;
  // Sizes in UI units. A bar narrower than compact_bar_width shows only the
  // search button until it is pressed, narrower buttons, and the content
  // panel's two labels one above the other.
  float search_panel_width = 620.0f;
  float compact_bar_width = 1500.0f;
  float button_width = 96.0f;
  float compact_button_width = 80.0f;
  float content_row_height = 60.0f;
  // Type sizes the hashtags and the content labels start from and may shrink
  // to, so that all of their words show (on two lines if need be).
  float hashtags_font_size = 40.0f;
  float content_font_size = 34.0f;
  float min_font_size = 22.0f;
  // The content panel's captions before the library writes its sizes after them.
  LocalizedString text_content_download_caption{"message_download_elements"};
  LocalizedString text_content_delete_caption{"message_delete_elements"};

  // Invoked with the search text whenever it changes (empty once cancelled), for
  // the screen that filters what it lists.
  engine::ActionList<const std::string&> on_search_text_changed;
  const std::string& Search_text() const;
  // What the help button opens. Without an action the help button stays hidden:
  // a button that does nothing is not offered.
  void SetHelpAction(std::function<void()> action);
  bool Help_button_shown() const;
  // The download and delete labels back to their bare captions.
  void ResetContentTexts();
  // The bar shows only the search button until it is pressed (a narrow screen).
  bool Search_is_compact() const { return search_is_compact_; }
  // Redraws the chain in the current language, in the case it was last shown in.
  void RefreshHashtags();
  // The element as one line: the action's hashtag, then the feature's and the
  // spin's, from the World's dictionaries, with one capital at the start. A
  // value without a hashtag is left out.
  void ShowElement(FigureSkatingAction action, FigureSkatingFeature feature,
                   FigureSkatingSpin spin);

  void OnCreated() override;
  void OnEnabled() override;
  void OnStart() override;
  void OnUpdate() override;

 private:
  enum class HashtagsCase { As_written, Lower, Upper };
  LocalizationManager* Localization() const;
  // back_button_action, else the World's BackButtonActions.
  MultiAction* BackActions() const;
  bool HasValue(const LocalizedString& text) const;
  void ShowChain(const std::string& separator);
  void ShowHelpButton(bool shown);
  // Places the bar's parts for its width and the search state (when either changed).
  void ApplyBarLayout();
  // Shrinks the hashtags and the content labels until every word shows.
  void FitTexts();
  void ConnectDialog();
  engine::Task ShowStartSearchLater();

  std::vector<LocalizedString> chain_hashtags_;
  HeaderState header_state_ = HeaderState::Hashtags;
  std::string shown_separator_ = " ";
  HashtagsCase shown_case_ = HashtagsCase::As_written;
  std::function<void()> help_action_;
  bool help_wanted_ = true;  // shown unless the last dialog hides it
  bool search_is_compact_ = false;
  bool bar_layout_known_ = false;
  bool searching_shown_ = false;
  float bar_width_ = 0.0f;
  struct FittedText {
    std::string content;
    float width = -1.0f;
    float height = -1.0f;
  };
  FittedText fitted_hashtags_, fitted_download_, fitted_delete_;
  engine::TaskHandle end_edit_task_;
  engine::Subscription dialog_shown_;
  engine::Subscription dialog_hidden_;
  engine::Subscription language_changed_;
};

// Builds the header bar as the top band of `canvas_object` (a screen-space
// canvas of the main level): hashtags, back, help and search, the content panel
// (hidden) with its download and delete labels. The back button runs the
// world's BackButtonActions. The band is `height_fraction` of the canvas's
// height (the main level passes its layout's header height). Builds the
// dictionaries of actions, features and spins with their hashtags when the
// World has none. The canvas object is left as it was (active or not).
CanvasHeader* BuildCanvasHeader(engine::World& world, engine::SceneObject* canvas_object,
                                float height_fraction = 0.09f);

// The dictionaries of the element's hashtags (actions, features, spins), each
// entry with its Hashtag component under one "Hashtags" object; nothing when the
// World has them already.
void BuildElementDictionaries(engine::World& world);

}  // namespace orvant::velmora::modules::generic
