/*
 * Runs the top bar: a line of localized hashtags, the back and help buttons, and a search field
 * that changes the bar's layout. Hashtags are kept as localized texts, joined into one string by
 * ShowChain, optionally recased, then shrunk to fit. The search handlers move header_state_ and
 * call ApplyBarLayout. OnUpdate repeats the layout and fitting steps, so both remember their last
 * inputs and return early when nothing changed. Dialog events disable back and help while the back
 * chain holds a single action.
 */
#include "ui/canvas_header.h"

#include <algorithm>
#include <utility>

#include "core/dictionary_actions.h"
#include "core/dictionary_features.h"
#include "core/dictionary_spins.h"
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

// Reads the object's own active flag, so a button under an inactive parent still counts as shown.
bool Shown(const engine::ui::Button* button) {
  return button != nullptr && button->Object().Active_self();
}

}  // namespace

// --- CanvasInputField ---

void CanvasInputField::OnStart() {
  if (!input_field) input_field = Object().GetComponent<engine::ui::InputField>();
  engine::ui::InputField* field = input_field.Get();
  if (field == nullptr) return;
  // The listeners hold a weak reference because the field may outlive this component; a raw `this`
  // would then dangle.
  engine::WeakRef<CanvasInputField> self = this;
  field->On_value_changed().AddListener([self](const std::string&) {
    CanvasInputField* component = self.Get();
    if (component == nullptr) return;
    component->clear_task_.Stop();  // editing again before the flag was cleared
    if (auto* application = FindLink<UiApplicationLink>(component->World()))
      application->Input_filed_is_active(true);
  });
  // The flag is not cleared here but by a task, whose handle lets a further change of the text
  // cancel the clearing.
  field->On_end_edit().AddListener([self](const std::string&) {
    if (CanvasInputField* component = self.Get())
      component->clear_task_ = component->StartTask(component->ClearAfterOneFrame());
  });
}

engine::Task CanvasInputField::ClearAfterOneFrame() {
  // For one frame after the edit ends the application still sees the flag set, so code handling
  // the same input in that frame can tell that it belonged to the text field.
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
  // No button appears yet unless an action is already set: ShowHelpButton also requires
  // help_action_, and SetHelpAction applies help_wanted_ later.
  ShowHelpButton(true);
  SetShown(done_button.Get(), false);
  SetShown(sandwich_button.Get(), false);
  SetShown(cancel_input_button.Get(), false);
}

void CanvasHeader::OnEnabled() {
  CanvasBase::OnEnabled();
  ApplyBarLayout();
}

void CanvasHeader::OnStart() {
  // An action chain assigned beforehand is kept; the World's BackButtonActions is the fallback.
  if (!back_button_action) back_button_action = BackButtonActions::Instance(World());
  ConnectDialog();
  if (LocalizationManager* localization = Localization();
      localization && !language_changed_.Connected()) {
    // The stored text is language-neutral, so a language change needs no new chain, just a redraw.
    engine::WeakRef<CanvasHeader> self = this;
    language_changed_ = localization->Language_changed().Subscribe([self] {
      if (CanvasHeader* header = self.Get()) header->RefreshHashtags();
    });
  }
}

void CanvasHeader::OnUpdate() {
  // A window resized or turned may narrow the bar below the width the search
  // field needs beside the hashtags; texts written since the last frame (the
  // library writes the content labels) are fitted to the cells the layout gave.
  ApplyBarLayout();
  FitTexts();
}

void CanvasHeader::ConnectDialog() {
  // Both subscriptions are made together, so testing the first covers the second and a repeated
  // call does not subscribe twice.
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
  // The assigned manager wins over the World's. The result may be null, which the callers check.
  if (LocalizationManager* manager = localization_manager.Get()) return manager;
  return LocalizationManager::Instance(World());
}

// --- hashtag chain ---

bool CanvasHeader::HasValue(const LocalizedString& text) const {
  // A text must have a value now to enter the chain. Without a localization manager this is false
  // for any text, so additions are ignored.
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
  // Duplicates are accepted. The localized text is stored, not its translation, so that the line
  // can be rebuilt in another language. The redraw below also drops any case conversion and
  // returns to the main separator.
  chain_hashtags_.push_back(localized_text);
  UpdateHashtagsWithMainSeparator();
}

void CanvasHeader::ReplaceHashtag(const Hashtag* hashtag) {
  if (hashtag == nullptr) return;
  ReplaceHashtag(hashtag->Localized_hashtag());
}

void CanvasHeader::ReplaceHashtag(const LocalizedString& localized_text) {
  // Checked before the chain is cleared, so a text without a value leaves the old hashtags in
  // place.
  if (!HasValue(localized_text)) return;
  chain_hashtags_.clear();
  chain_hashtags_.push_back(localized_text);
  UpdateHashtagsWithMainSeparator();
}

void CanvasHeader::RemoveHashtag(const Hashtag* hashtag) {
  if (hashtag == nullptr || !HasValue(hashtag->Localized_hashtag())) return;
  // Finds the first equal entry, so if a hashtag was added twice, one copy remains.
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
  // Separator and case are recorded before the null check, because RefreshHashtags later rebuilds
  // the line from them. The case starts over, as the joined text is unconverted.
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
    // The separator goes in front of a value once the line has content, so skipped entries leave
    // no doubled one: values "A", "" and "B" with " / " give "A / B".
    if (!line.empty()) line += separator;
    line += value;
  }
  text->Content(std::move(line));
  FitTexts();
}

void CanvasHeader::UpdateHashtagsWithMainSeparator() { ShowChain(hashtag_main_separator); }

void CanvasHeader::UpdateHashtagsWithAlternativeSeparator() {
  ShowChain(hashtag_alternative_separator);
}

// Builds the string without touching the label or the current language. A space follows each
// entry, including the last and those with an empty value, so "A" and "B" give "A B ".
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
  // The redraw must come first: the conversion works on the label's content, which still holds the
  // previous line until then.
  UpdateHashtagsWithMainSeparator();
  ConvertHashtagsToLowerCase();
}

void CanvasHeader::ConvertHashtagsToLowerCase() {
  engine::ui::Text* text = hashtags_text_field.Get();
  if (text == nullptr) return;
  // A single character (an initial, a symbol) is left as it is.
  if (unicode_text::CharacterCount(text->Content()) <= 1) return;
  // The conversion changes the label and not the chain, so a later ShowChain brings back the
  // original spelling. The case is recorded for RefreshHashtags.
  text->Content(unicode_text::CapitalizeFirst(text->Content()));
  shown_case_ = HashtagsCase::Lower;
  FitTexts();
}

void CanvasHeader::ConvertHashtagsToUpperCase() {
  engine::ui::Text* text = hashtags_text_field.Get();
  if (text == nullptr) return;
  text->Content(unicode_text::ToUpper(text->Content()));
  shown_case_ = HashtagsCase::Upper;
  FitTexts();
}

void CanvasHeader::RefreshHashtags() {
  // Copied first because ShowChain resets shown_case_; reading it afterwards would lose the
  // conversion.
  const HashtagsCase shown_case = shown_case_;
  ShowChain(shown_separator_);
  if (shown_case == HashtagsCase::Lower) ConvertHashtagsToLowerCase();
  if (shown_case == HashtagsCase::Upper) ConvertHashtagsToUpperCase();
}

void CanvasHeader::ShowElement(FigureSkatingAction action, FigureSkatingFeature feature,
                               FigureSkatingSpin spin) {
  engine::World& world = World();
  const DictionaryActions* actions = DictionaryActions::Instance(world);
  const DictionaryFeatures* features = DictionaryFeatures::Instance(world);
  const DictionarySpins* spins = DictionarySpins::Instance(world);
  // Cleared directly and not through ClearHashtags, as the label is rewritten below.
  chain_hashtags_.clear();
  if (actions != nullptr) AddHashtag(actions->GetHashtag(action));
  if (features != nullptr) AddHashtag(features->GetHashtag(feature));
  if (spins != nullptr) AddHashtag(spins->GetHashtag(spin));
  // AddHashtag redraws for an accepted text, but if none of the three had one, this call is what
  // removes the previous element's line from the label.
  UpdateHashtagsWithMainSeparator();
  ConvertHashtagsToLowerCase();
}

void CanvasHeader::ShowHastag() {
  if (engine::ui::Text* text = hashtags_text_field.Get()) SetActiveIfChanged(&text->Object(), true);
}

void CanvasHeader::HideHastag() {
  if (engine::ui::Text* text = hashtags_text_field.Get())
    SetActiveIfChanged(&text->Object(), false);
}

// --- back and help ---

MultiAction* CanvasHeader::BackActions() const {
  if (MultiAction* actions = back_button_action.Get()) return actions;
  return BackButtonActions::Instance(World());
}

void CanvasHeader::OnClickBack() {
  if (MultiAction* actions = BackActions()) actions->InvokeLastAction();
}

void CanvasHeader::SuspendBackButtonActivity() {
  // The button stays visible and just stops responding, unlike the help button, which is hidden.
  if (engine::ui::Button* button = back_button.Get()) button->Interactable(false);
}

void CanvasHeader::ResumeBackButtonActivity() {
  if (engine::ui::Button* button = back_button.Get()) button->Interactable(true);
}

void CanvasHeader::CheckForLastDialogShowing() {
  const MultiAction* actions = BackActions();
  // With one action left, back would run the last entry of the chain, so it is blocked while the
  // dialog is up. With two or more, back and help stay as they are.
  if (actions == nullptr || actions->Actions_count() != 1) return;
  SuspendBackButtonActivity();
  // Remembered apart from the button's state, so that a SetHelpAction call while the dialog is
  // open does not bring the button back.
  help_wanted_ = false;
  ShowHelpButton(false);
}

void CanvasHeader::CheckForLastDialogHiding() {
  const MultiAction* actions = BackActions();
  // The same count test as on showing. It reads the chain as it is at this moment, so the result
  // depends on actions added or removed while the dialog was open.
  if (actions == nullptr || actions->Actions_count() != 1) return;
  const auto* application = FindLink<UiApplicationLink>(World());
  // While the application is quitting, the buttons keep their suspended state, so back cannot be
  // pressed during shutdown.
  if (application != nullptr && application->Application_state() == ApplicationState::Quitting)
    return;
  ResumeBackButtonActivity();
  help_wanted_ = true;
  ShowHelpButton(true);
}

void CanvasHeader::SetHelpAction(std::function<void()> action) {
  // Stored before ShowHelpButton, which tests help_action_. An empty action therefore hides the
  // button.
  help_action_ = std::move(action);
  ShowHelpButton(help_wanted_);
  if (engine::ui::Button* button = help_button.Get()) {
    engine::WeakRef<CanvasHeader> self = this;
    BindResettingClick(*button, [self] {
      // The action is looked up at the time of the click, so the button runs the one set last.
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
    // Without a manager the label shows the text's id in place of a caption.
    return localization != nullptr ? localization->Text(text) : text.id;
  };
  if (engine::ui::Text* text = text_content_download.Get())
    text->Content(caption(text_content_download_caption));
  if (engine::ui::Text* text = text_content_delete.Get())
    text->Content(caption(text_content_delete_caption));
}

// --- search ---

const std::string& CanvasHeader::Search_text() const {
  // The function returns a reference, so the empty result needs storage that outlives the call.
  static const std::string kNone;
  const engine::ui::InputField* field = search_input_field.Get();
  return field != nullptr ? field->Content() : kNone;
}

void CanvasHeader::OnSearchFieldValueChanged(const std::string& text) {
  // A pending ShowStartSearchLater would swap the buttons back during typing, so it is stopped
  // before they are set.
  end_edit_task_.Stop();
  SetShown(start_search_button.Get(), false);
  SetShown(cancel_input_button.Get(), true);
  if (!text.empty()) header_state_ = HeaderState::Search;
  // Deleting the last character leaves header_state_ alone, so a narrow bar does not fold the
  // field away while the user is still in it.
  ApplyBarLayout();
  on_search_text_changed.Invoke(text);
}

void CanvasHeader::OnSearchFieldEndEdit(const std::string& /*text*/) {
  // Restarts the wait, so two edits ending in quick succession lead to one swap, counted from the
  // later one.
  end_edit_task_.Stop();
  end_edit_task_ = StartTask(ShowStartSearchLater());
}

engine::Task CanvasHeader::ShowStartSearchLater() {
  co_await engine::UnscaledSeconds(kStartSearchDelay);
  // These steps are skipped if the text changes or cancel is pressed during the wait, since both
  // stop the task.
  SetShown(start_search_button.Get(), true);
  SetShown(cancel_input_button.Get(), false);
  // A narrow bar folds an empty search back into its button.
  if (Search_text().empty()) header_state_ = HeaderState::Hashtags;
  ApplyBarLayout();
}

void CanvasHeader::OnClickCancelInput() {
  end_edit_task_.Stop();
  // Read before the field is emptied; afterwards the text could no longer tell whether listeners
  // need to hear of a change.
  const bool had_text = !Search_text().empty();
  if (engine::ui::InputField* field = search_input_field.Get()) {
    // Without notifying: an emptied field is no edit that would show the cancel button.
    field->SetTextWithoutNotify("");
    if (field->Is_focused()) field->DeactivateInputField();
  }
  // Emptying the field without notifying bypasses the change listeners, so the editing flag is
  // dropped here at once.
  if (auto* application = FindLink<UiApplicationLink>(World()))
    application->Input_filed_is_active(false);
  if (Shown(cancel_input_button.Get())) SetShown(cancel_input_button.Get(), false);
  SetShown(start_search_button.Get(), true);
  header_state_ = HeaderState::Hashtags;
  ApplyBarLayout();
  // Invoked last, so listeners find the bar already back in its hashtag state. Cancelling an empty
  // field tells them nothing.
  if (had_text) on_search_text_changed.Invoke(std::string());
}

void CanvasHeader::OnClickStartSearch() {
  // Nothing is searched here: the screen below filters as the text changes. The
  // button opens the field (a narrow bar shows only the button) and puts the
  // caret in it.
  header_state_ = HeaderState::Search;
  // On a narrow bar the field's frame is inactive until this call, so the layout must change
  // before the field is selected.
  ApplyBarLayout();
  if (engine::ui::InputField* field = search_input_field.Get()) {
    if (auto* events = engine::Instance<engine::ui::EventSystem>::Get(World()))
      events->SetSelected(&field->Object());
  }
}

void CanvasHeader::OnClickCross() {}

void CanvasHeader::OnClickSandwich() {}

void CanvasHeader::ApplyBarLayout() {
  engine::ui::RectTransform* canvas = Canvas_rect_transform();
  const float width = canvas != nullptr ? canvas->Rect().width : 0.0f;
  const bool searching = header_state_ == HeaderState::Search;
  // Width and search state are the sole triggers: changing another size, such as button_width, has
  // no effect until one of them changes. bar_layout_known_ lets the first call through even when
  // its values equal the initial ones.
  if (bar_layout_known_ && width == bar_width_ && searching == searching_shown_) return;
  bar_layout_known_ = true;
  bar_width_ = width;
  searching_shown_ = searching;
  // A width of 0, as with no canvas rect, counts as wide. With the default limit of 1500, a bar of
  // 1499 is compact and one of 1500 is not.
  const bool compact = width > 0.0f && width < compact_bar_width;
  search_is_compact_ = compact;
  const float buttons = compact ? compact_button_width : button_width;

  // Wide: hashtags and the field side by side. Narrow: the hashtags and the
  // search button, or while searching the field across the bar instead.
  if (engine::SceneObject* frame = search_field_frame.Get())
    SetActiveIfChanged(frame, !compact || searching);
  if (engine::SceneObject* hashtags = panel_hashtags.Get())
    SetActiveIfChanged(hashtags, !(compact && searching));
  if (engine::ui::LayoutElement* layout = panel_input_layout.Get()) {
    // With the default sizes the cell asks for 620 when wide and 80 when narrow. A narrow search
    // asks for 0 but gets a flexible width of 1, so it grows into the free space.
    layout->preferred_width = !compact ? search_panel_width : searching ? 0.0f : buttons;
    layout->flexible_width = compact && searching ? 1.0f : 0.0f;
  }
  for (const engine::WeakRef<engine::ui::LayoutElement>& button : button_layouts) {
    if (engine::ui::LayoutElement* layout = button.Get()) layout->preferred_width = buttons;
  }
  // These two buttons are sized through their rects, not through layout entries; their height is
  // kept.
  for (engine::ui::Button* button : {start_search_button.Get(), cancel_input_button.Get()}) {
    if (button == nullptr) continue;
    auto* rect = button->Object().GetComponent<engine::ui::RectTransform>();
    if (rect != nullptr) rect->Size_delta(engine::Vec2(buttons, rect->Size_delta().y));
  }

  // The content panel: its two labels side by side, or one above the other.
  if (engine::ui::GridLayoutGroup* grid = content_layout.Get()) {
    const int columns = compact ? 1 : 2;
    const float inner = width - grid->padding.left - grid->padding.right;
    grid->fixed_column_count = columns;
    // The inner width less the gaps is shared between the columns: an inner width of 1420 with a
    // spacing of 20 gives two cells of 700, or one of 1420. The floor of 1 keeps a very small or
    // unknown width from producing a negative cell.
    grid->cell_size =
        engine::Vec2(std::max((inner - grid->spacing.x * static_cast<float>(columns - 1)) /
                                  static_cast<float>(columns),
                              1.0f),
                     content_row_height);
    const int rows = compact ? 2 : 1;
    // One row of 60 plus padding when wide; when narrow, two rows make 120, plus padding and one
    // vertical gap.
    const float height = grid->padding.top + grid->padding.bottom +
                         content_row_height * static_cast<float>(rows) +
                         grid->spacing.y * static_cast<float>(rows - 1);
    if (auto* rect = grid->Object().GetComponent<engine::ui::RectTransform>())
      rect->Size_delta(engine::Vec2(rect->Size_delta().x, height));
  }
}

namespace {

// The largest size from `max_size` down to `min_size` (in steps of 2) at which
// the wrapped text keeps every word inside its rect on at most `max_lines`
// lines; else the largest that keeps every word on more lines; else `min_size`.
void FitFontSize(engine::ui::Text& text, float max_size, float min_size, std::size_t max_lines) {
  if (text.Content().empty()) return;
  float fallback = -1.0f;
  // From 40 down to 22 this tries up to ten sizes: 40, 38 and so on. If the range is not a
  // multiple of 2, the loop steps past min_size, which can then still be applied at the end.
  for (float size = max_size; size >= min_size; size -= 2.0f) {
    // The size must be set before Layout is read, since the line breaks depend on it.
    text.Font_size(size);
    const engine::ui::TextLayout& layout = text.Layout();
    // If the last line ends before the content does, some text was cut off at this size.
    const bool all_shown =
        !layout.lines.empty() && layout.lines.back().end_byte >= text.Content().size();
    if (all_shown && layout.lines.size() <= max_lines) return;
    // Sizes descend, so the first hit is the largest one that shows the whole text on more lines
    // than wanted.
    if (all_shown && fallback < 0.0f) fallback = size;
  }
  // Needed even with a fallback, because the loop has left the text at the last size it tried.
  text.Font_size(fallback > 0.0f ? fallback : min_size);
}

}  // namespace

void CanvasHeader::FitTexts() {
  const auto fit = [](engine::ui::Text* text, FittedText& fitted, float max_size, float min_size) {
    // An inactive text is skipped without being recorded, so OnUpdate fits it once it becomes
    // active. The same holds for a box that has no size yet.
    if (text == nullptr || !text->Object().Active_in_hierarchy()) return;
    auto* rect = text->Object().GetComponent<engine::ui::RectTransform>();
    if (rect == nullptr) return;
    const engine::ui::Rect box = rect->Rect();
    if (box.width <= 0.0f || box.height <= 0.0f) return;
    // Laying out the text at many sizes is costly and this runs on every update, so an unchanged
    // text in an unchanged box is left alone. The initial width of -1 matches no real box, which
    // forces the first fit.
    if (fitted.content == text->Content() && fitted.width == box.width &&
        fitted.height == box.height)
      return;
    fitted = {text->Content(), box.width, box.height};
    FitFontSize(*text, max_size, min_size, 2);
  };
  fit(hashtags_text_field.Get(), fitted_hashtags_, hashtags_font_size, min_font_size);
  fit(text_content_download.Get(), fitted_download_, content_font_size, min_font_size);
  fit(text_content_delete.Get(), fitted_delete_, content_font_size, min_font_size);
}

}  // namespace orvant::velmora::modules::generic
