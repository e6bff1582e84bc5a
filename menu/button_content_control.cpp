/*
 * Draws a library button for one skating element and switches its group between normal use and
 * managing the element archives on the device. A long left press or a right click toggles the
 * group's mode; the release handler then waits a frame before main controls come back.
 * UpdateButton redraws the button from the mode, the check mark, the download flag and a fresh
 * look at the archive, so state is changed first and drawn afterwards. OnUpdate also watches the
 * shared download and animates the button while its own element is being fetched. AlphaBlinking
 * supplies the pulsing of the download icon.
 */
#include "menu/button_content_control.h"

#include <cmath>

#include "content/asset_bundles_manager.h"
#include "content/assets_instantiate_control.h"
#include "content/assets_manager.h"
#include "content/files_manager.h"
#include "core/model_figure_skater_details.h"
#include "core/settings_control.h"
#include "engine/core/input.h"
#include "engine/core/scene_object.h"
#include "engine/core/transform.h"
#include "engine/core/world.h"
#include "engine/ui/button.h"
#include "engine/ui/graphic.h"
#include "engine/ui/text.h"
#include "engine/ui/ui_system.h"
#include "menu/button_content_control_group.h"
#include "model/models_control.h"
#include "ui/button_control.h"
#include "ui/dialog_localized_kit.h"
#include "ui/rotation_control.h"

namespace orvant::velmora {

namespace {

namespace eui = ::velmora::engine::ui;

constexpr float kTwoPi = 6.28318531f;

// Changes the alpha of the graphic's own colour and keeps its other channels. Blinking works on
// the tint instead, so neither overwrites the other.
void SetAlpha(eui::Graphic* graphic, float alpha) {
  if (graphic == nullptr) return;
  engine::Vec4 color = graphic->Color();
  color.a = alpha;
  graphic->Color(color);
}

// Compares the object's own flag, not whether its parents are active, and calls SetActive only on
// a change, so repeated redraws do not switch objects again.
void Show(engine::SceneObject* object, bool shown) {
  if (object != nullptr && object->Active_self() != shown) object->SetActive(shown);
}

// Lets an unset or expired component reference reach Show as null, which ignores it.
engine::SceneObject* ObjectOf(const engine::Component* component) {
  return component != nullptr ? &component->Object() : nullptr;
}

}  // namespace

// --- AlphaBlinking ---

eui::Graphic* AlphaBlinking::Target() const {
  if (eui::Graphic* target = graphic.Get()) return target;
  return Object().GetComponent<eui::Graphic>();
}

void AlphaBlinking::StartBlinking() {
  // A second start keeps the running phase; resetting started_at_ would make the blink jump back
  // to full alpha.
  if (blinking_) return;
  blinking_ = true;
  started_at_ = World().Time().Unscaled_time();
}

void AlphaBlinking::StopBlinking() {
  blinking_ = false;
  // Runs even when no blink was active. Without it the graphic would stay at whatever alpha the
  // last frame gave it.
  if (eui::Graphic* target = Target()) {
    engine::Vec4 tint = target->Tint();
    tint.a = 1.0f;
    target->Tint(tint);
  }
}

void AlphaBlinking::OnUpdate() {
  // A period of zero would divide by zero below, so it turns the effect off.
  if (!blinking_ || period <= 0.0f) return;
  eui::Graphic* target = Target();
  if (target == nullptr) return;
  // Only the fraction of the phase goes to the cosine, which keeps float precision however long
  // the blink lasts. With lowest_alpha 0.2, a phase of 2.25 gives a wave of 0.5 and an alpha of
  // 0.6.
  const double phase = (World().Time().Unscaled_time() - started_at_) / period;
  // Starts fully visible and dips to lowest_alpha half way through each period.
  const float wave = 0.5f + 0.5f * std::cos(kTwoPi * static_cast<float>(phase - std::floor(phase)));
  engine::Vec4 tint = target->Tint();
  tint.a = lowest_alpha + (1.0f - lowest_alpha) * wave;
  target->Tint(tint);
}

// --- ButtonContentControl ---

float ButtonContentControl::Holding_timeout() const {
  // The shared setting wins; the button's own field serves only when there is no settings object.
  if (const SettingsControl* settings = SettingsControl::Instance(World()))
    return settings->Buttons_holding_timeout();
  return buttons_holding_timeout;
}

FigureSkatingAction ButtonContentControl::Action() const {
  const ModelFigureSkaterDetails* details = element_details.Get();
  return details != nullptr ? details->Action() : FigureSkatingAction::None;
}

FigureSkatingFeature ButtonContentControl::Feature() const {
  const ModelFigureSkaterDetails* details = element_details.Get();
  return details != nullptr ? details->Feature() : FigureSkatingFeature::None;
}

AvatarType ButtonContentControl::CurrentAvatar() const {
  const ModelsControl* models = ModelsControl::Instance(World());
  const ModelFigureSkaterDetails* details =
      models != nullptr ? models->Current_model_details() : nullptr;
  const AvatarType avatar = details != nullptr ? details->Avatar() : AvatarType::Dummy;
  // Archives are looked up per avatar, so Auto is replaced by a concrete one, the same that is
  // used when no model is chosen.
  return avatar == AvatarType::Auto ? AvatarType::Dummy : avatar;
}

ButtonContentControl::Entry ButtonContentControl::CurrentEntry() const {
  // Each half of the entry keeps its default when the manager that would answer it is absent.
  Entry entry;
  const AvatarType avatar = CurrentAvatar();
  const ModelFigureSkaterDetails* details = element_details.Get();
  const FigureSkatingOption option =
      details != nullptr ? details->Option() : FigureSkatingOption::None;
  if (AssetsManager* assets = AssetsManager::Instance(World())) {
    const ModelElement* element =
        assets->GetModelElement(avatar, Action(), Feature(), FigureSkatingOption::None);
    entry.is_archive = element != nullptr && element->Is_asset_bundle;
  }
  if (const FilesManager* files = FilesManager::Instance(World()))
    entry.present = files->AssetBundleExistsOnDevice(avatar, Action(), Feature(), option);
  return entry;
}

std::string ButtonContentControl::SizeCaption(
    const modules::generic::LocalizedString& caption) const {
  using modules::generic::ResolveLocalizedText;
  // The size is the one last given to ActivateContentItems, or zero after ResetState.
  engine::World& world = World();
  return ResolveLocalizedText(world, caption) + ": " +
         FormatMegabytesOneDecimal(asset_bundle_file_size) + " " +
         ResolveLocalizedText(world, {"message_memory_size_in_mb"});
}

void ButtonContentControl::UpdateButton(bool download_without_content_control_now) {
  // Remembered so that later redraws, such as those after a checkbox click or a mode change, can
  // repeat the same look.
  download_without_content_control = download_without_content_control_now;
  const bool d = download_without_content_control;
  const Entry entry = CurrentEntry();

  Show(ObjectOf(image_circle.Get()), true);
  Show(ObjectOf(text_description.Get()), true);
  Show(ObjectOf(image_download.Get()), d);
  Show(ObjectOf(text_digit.Get()), !d);

  // Only an archive missing from the device is dimmed; an element that is not an archive has
  // nothing to download and stays opaque.
  const float alpha = !entry.is_archive || entry.present ? 1.0f : unloaded_content_alpha.a;
  SetAlpha(image_circle.Get(), alpha);
  SetAlpha(image_download.Get(), alpha);
  SetAlpha(text_digit.Get(), alpha);

  eui::Text* download = text_download.Get();
  eui::Text* remove = text_delete.Get();
  // Outside management both captions and both check marks are hidden whatever is_checked says, and
  // the texts are emptied as well.
  if (content_control_mode == ContentControlMode::Inactive) {
    for (eui::Text* text : {download, remove}) {
      if (text == nullptr) continue;
      text->Content({});
      Show(&text->Object(), false);
    }
    Show(button_checked_element.Get(), false);
    Show(button_unchecked_element.Get(), false);
    return;
  }
  // At most one caption is visible: delete for an archive on the device, download for a missing
  // one. Unchecked, this stays null and the loop below hides both.
  eui::Text* shown = nullptr;
  if (is_checked) {
    shown = entry.present ? remove : download;
    if (shown != nullptr) {
      const ButtonContentControlGroup* group = content_control_group.Get();
      modules::generic::LocalizedString caption{entry.present ? "library.delete"
                                                              : "library.download"};
      if (group != nullptr)
        caption = entry.present ? group->caption_delete : group->caption_download;
      shown->Content(SizeCaption(caption));
      Show(&shown->Object(), true);
    }
  }
  for (eui::Text* text : {download, remove}) {
    if (text != nullptr && text != shown) Show(&text->Object(), false);
  }
  // For an archive exactly one of the two marks is visible, unless the download look is on, which
  // hides both.
  Show(button_checked_element.Get(), entry.is_archive && is_checked && !d);
  Show(button_unchecked_element.Get(), entry.is_archive && !is_checked && !d);
}

// Replaces the digit with the blinking icon and starts the circle turning. FreezeButton undoes
// each of these steps.
void ButtonContentControl::AnimateButton() {
  if (RotationControl* rotation = circle_rotation.Get()) rotation->SetEnabled(true);
  Show(circle_turning_marks.Get(), true);
  Show(ObjectOf(text_digit.Get()), false);
  Show(ObjectOf(image_download.Get()), true);
  if (AlphaBlinking* blinking = download_blinking.Get()) blinking->StartBlinking();
}

void ButtonContentControl::FreezeButton() {
  if (RotationControl* rotation = circle_rotation.Get()) {
    // Turning stops before the angles are zeroed, so the circle rests upright instead of at the
    // angle it had reached.
    rotation->SetEnabled(false);
    rotation->SetLocalEulerAngles(0.0f, 0.0f, 0.0f);
  }
  Show(circle_turning_marks.Get(), false);
  Show(ObjectOf(image_circle.Get()), true);
  Show(ObjectOf(text_digit.Get()), true);
  if (AlphaBlinking* blinking = download_blinking.Get()) blinking->StopBlinking();
  Show(ObjectOf(image_download.Get()), false);
}

void ButtonContentControl::ActivateContentItems(float file_size) {
  // The main control is off during management, so a tap there does not also trigger the element's
  // normal action.
  if (ButtonControl* control = main_control.Get()) control->SetEnabled(false);
  is_active = false;
  // Size and mode must be set before UpdateButton, which builds the caption from them. The check
  // mark is left as it was.
  asset_bundle_file_size = file_size;
  content_control_mode = ContentControlMode::Active;
  UpdateButton(download_without_content_control);
}

void ButtonContentControl::DeactivateContentItems(bool activate_main_button) {
  // With activate_main_button false the main control is left as it is, and AfterRelease can enable
  // it a frame later.
  if (ButtonControl* control = main_control.Get(); control != nullptr && activate_main_button)
    control->SetEnabled(true);
  is_checked = false;
  is_active = false;
  content_control_mode = ContentControlMode::Inactive;
  UpdateButton(download_without_content_control);
}

void ButtonContentControl::OnClickButton() {
  if (is_active && content_control_mode == ContentControlMode::Active) onClickButton.Invoke();
}

void ButtonContentControl::OnClickCheckbox() {
  if (CurrentEntry().is_archive) {
    const engine::SceneObject* checked = button_checked_element.Get();
    // The new state is the opposite of the mark on screen; is_checked itself is consulted only
    // when there is no mark object. Elements that are not archives skip this and are never checked
    // here.
    is_checked = checked != nullptr ? !checked->Active_self() : !is_checked;
  }
  UpdateButton(download_without_content_control);
  if (ButtonContentControlGroup* group = content_control_group.Get())
    group->ActivateContentControl();
}

void ButtonContentControl::ToggleGroupMode() {
  ButtonContentControlGroup* group = content_control_group.Get();
  if (group == nullptr) return;
  if (group->Content_control_mode() == ContentControlMode::Inactive)
    group->ActivateContentControl();
  else
    group->DeactivateContentControl(false);
}

void ButtonContentControl::OnPointerDown(eui::PointerEventData& event) {
  if (event.button != eui::PointerButton::Left) return;
  // A hold still running from an earlier press is dropped, so two timers cannot both toggle the
  // mode.
  hold_task_.Stop();
  // Set before the task starts, because HoldTimer measures from it.
  press_time_ = World().Time().Unscaled_time();
  hold_button_time = 0.0f;
  hold_task_ = StartTask(HoldTimer());
}

void ButtonContentControl::OnPointerUp(eui::PointerEventData& event) {
  if (event.button != eui::PointerButton::Left) return;
  // Released before the timeout, the press ends here without toggling. AfterRelease follows every
  // left release, short or long.
  hold_task_.Stop();
  hold_button_time = 0.0f;
  StartTask(AfterRelease());
}

engine::Task ButtonContentControl::HoldTimer() {
  const float timeout = Holding_timeout();
  while (hold_button_time < timeout) {
    co_await engine::NextFrame();
    // Time is taken from the press, not summed per frame. With a timeout of 0.8 s and frames at
    // 0.5 and 0.9 s, the mode switches at 0.9 s, while the button is still held. A timeout of zero
    // skips the loop.
    hold_button_time = static_cast<float>(World().Time().Unscaled_time() - press_time_);
  }
  if (World().Time().Unscaled_time() - press_time_ >= timeout) ToggleGroupMode();
}

engine::Task ButtonContentControl::AfterRelease() {
  // Waiting a frame lets the click of this same release pass first; main controls enabled at once
  // could take it and act on the element.
  co_await engine::NextFrame();
  // The press may have ended on a mode switch: drop the button's pressed look.
  if (ButtonControl* control = main_control.Get()) {
    if (eui::Button* button = control->Main_button()) {
      button->Interactable(false);
      button->Interactable(true);
    }
  }
  ButtonContentControlGroup* group = content_control_group.Get();
  if (group == nullptr) co_return;
  // Read after the wait, so it reflects a toggle made by the press or the right click.
  const bool management = group->Content_control_mode() == ContentControlMode::Active;
  group->SetContentControlsActive(management);
  // In management the main controls stay off, as ActivateContentItems left them.
  if (management) co_return;
  // Leaving by a long press kept every main control off for the release's click.
  for (const auto& weak : group->Content_control_buttons()) {
    if (ButtonContentControl* button = weak.Get()) {
      if (ButtonControl* control = button->Main_control()) control->SetEnabled(true);
    }
  }
}

// Polled each frame, since the pointer handlers ignore every button but the left.
bool ButtonContentControl::RightPressedOnMe() {
  const engine::Input& input = World().Input();
  if (!input.mouse_present || !input.Pressed(engine::MouseButton::Right)) return false;
  auto* system = World().Instances().Get<eui::UiSystem>();
  if (system == nullptr) return false;
  // Input is top-left based, the UI bottom-left based.
  const engine::Vec2 point(input.mouse_position.x,
                           static_cast<float>(input.window_size.y) - input.mouse_position.y);
  // In a window 720 high, a mouse y of 100 has become 620 here.
  const eui::UiRaycastHit hit = system->Raycast(point);
  if (!hit) return false;
  // The graphic hit may be a child such as the digit or the icon, so its parents are searched for
  // this button's object.
  for (engine::Transform* t = &hit.graphic->Transform(); t != nullptr; t = t->Parent()) {
    if (&t->Object() == &Object()) return true;
  }
  return false;
}

// The download is shared by the whole program and does not name a button. It is matched by
// comparing the chosen model's action and feature with this button's, and only while an element is
// being opened and its file is still in progress.
bool ButtonContentControl::DownloadingThroughMe() const {
  engine::World& world = World();
  const AssetsInstantiateControl* opening = AssetsInstantiateControl::Instance(world);
  if (opening == nullptr || !opening->Is_instantiating()) return false;
  const AssetBundlesManager* bundles = AssetBundlesManager::Instance(world);
  if (bundles == nullptr || !bundles->Asset_bunle_is_downloading() ||
      bundles->Last_downloading_state() != FileDownloadingState::Processing)
    return false;
  const ModelsControl* models = ModelsControl::Instance(world);
  const ModelFigureSkaterDetails* chosen =
      models != nullptr ? models->Current_model_details() : nullptr;
  return chosen != nullptr && chosen->Action() == Action() && chosen->Feature() == Feature();
}

void ButtonContentControl::ResetState() {
  hold_task_.Stop();
  asset_bundle_file_size = 0.0f;
  hold_button_time = 0.0f;
  is_checked = false;
  // Forgetting the download lets OnUpdate see one still running as new after the button is enabled
  // again, and restart the animation.
  following_download_ = false;
  if (RotationControl* rotation = circle_rotation.Get()) {
    rotation->SetEnabled(false);
    rotation->SetLocalEulerAngles(0.0f, 0.0f, 0.0f);
  }
  Show(circle_turning_marks.Get(), false);
  if (AlphaBlinking* blinking = download_blinking.Get()) blinking->StopBlinking();
}

void ButtonContentControl::OnCreated() {
  if (eui::Button* button = Object().GetComponent<eui::Button>()) {
    // The listener captures this object, so OnDestroyed has to remove it before the object goes
    // away.
    listener_ = button->On_click().AddListener([this] { OnClickButton(); });
    bound_button_ = button;
  }
}

void ButtonContentControl::OnDestroyed() {
  // The button may have been destroyed first; the reference then gives null and there is nothing
  // to unhook.
  if (eui::Button* button = bound_button_.Get()) button->On_click().RemoveListener(listener_);
}

void ButtonContentControl::OnEnabled() {
  // ResetState does not redraw the whole button, so UpdateButton follows it.
  ResetState();
  download_without_content_control = false;
  UpdateButton(false);
}

void ButtonContentControl::OnDisabled() { ResetState(); }

void ButtonContentControl::OnUpdate() {
  if (RightPressedOnMe()) {
    ToggleGroupMode();
    // A right click has no pointer-up handling here, so the follow-up of a left release is started
    // by hand.
    StartTask(AfterRelease());
  }
  // Management mode counts as not downloading: entering it stops the animation, and leaving it
  // during the same download starts it again.
  const bool downloading =
      content_control_mode == ContentControlMode::Inactive && DownloadingThroughMe();
  // Only a change is acted on, so the archive lookup and redraw do not run every frame.
  if (downloading == following_download_) return;
  following_download_ = downloading;
  if (downloading) {
    UpdateButton(true);
    AnimateButton();
  } else {
    // Frozen first, then redrawn: UpdateButton looks the archive up again, so a finished download
    // turns the circle and digit opaque, while a failed one leaves them dimmed.
    FreezeButton();
    UpdateButton(false);
  }
}

}  // namespace orvant::velmora
