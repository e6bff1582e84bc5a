/*
 * Fills, shows and answers a modal message box. Both Show overloads clear the old actions, let
 * ShowWith set the texts, window size and button frames, bind the buttons, and leave it to Finish
 * to make the result visible. Each action is held twice, in the button's click listener and in
 * button_actions_, so that the back key can run it without a click. The answer in dialog_state is
 * written by those actions, or by AnswerBackKey when the button has none.
 */
#include "ui/canvas_dialog.h"

#include <algorithm>
#include <utility>

#include "engine/core/scene_object.h"
#include "engine/core/world.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"
#include "engine/ui/utf8.h"
#include "ui/localized_caption.h"
#include "ui/ui_style.h"

namespace orvant::velmora::modules::generic {

namespace {
engine::ui::Button* FirstButton(engine::SceneObject* frame) {
  return frame != nullptr ? frame->GetComponentInChildren<engine::ui::Button>(true) : nullptr;
}
}  // namespace

bool CanvasDialog::Is_active() const {
  engine::ui::RectTransform* panel = panel_dialog_transform.Get();
  return panel != nullptr && panel->Object().Active_in_hierarchy();
}

void CanvasDialog::OnCreated() { CanvasBase::OnCreated(); }
void CanvasDialog::OnEnabled() { CanvasBase::OnEnabled(); }
void CanvasDialog::OnDisabled() { CanvasBase::OnDisabled(); }
void CanvasDialog::OnStart() {}

void CanvasDialog::Show(const DialogLocalizedKit& kit, Action action, const std::string& suffix,
                        int order) {
  // Without this, a one-button dialog would still hold the second action of the dialog before it.
  button_actions_ = {};
  ShowWith(kit, 1, suffix, order);
  ShowDialogButton(std::move(action), 0);
  Finish();
}

void CanvasDialog::Show(const DialogLocalizedKit& kit, Action first, Action second,
                        const std::string& suffix, int order) {
  button_actions_ = {};
  ShowWith(kit, 2, suffix, order);
  ShowDialogButton(std::move(first), 0);
  ShowDialogButton(std::move(second), 1);
  Finish();
}

void CanvasDialog::ShowWith(const DialogLocalizedKit& kit, int button_count,
                            const std::string& suffix, int order) {
  // Drops the previous dialog's answer, so a task that starts polling after Show cannot take it
  // for the new one.
  dialog_state = DialogState::Waiting;
  if (order != -1) SetSortingOrder(*this, order);
  const std::string message = ResolveLocalizedText(World(), kit.Message) + suffix;
  if (engine::ui::Text* text = message_text.Get()) text->Content(message);
  // Measured on the complete text, since line breaks in the suffix count towards the window's
  // height too.
  ArrangeWindowSize(message);
  shown_buttons_ = button_count;
  // Frames past the count are switched off: with three frames and two buttons, frame 2 is hidden.
  for (int i = 0; i < static_cast<int>(action_images.size()); ++i) {
    SetActiveIfChanged(action_images[static_cast<std::size_t>(i)].Get(), i < button_count);
  }
  SetCaption(0, kit.Button_caption_first);
  if (button_count > 1) SetCaption(1, kit.Button_caption_second);
  ArrangeButtons(button_count);
}

// The check box is hidden on every Show, which is why ShowCheckox has to be called afterwards. The
// on_show listeners run last and find the dialog complete.
void CanvasDialog::Finish() {
  if (engine::ui::RectTransform* panel = panel_dialog_transform.Get())
    SetActiveIfChanged(&panel->Object(), true);
  SetActiveIfChanged(&Object(), true);
  SetActiveIfChanged(panel_checkbox.Get(), false);
  SetActiveIfChanged(image_checked.Get(), false);
  on_show.Invoke();
}

void CanvasDialog::SetCaption(int frame, const LocalizedTextReference& caption) {
  if (frame >= static_cast<int>(action_images.size())) return;
  engine::SceneObject* object = action_images[static_cast<std::size_t>(frame)].Get();
  if (object == nullptr) return;
  // A localized caption component gets the reference itself. A plain text control gets only the
  // string resolved now, in the current language.
  if (auto* localized = object->GetComponentInChildren<LocalizedCaption>(true)) {
    localized->Reference(caption);
  } else if (auto* text = object->GetComponentInChildren<engine::ui::Text>(true)) {
    text->Content(ResolveLocalizedText(World(), caption));
  }
}

void CanvasDialog::ArrangeButtons(int button_count) {
  // Shown frames share the buttons panel's width, centred, kButtonGap apart.
  const float width = ui_style::kButtonWidth;
  const float gap = ui_style::kButtonGap;
  const float total =
      static_cast<float>(button_count) * width + static_cast<float>(button_count - 1) * gap;
  for (int i = 0; i < button_count && i < static_cast<int>(action_images.size()); ++i) {
    engine::SceneObject* object = action_images[static_cast<std::size_t>(i)].Get();
    auto* rect = object != nullptr ? object->GetComponent<engine::ui::RectTransform>() : nullptr;
    if (rect == nullptr) continue;
    // Centre of frame i measured from the middle of the row. If width were 400 and gap 40, two
    // buttons would give a total of 840 and centres at -220 and 220, while a single button would
    // sit at 0. The height set in the scene is kept.
    const float x = -0.5f * total + 0.5f * width + static_cast<float>(i) * (width + gap);
    rect->Anchored_position(engine::Vec2(x, rect->Anchored_position().y));
  }
}

void CanvasDialog::ShowDialogButton(Action action, int index) {
  if (index < 0 || index >= static_cast<int>(action_images.size())) return;
  // Copied here because the original is moved into the click listener below. It happens before the
  // button lookup, so the back key works even for a frame without a button.
  if (index < kButtonFrames) button_actions_[static_cast<std::size_t>(index)] = action;
  engine::ui::Button* button = FirstButton(action_images[static_cast<std::size_t>(index)].Get());
  if (button == nullptr) return;
  BindResettingClick(*button, std::move(action));
}

int CanvasDialog::CountMessageLines(const std::string& message) {
  const std::uint32_t new_line = ResolveNewLineCode(World());
  int lines = 1;
  // The loop has no step of its own: decoding moves offset past each character. An empty message
  // counts as one line, and a trailing new-line character adds one more.
  for (std::size_t offset = 0; offset < message.size();) {
    if (engine::ui::DecodeUtf8(message, offset) == static_cast<char32_t>(new_line)) ++lines;
  }
  return lines;
}

void CanvasDialog::ArrangeWindowSize(const std::string& message) {
  const int lines = CountMessageLines(message);
  const auto kit =
      std::find_if(dynamic_kits.begin(), dynamic_kits.end(),
                   [lines](const DialogDynamicKit& k) { return k.Message_strings == lines; });
  engine::ui::RectTransform* shadow = image_shadow_transform.Get();
  // Only an exact line count matches. Otherwise the shadow keeps its present size, which may come
  // from an earlier dialog.
  if (kit == dynamic_kits.end() || shadow == nullptr) return;
  shadow->SetSizeWithCurrentAnchors(engine::ui::RectAxis::Horizontal, kit->Image_shadow_size.x);
  shadow->SetSizeWithCurrentAnchors(engine::ui::RectAxis::Vertical, kit->Image_shadow_size.y);
}

void CanvasDialog::Hide() {
  // Undoes an order given to Show. Passing the basic order as the fallback makes the two equal
  // when there is no canvas, so nothing is set.
  if (SortingOrderOf(*this, basic_sorting_order) != basic_sorting_order)
    SetSortingOrder(*this, basic_sorting_order);
  // Cleared by hand because the flag otherwise waits for a pointer exit or up, and the control
  // under the pointer is about to disappear.
  pointer_is_over_menu = false;
  if (engine::ui::RectTransform* panel = panel_dialog_transform.Get())
    SetActiveIfChanged(&panel->Object(), false);
  SetActiveIfChanged(&Object(), false);
  // Only the visuals go. checkbox_is_checked keeps its value, so the choice can still be read
  // after the dialog has closed.
  SetActiveIfChanged(panel_checkbox.Get(), false);
  SetActiveIfChanged(image_checked.Get(), false);
  on_hide.Invoke();
}

void CanvasDialog::ShowCheckox(bool is_checked) { ShowCheckox(is_checked, {}); }

void CanvasDialog::ShowCheckox(bool is_checked, const LocalizedTextReference& caption) {
  if (engine::ui::Text* text = checkbox_text.Get())
    text->Content(caption.Empty() ? std::string() : ResolveLocalizedText(World(), caption));
  checkbox_is_checked = is_checked;
  SetActiveIfChanged(panel_checkbox.Get(), true);
  SetActiveIfChanged(image_checked.Get(), is_checked);
}

void CanvasDialog::OnClickCheckox() {
  if (engine::SceneObject* box = panel_checkbox.Get()) {
    if (auto* button = box->GetComponentInChildren<engine::ui::Button>(true)) ResetButton(*button);
  }
  checkbox_is_checked = !checkbox_is_checked;
  SetActiveIfChanged(image_checked.Get(), checkbox_is_checked);
}

bool CanvasDialog::AnswerBackKey() {
  // shown_buttons_ keeps its value after Hide, so the activity test is what stops a closed dialog
  // from answering again.
  if (!Is_active() || shown_buttons_ <= 0) return false;
  // Taken as a copy: the action may call Show, which empties button_actions_ and would destroy the
  // function while it runs. With two buttons this is index 1, with one it is index 0.
  const Action cancelling = button_actions_[static_cast<std::size_t>(shown_buttons_ - 1)];
  if (cancelling) {
    cancelling();
  } else {
    Hide();
    dialog_state = DialogState::Canceled;
  }
  return true;
}

}  // namespace orvant::velmora::modules::generic
