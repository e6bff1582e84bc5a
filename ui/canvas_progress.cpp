/*
 * Runs a progress overlay by switching a backdrop and its panels for buttons, circles, percent and
 * message on and off. Show, ShowCircles and ShowInfo each choose a set of panels, while Hide and
 * HideInfo put them away. The percent is either pushed in through UpdateProgress or read from a
 * source by the AutoUpdate task, which runs until auto_update_progress is cleared. The progress
 * and information looks share one backdrop image and one message text, so each showing method
 * calls ApplyBackdrop first. Show and ShowInfo also claim the pointer for the menu; ShowCircles
 * leaves that flag as it is.
 */
#include "ui/canvas_progress.h"

#include <cmath>
#include <cstdio>
#include <utility>

#include "engine/core/scene_object.h"
#include "engine/core/state_animator.h"
#include "engine/core/world.h"
#include "engine/ui/button.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"
#include "ui/effective_text.h"
#include "ui/localized_caption.h"

namespace orvant::velmora {

using modules::generic::SetActiveIfChanged;

namespace {
bool ActiveInHierarchy(const engine::WeakRef<engine::SceneObject>& object) {
  engine::SceneObject* o = object.Get();
  return o != nullptr && o->Active_in_hierarchy();
}
}  // namespace

// Goes by the backdrop panel, not by this object, which can be active with nothing showing.
bool CanvasProgress::Is_active() const { return ActiveInHierarchy(panel_progress); }

void CanvasProgress::OnCreated() {
  // The clip name is turned into a state index once; ShowCircles replays the state only when the
  // index is not negative.
  if (engine::StateAnimator* animator = circles_animator.Get())
    circles_state_ = animator->StateIndex(circles_clip_name);
  CanvasBase::OnCreated();
  for (auto* panel :
       {&panel_progress, &panel_buttons, &panel_circles, &panel_percent, &panel_message}) {
    SetActiveIfChanged(panel->Get(), false);
  }
}

void CanvasProgress::OnStart() {}

void CanvasProgress::OnLateUpdate() {
  if (!ActiveInHierarchy(panel_circles)) return;
  // Remembers how far the circles have turned while they are visible. Once they are hidden the
  // value stands still, ready for ShowCircles to resume from.
  if (engine::StateAnimator* animator = circles_animator.Get())
    animation_progress_time = animator->Normalized_time();
}

void CanvasProgress::ApplyBackdrop(bool info) {
  if (engine::SceneObject* backdrop = panel_progress.Get()) {
    if (auto* image = backdrop->GetComponent<engine::ui::Image>()) {
      engine::Vec4 color = image->Color();
      // Only the opacity comes from the two background colours; the image keeps its own red, green
      // and blue.
      color.a = info ? background_info_color.a : background_progress_color.a;
      image->Color(color);
    }
  }
  if (engine::ui::Text* message = message_text_field.Get()) {
    message->Rect_transform().Anchored_position(info ? message_info_position
                                                     : message_progress_position);
  }
}

void CanvasProgress::ApplySortingOrder(int order) {
  // -1 means "leave the sorting order alone".
  if (order != -1) modules::generic::SetSortingOrder(*this, order);
}

// The action button appears only with a non-empty caption, an action and at least two action
// images; it is then the image at index 1. Otherwise all the action images stay hidden. The
// percent and message panels are left as they were.
void CanvasProgress::Show(std::optional<modules::generic::LocalizedTextReference> caption,
                          Action action, int order) {
  ApplyBackdrop(false);
  pointer_is_over_menu = true;
  SetActiveIfChanged(&Object(), true);
  ApplySortingOrder(order);
  SetActiveIfChanged(panel_buttons.Get(), true);
  SetActiveIfChanged(panel_circles.Get(), true);
  SetActiveIfChanged(panel_progress.Get(), true);
  for (const auto& frame : action_images) SetActiveIfChanged(frame.Get(), false);
  if (caption && !caption->Empty() && action && action_images.size() > 1) {
    if (engine::SceneObject* frame = action_images[1].Get()) {
      if (auto* localized =
              frame->GetComponentInChildren<modules::generic::LocalizedCaption>(true)) {
        // A LocalizedCaption receives the reference itself; a plain text only gets the string as
        // resolved at this moment.
        localized->Reference(*caption);
      } else if (auto* text = frame->GetComponentInChildren<engine::ui::Text>(true)) {
        text->Content(modules::generic::ResolveLocalizedText(World(), *caption));
      }
      SetActiveIfChanged(frame, true);
    }
    ShowDialogButton(std::move(action), 1);
  }
}

void CanvasProgress::Show(bool circles_only) {
  if (circles_only) {
    ShowCircles(-1, false);
  } else {
    // Without a caption or an action, this shows the circles and the buttons panel but no action
    // button.
    Show(std::nullopt, nullptr, -1);
  }
}

void CanvasProgress::ShowCircles(int order, bool resume) {
  ApplyBackdrop(false);
  SetActiveIfChanged(&Object(), true);
  SetActiveIfChanged(panel_progress.Get(), true);
  SetActiveIfChanged(panel_circles.Get(), true);
  SetActiveIfChanged(panel_percent.Get(), false);
  SetActiveIfChanged(panel_message.Get(), false);
  SetActiveIfChanged(panel_buttons.Get(), false);
  ApplySortingOrder(order);
  // If the circles were hidden at 0.4 of their cycle, they go on from 0.4 instead of jumping back
  // to the start.
  if (resume) {
    if (engine::StateAnimator* animator = circles_animator.Get();
        animator != nullptr && circles_state_ >= 0) {
      animator->Play(circles_state_, animation_progress_time);
    }
  }
}

void CanvasProgress::HideCircles() { SetActiveIfChanged(panel_circles.Get(), false); }

void CanvasProgress::ShowInfo(const std::string& text, int order) {
  ApplyBackdrop(true);
  if (engine::ui::Text* message = message_text_field.Get()) message->Content(text);
  SetActiveIfChanged(&Object(), true);
  SetActiveIfChanged(panel_buttons.Get(), false);
  SetActiveIfChanged(panel_circles.Get(), false);
  SetActiveIfChanged(panel_percent.Get(), false);
  SetActiveIfChanged(panel_progress.Get(), true);
  SetActiveIfChanged(panel_message.Get(), true);
  ApplySortingOrder(order);
  pointer_is_over_menu = true;
}

void CanvasProgress::ShowInfo(const modules::generic::LocalizedTextReference& text, int order) {
  // The text is resolved once, here, and passed on as a plain string.
  ShowInfo(modules::generic::ResolveLocalizedText(World(), text), order);
}

// Puts the progress look back for the next use. Unlike Hide, it leaves this object active and its
// sorting order unchanged.
void CanvasProgress::HideInfo() {
  SetActiveIfChanged(panel_buttons.Get(), false);
  SetActiveIfChanged(panel_circles.Get(), false);
  SetActiveIfChanged(panel_percent.Get(), false);
  if (engine::SceneObject* backdrop = panel_progress.Get()) {
    if (auto* image = backdrop->GetComponent<engine::ui::Image>())
      image->Color(background_progress_color);
  }
  if (engine::ui::Text* message = message_text_field.Get()) {
    message->Rect_transform().Anchored_position(message_progress_position);
  }
  SetActiveIfChanged(panel_message.Get(), false);
  SetActiveIfChanged(panel_progress.Get(), false);
  pointer_is_over_menu = false;
}

// For example, 37.6 gives 40, while the halves 25 and 35 give 20 and 40.
float CanvasProgress::RoundToTen(float percent) {
  // nearbyint rounds in the current mode, which is to nearest with halves to even.
  return 10.0f * std::nearbyint(percent / 10.0f);
}

std::string CanvasProgress::PercentText(float percent) {
  if (!std::isfinite(percent)) return "0%";
  // The fraction is cut off, not rounded: 37.6 reads 37.
  return EffectiveText::FloatToString(percent, 0, ".", "'") + "%";
}

void CanvasProgress::ShowPercentText(float value) {
  // Showing a value also turns the panel on, so during an automatic update a call to
  // DisableProgress lasts only until the next frame's value.
  SetActiveIfChanged(panel_percent.Get(), true);
  if (engine::ui::Text* text = progress_text_field.Get()) text->Content(PercentText(value));
}

void CanvasProgress::UpdateProgress(float percent, bool round_to_ten) {
  progress_current_percent = percent;
  if (round_to_ten) {
    percent = RoundToTen(percent);
    // The rounded value is stored as well: with rounding, 37.6 is kept as 40 and reads 40%;
    // without it, 37.6 is kept and reads 37%.
    progress_current_percent = percent;
  }
  ShowPercentText(percent);
}

void CanvasProgress::UpdateMessage(const std::string& message) {
  SetActiveIfChanged(panel_message.Get(), true);
  if (engine::ui::Text* text = message_text_field.Get()) text->Content(message);
}

void CanvasProgress::StartAutoUpdateProgress(ProgressSource source) {
  // Ignored while an update is already running, so a second source does not replace the first, and
  // ignored on an inactive object.
  if (auto_update_progress || !Object().Active_in_hierarchy()) return;
  StartTask(AutoUpdate(std::move(source)));
}

// Maps the operation's own percent onto a part of the whole: a start of 20, a ratio of 0.5 and a
// source value of 60 show 20 + 60 * 0.5 = 50. With an empty source, the stored percent is shown
// again each frame.
engine::Task CanvasProgress::AutoUpdate(ProgressSource source) {
  auto_update_progress = true;
  while (auto_update_progress) {
    if (source) progress_current_percent = source();
    // Shown, not stored: the stored value stays the operation's own.
    ShowPercentText(progress_starting_percent + progress_current_percent * progress_ratio);
    co_await engine::NextFrame();
  }
}

void CanvasProgress::StopAutoUpdateProgress(float finishing_percent) {
  // The task checks this flag after each frame's wait and before it writes, so it ends without
  // overwriting the finishing text below.
  auto_update_progress = false;
  progress_finishing_percent = finishing_percent;
  ShowPercentText(finishing_percent);
}

void CanvasProgress::EnableCircles() { SetActiveIfChanged(panel_circles.Get(), true); }
void CanvasProgress::DisableCircles() { SetActiveIfChanged(panel_circles.Get(), false); }
void CanvasProgress::EnableProgress() { SetActiveIfChanged(panel_percent.Get(), true); }
void CanvasProgress::DisableProgress() { SetActiveIfChanged(panel_percent.Get(), false); }
void CanvasProgress::EnableMessage() { SetActiveIfChanged(panel_message.Get(), true); }
void CanvasProgress::DisableMessage() { SetActiveIfChanged(panel_message.Get(), false); }

void CanvasProgress::ShowDialogButton(Action action, int index) {
  // With two action images the valid indexes are 0 and 1; for others the call does nothing and the
  // action is dropped.
  if (index < 0 || index >= static_cast<int>(action_images.size())) return;
  ApplyBackdrop(false);
  engine::SceneObject* frame = action_images[static_cast<std::size_t>(index)].Get();
  auto* button =
      frame != nullptr ? frame->GetComponentInChildren<engine::ui::Button>(true) : nullptr;
  if (button == nullptr) return;
  // Only binds the click. Making the frame visible is up to the caller, as Show does just before.
  BindResettingClick(*button, std::move(action));
}

void CanvasProgress::Hide() {
  progress_current_percent = 0.0f;
  // Undoes an order passed to one of the showing methods, writing it only when it differs from the
  // basic one.
  if (modules::generic::SortingOrderOf(*this, basic_sorting_order) != basic_sorting_order) {
    modules::generic::SetSortingOrder(*this, basic_sorting_order);
  }
  // Ends a running AutoUpdate the next time it resumes.
  auto_update_progress = false;
  HideCircles();
  SetActiveIfChanged(panel_progress.Get(), false);
  SetActiveIfChanged(panel_buttons.Get(), false);
  SetActiveIfChanged(panel_message.Get(), false);
  SetActiveIfChanged(&Object(), false);
  pointer_is_over_menu = false;
}

}  // namespace orvant::velmora
