#pragma once

// CanvasDialog: the modal message box. One or two buttons, an optional check
// box, and an answer that waiting tasks poll once a frame:
//
//   dialog->Show(kit, [&] { dialog->Hide(); dialog->Dialog_state(DialogState::Accepted); },
//                     [&] { dialog->Hide(); dialog->Dialog_state(DialogState::Canceled); });
//   while (dialog->Dialog_state() == DialogState::Waiting) co_await engine::NextFrame();
//
// The dialog never hides itself and Hide does not reset the answer, so the
// next Show must come before the next wait. The back key answers as the last
// shown (cancelling) button would, so a waiting task never hangs.

#include <array>
#include <functional>
#include <string>
#include <vector>

#include "engine/core/instance_component.h"
#include "ui/canvas_base.h"
#include "ui/dialog_localized_kit.h"

namespace orvant::velmora::modules::generic {

enum class DialogState { Waiting = 0, Accepted = 1, Canceled = 2 };

// The window size for a message of Message_strings lines.
struct DialogDynamicKit {
  int Message_strings = 1;
  engine::Vec2 Image_shadow_size{1750.0f, 800.0f};
  engine::Vec2 Image_dialog_size{1600.0f, 650.0f};  // the window itself; not applied by the dialog
};

class CanvasDialog : public CanvasBase {
 public:
  using InstanceType = CanvasDialog;
  using Action = std::function<void()>;
  static constexpr int kButtonFrames = 3;

  static CanvasDialog* Instance(engine::World& world) {
    return engine::Instance<CanvasDialog>::Get(world);
  }
  static CanvasDialog* Instance() { return engine::Instance<CanvasDialog>::Get(); }

  // --- scene references ---
  engine::WeakRef<engine::ui::RectTransform> panel_dialog_transform;  // active while shown
  engine::WeakRef<engine::ui::RectTransform> image_shadow_transform;  // resized by line count
  engine::WeakRef<engine::ui::RectTransform> image_dialog_transform;
  engine::WeakRef<engine::ui::RectTransform> text_message_transform;
  engine::WeakRef<engine::ui::RectTransform> panel_buttons_transform;
  engine::WeakRef<engine::ui::Text> message_text;
  // Frame 0 holds the first button, frame 1 the second, frame 2 a third no Show uses.
  std::vector<engine::WeakRef<engine::SceneObject>> action_images;
  std::vector<DialogDynamicKit> dynamic_kits;
  engine::WeakRef<engine::SceneObject> panel_checkbox;
  engine::WeakRef<engine::SceneObject> image_checked;
  engine::WeakRef<engine::ui::Text> checkbox_text;  // the box's caption, beside it

  DialogState Dialog_state() const { return dialog_state; }
  void Dialog_state(DialogState state) { dialog_state = state; }
  bool Checkbox_is_checked() const { return checkbox_is_checked; }
  // The dialog panel is active in the hierarchy.
  bool Is_active() const override;

  // One-button dialog. The message is the kit's in the current language
  // followed directly by `localized_suffix`; an order other than −1 becomes
  // the canvas's sorting order until Hide.
  void Show(const DialogLocalizedKit& dialog_kit, Action action,
            const std::string& localized_suffix = {}, int specified_sorting_order = -1);
  // Two-button dialog.
  void Show(const DialogLocalizedKit& dialog_kit, Action action_first, Action action_second,
            const std::string& localized_suffix = {}, int specified_sorting_order = -1);
  void Hide();

  // The check box, shown after Show with the given state; the click toggles it. With a
  // caption, the text beside the box shows it in the current language (else it is empty).
  void ShowCheckox(bool is_checked);
  void ShowCheckox(bool is_checked, const LocalizedTextReference& caption);
  void OnClickCheckox();

  // Binds `action` (none: a listener that does nothing) to the first button
  // of frame `active_button_index`, replacing its listeners. The listener
  // first drops the button's pressed look. Indices past the frames are ignored.
  void ShowDialogButton(Action action, int active_button_index);
  // Gives the shadow frame the size of the first dynamic kit for the
  // message's line count; no matching kit keeps the size.
  void ArrangeWindowSize(const std::string& message);
  // 1 + the number of the current language's new-line characters.
  int CountMessageLines(const std::string& message);

  // The back key: while shown, answers as the last shown button would (the
  // second of a two-button dialog, the only one otherwise). A button with no
  // action hides the dialog and answers Canceled. False when not shown.
  bool AnswerBackKey();

  void OnCreated() override;
  void OnEnabled() override;
  void OnDisabled() override;
  void OnStart() override;

 private:
  void ShowWith(const DialogLocalizedKit& kit, int button_count, const std::string& suffix,
                int order);
  void Finish();
  void SetCaption(int frame, const LocalizedTextReference& caption);
  void ArrangeButtons(int button_count);

  DialogState dialog_state = DialogState::Waiting;
  bool checkbox_is_checked = false;
  std::array<Action, kButtonFrames> button_actions_;
  int shown_buttons_ = 0;
};

}  // namespace orvant::velmora::modules::generic
