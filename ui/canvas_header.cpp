#include "ui/canvas_header.h"

#include <algorithm>
#include <utility>

#include "core/unicode_text.h"
#include "engine/core/scene_object.h"
#include "engine/core/world.h"
#include "engine/ui/button.h"
#include "engine/ui/event_system.h"
#include "engine/ui/image.h"
#include "engine/ui/input_field.h"
#include "engine/ui/layout_group.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"
#include "presentation/localization_manager.h"
#include "ui/application_link.h"
#include "ui/canvas_dialog.h"
#include "ui/multi_action.h"

namespace orvant::velmora::modules::generic {
namespace {

// Seconds of unscaled time the search button waits after an edit ends, so that a
// press on the cancel button, which ends the edit, still finds it there.
constexpr double kStartSearchDelay = 0.1;

void SetShown(engine::ui::Button* button, bool shown) {
  if (button != nullptr) SetActiveIfChanged(&button->Object(), shown);
}

bool Shown(const engine::ui::Button* button) {
  return button != nullptr && button->Object().Active_self();
}

}  // namespace

// --- CanvasInputField ---

void CanvasInputField::OnStart() {
  if (!input_field) input_field = Object().GetComponent<engine::ui::InputField>();
  engine::ui::InputField* field = input_field.Get();
  if (field == nullptr) return;
  engine::WeakRef<CanvasInputField> self = this;
  field->On_value_changed().AddListener([self](const std::string&) {
    CanvasInputField* component = self.Get();
    if (component == nullptr) return;
    if (auto* application = FindLink<UiApplicationLink>(component->World()))
      application->Input_filed_is_active(true);
  });
  field->On_end_edit().AddListener([self](const std::string&) {
    if (CanvasInputField* component = self.Get())
      component->StartTask(component->ClearAfterOneFrame());
  });
}

engine::Task CanvasInputField::ClearAfterOneFrame() {
  co_await engine::NextFrame();
  if (auto* application = FindLink<UiApplicationLink>(World()))
    application->Input_filed_is_active(false);
}

// --- CanvasHeader: life cycle ---

CanvasHeader* CanvasHeader::Instance(engine::World& world) {
  return engine::Instance<CanvasHeader>::Get(world);
}

void CanvasHeader::OnCreated() {
  CanvasBase::OnCreated();
  SetShown(back_button.Get(), true);
  help_wanted_ = true;
  ShowHelpButton(true);
  SetShown(done_button.Get(), false);
  SetShown(sandwich_button.Get(), false);
  SetShown(cancel_input_button.Get(), false);
}

void CanvasHeader::OnEnabled() {
  CanvasBase::OnEnabled();
  ApplySearchLayout();
}

void CanvasHeader::OnDisabled() { CanvasBase::OnDisabled(); }

void CanvasHeader::OnStart() {
  if (!back_button_action) back_button_action = BackButtonActions::Instance(World());
  ConnectDialog();
  if (LocalizationManager* localization = Localization();
      localization && !language_changed_.Connected()) {
    engine::WeakRef<CanvasHeader> self = this;
    language_changed_ = localization->Language_changed().Subscribe([self] {
      if (CanvasHeader* header = self.Get()) header->RefreshHashtags();
    });
  }
}

void CanvasHeader::OnUpdate() {
  // A window resized or turned may narrow the bar below the width the search
  // field needs beside the hashtags.
  ApplySearchLayout();
}

void CanvasHeader::ConnectDialog() {
  if (dialog_shown_.Connected()) return;
  CanvasDialog* dialog = CanvasDialog::Instance(World());
  if (dialog == nullptr) return;
  engine::WeakRef<CanvasHeader> self = this;
  dialog_shown_ = dialog->on_show.Subscribe([self] {
    if (CanvasHeader* header = self.Get()) header->CheckForLastDialogShowing();
  });
  dialog_hidden_ = dialog->on_hide.Subscribe([self] {
    if (CanvasHeader* header = self.Get()) header->CheckForLastDialogHiding();
  });
}

LocalizationManager* CanvasHeader::Localization() const {
  if (LocalizationManager* manager = localization_manager.Get()) return manager;
  return LocalizationManager::Instance(World());
}

// --- hashtag chain ---

bool CanvasHeader::HasValue(const LocalizedString& text) const {
  if (text.Empty()) return false;
  const LocalizationManager* localization = Localization();
  return localization != nullptr && !localization->Text(text).empty();
}

void CanvasHeader::AddHashtag(const Hashtag* hashtag) {
  if (hashtag == nullptr) return;
  AddHashtag(hashtag->Localized_hashtag());
}

void CanvasHeader::AddHashtag(const LocalizedString& localized_text) {
  if (!HasValue(localized_text)) return;
  chain_hashtags_.push_back(localized_text);
  UpdateHashtagsWithMainSeparator();
}

void CanvasHeader::ReplaceHashtag(const Hashtag* hashtag) {
  if (hashtag == nullptr) return;
  ReplaceHashtag(hashtag->Localized_hashtag());
}

void CanvasHeader::ReplaceHashtag(const LocalizedString& localized_text) {
  if (!HasValue(localized_text)) return;
  chain_hashtags_.clear();
  chain_hashtags_.push_back(localized_text);
  UpdateHashtagsWithMainSeparator();
}

void CanvasHeader::RemoveHashtag(const Hashtag* hashtag) {
  if (hashtag == nullptr || !HasValue(hashtag->Localized_hashtag())) return;
  const auto found =
      std::find(chain_hashtags_.begin(), chain_hashtags_.end(), hashtag->Localized_hashtag());
  if (found == chain_hashtags_.end()) return;
  chain_hashtags_.erase(found);
  UpdateHashtagsWithMainSeparator();
}

void CanvasHeader::ClearHashtags() {
  chain_hashtags_.clear();
  shown_case_ = HashtagsCase::As_written;
  if (engine::ui::Text* text = hashtags_text_field.Get()) text->Content("");
}

void CanvasHeader::ShowChain(const std::string& separator) {
  shown_separator_ = separator;
  shown_case_ = HashtagsCase::As_written;
  engine::ui::Text* text = hashtags_text_field.Get();
  if (text == nullptr) return;
  const LocalizationManager* localization = Localization();
  std::string line;
  for (const LocalizedString& hashtag : chain_hashtags_) {
    // A text with no value in this language (nor the default one) leaves no gap.
    const std::string value = localization != nullptr ? localization->Text(hashtag) : std::string();
    if (value.empty()) continue;
    if (!line.empty()) line += separator;
    line += value;
  }
  text->Content(std::move(line));
}

void CanvasHeader::UpdateHashtagsWithMainSeparator() { ShowChain(hashtag_main_separator); }

void CanvasHeader::UpdateHashtagsWithAlternativeSeparator() {
  ShowChain(hashtag_alternative_separator);
}

std::string CanvasHeader::GetTranslatedHashtagsInto(SystemLanguage language) const {
  std::string result;
  const LocalizationManager* localization = Localization();
  if (localization == nullptr) return result;
  for (const LocalizedString& hashtag : chain_hashtags_) {
    result += localization->Table().Text(hashtag, language, localization->default_language);
    result += ' ';
  }
  return result;
}

void CanvasHeader::TranslateHashtags() {
  UpdateHashtagsWithMainSeparator();
  ConvertHashtagsToLowerCase();
}

void CanvasHeader::ConvertHashtagsToLowerCase() {
  engine::ui::Text* text = hashtags_text_field.Get();
  if (text == nullptr) return;
  // A single character (an initial, a symbol) is left as it is.
  if (unicode_text::CharacterCount(text->Content()) <= 1) return;
  text->Content(unicode_text::CapitalizeFirst(text->Content()));
  shown_case_ = HashtagsCase::Lower;
}

void CanvasHeader::ConvertHashtagsToUpperCase() {
  engine::ui::Text* text = hashtags_text_field.Get();
  if (text == nullptr) return;
  text->Content(unicode_text::ToUpper(text->Content()));
  shown_case_ = HashtagsCase::Upper;
}

void CanvasHeader::RefreshHashtags() {
  const HashtagsCase shown_case = shown_case_;
  ShowChain(shown_separator_);
  if (shown_case == HashtagsCase::Lower) ConvertHashtagsToLowerCase();
  if (shown_case == HashtagsCase::Upper) ConvertHashtagsToUpperCase();
}

void CanvasHeader::ShowHastag() {
  if (engine::ui::Text* text = hashtags_text_field.Get()) SetActiveIfChanged(&text->Object(), true);
}

void CanvasHeader::HideHastag() {
  if (engine::ui::Text* text = hashtags_text_field.Get())
    SetActiveIfChanged(&text->Object(), false);
}

// --- back and help ---

void CanvasHeader::OnClickBack() {
  MultiAction* actions = back_button_action.Get();
  if (actions == nullptr) actions = BackButtonActions::Instance(World());
  if (actions != nullptr) actions->InvokeLastAction();
}

void CanvasHeader::SuspendBackButtonActivity() {
  if (engine::ui::Button* button = back_button.Get()) button->Interactable(false);
}

void CanvasHeader::ResumeBackButtonActivity() {
  if (engine::ui::Button* button = back_button.Get()) button->Interactable(true);
}

void CanvasHeader::CheckForLastDialogShowing() {
  const MultiAction* actions = back_button_action.Get();
  if (actions == nullptr || actions->Actions_count() != 1) return;
  SuspendBackButtonActivity();
  help_wanted_ = false;
  ShowHelpButton(false);
}

void CanvasHeader::CheckForLastDialogHiding() {
  const MultiAction* actions = back_button_action.Get();
  if (actions == nullptr || actions->Actions_count() != 1) return;
  const auto* application = FindLink<UiApplicationLink>(World());
  if (application != nullptr && application->Application_state() == ApplicationState::Quitting)
    return;
  ResumeBackButtonActivity();
  help_wanted_ = true;
  ShowHelpButton(true);
}

void CanvasHeader::SetHelpAction(std::function<void()> action) {
  help_action_ = std::move(action);
  ShowHelpButton(help_wanted_);
  if (engine::ui::Button* button = help_button.Get()) {
    engine::WeakRef<CanvasHeader> self = this;
    BindResettingClick(*button, [self] {
      if (CanvasHeader* header = self.Get(); header && header->help_action_) header->help_action_();
    });
  }
}

bool CanvasHeader::Help_button_shown() const { return Shown(help_button.Get()); }

void CanvasHeader::ShowHelpButton(bool shown) {
  SetShown(help_button.Get(), shown && static_cast<bool>(help_action_));
}

void CanvasHeader::ResetContentTexts() {
  const LocalizationManager* localization = Localization();
  const auto caption = [localization](const LocalizedString& text) {
    return localization != nullptr ? localization->Text(text) : text.id;
  };
  if (engine::ui::Text* text = text_content_download.Get())
    text->Content(caption(text_content_download_caption));
  if (engine::ui::Text* text = text_content_delete.Get())
    text->Content(caption(text_content_delete_caption));
}

// --- search ---

const std::string& CanvasHeader::Search_text() const {
  static const std::string kNone;
  const engine::ui::InputField* field = search_input_field.Get();
  return field != nullptr ? field->Content() : kNone;
}

void CanvasHeader::OnSearchFieldValueChanged(const std::string& text) {
  end_edit_task_.Stop();
  SetShown(start_search_button.Get(), false);
  SetShown(cancel_input_button.Get(), true);
  if (!text.empty()) header_state_ = HeaderState::Search;
  ApplySearchLayout();
  on_search_text_changed.Invoke(text);
}

void CanvasHeader::OnSearchFieldEndEdit(const std::string& /*text*/) {
  end_edit_task_.Stop();
  end_edit_task_ = StartTask(ShowStartSearchLater());
}

engine::Task CanvasHeader::ShowStartSearchLater() {
  co_await engine::UnscaledSeconds(kStartSearchDelay);
  SetShown(start_search_button.Get(), true);
  SetShown(cancel_input_button.Get(), false);
  // A narrow bar folds an empty search back into its button.
  if (Search_text().empty()) header_state_ = HeaderState::Hashtags;
  ApplySearchLayout();
}

void CanvasHeader::OnClickCancelInput() {
  end_edit_task_.Stop();
  const bool had_text = !Search_text().empty();
  if (engine::ui::InputField* field = search_input_field.Get()) {
    // Without notifying: an emptied field is no edit that would show the cancel button.
    field->SetTextWithoutNotify("");
    if (field->Is_focused()) field->DeactivateInputField();
  }
  if (auto* application = FindLink<UiApplicationLink>(World()))
    application->Input_filed_is_active(false);
  if (Shown(cancel_input_button.Get())) SetShown(cancel_input_button.Get(), false);
  SetShown(start_search_button.Get(), true);
  header_state_ = HeaderState::Hashtags;
  ApplySearchLayout();
  if (had_text) on_search_text_changed.Invoke(std::string());
}

void CanvasHeader::OnClickStartSearch() {
  // Nothing is searched here: the screen below filters as the text changes. The
  // button opens the field (a narrow bar shows only the button) and puts the
  // caret in it.
  header_state_ = HeaderState::Search;
  ApplySearchLayout();
  if (engine::ui::InputField* field = search_input_field.Get()) {
    if (auto* events = engine::Instance<engine::ui::EventSystem>::Get(World()))
      events->SetSelected(&field->Object());
  }
}

void CanvasHeader::OnClickCross() {}

void CanvasHeader::OnClickSandwich() {}

void CanvasHeader::ApplySearchLayout() {
  engine::ui::RectTransform* canvas = Canvas_rect_transform();
  const float width = canvas != nullptr ? canvas->Rect().width : 0.0f;
  const bool compact = width > 0.0f && width < compact_bar_width;
  const bool searching = header_state_ == HeaderState::Search;
  if (search_layout_known_ && compact == search_is_compact_ && searching == searching_shown_)
    return;
  search_layout_known_ = true;
  search_is_compact_ = compact;
  searching_shown_ = searching;
  // Wide: hashtags and the field side by side. Narrow: the hashtags and the
  // search button, or while searching the field across the bar instead.
  const bool field_shown = !compact || searching;
  if (engine::SceneObject* frame = search_field_frame.Get()) SetActiveIfChanged(frame, field_shown);
  if (engine::SceneObject* hashtags = panel_hashtags.Get())
    SetActiveIfChanged(hashtags, !(compact && searching));
  if (engine::ui::LayoutElement* layout = panel_input_layout.Get()) {
    if (!compact) {
      layout->preferred_width = search_panel_width;
      layout->flexible_width = 0.0f;
    } else if (searching) {
      layout->preferred_width = 0.0f;
      layout->flexible_width = 1.0f;
    } else {
      layout->preferred_width = compact_search_button_width;
      layout->flexible_width = 0.0f;
    }
  }
}

}  // namespace orvant::velmora::modules::generic
