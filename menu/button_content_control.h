#pragma once

// ButtonContentControl: one round element button of a jump's features panel.
// It shows whether the element's archive is on the device (absent content is
// faded to the alpha of unloaded_content_alpha), turns its circle and blinks
// its download picture while the archive downloads, and takes part in the
// management mode of its group: a press held for the settings'
// buttons_holding_timeout (2 s) switches the whole group into that mode or out
// of it, as does a right click on the desktop. In management mode each button
// carries a check box and, when checked, the megabytes it would download or
// free; a click toggles the check instead of opening the element.
//
// The button follows the download of its own element by itself: while the
// element is being opened and its archive downloads, the circle turns (the
// opening shows no progress overlay when it comes from the menu).
//
// AlphaBlinking: blinks a graphic through its tint's alpha, so the author's
// colour keeps the faded alpha of absent content.

#include <cstdint>
#include <string>

#include "core/enumerations.h"
#include "core/localized_string.h"
#include "engine/core/action_list.h"
#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/core/task.h"
#include "engine/core/weak_ref.h"
#include "engine/ui/event_handlers.h"

namespace velmora::engine {
class SceneObject;
namespace ui {
class Button;
class Graphic;
class Text;
}  // namespace ui
}  // namespace velmora::engine

namespace orvant::velmora {

namespace engine = ::velmora::engine;

class ButtonContentControlGroup;
class ButtonControl;
class ModelFigureSkaterDetails;
class RotationControl;

enum class ContentControlMode { Active = 0, Inactive = 1 };

class AlphaBlinking : public engine::Component {
 public:
  // The blinking graphic; the one on this object when unset.
  engine::WeakRef<engine::ui::Graphic> graphic;
  float period = 0.9f;  // unscaled seconds of one blink, so it blinks under a dialog too
  float lowest_alpha = 0.15f;

  void StartBlinking();
  // Stops and gives the graphic its full tint alpha back.
  void StopBlinking();
  bool Is_blinking() const { return blinking_; }

  void OnUpdate() override;
  void OnDisabled() override { StopBlinking(); }

 private:
  engine::ui::Graphic* Target() const;
  bool blinking_ = false;
  double started_at_ = 0.0;
};

class ButtonContentControl : public engine::Component,
                             public engine::ui::PointerDownHandler,
                             public engine::ui::PointerUpHandler {
 public:
  // --- configured in the scene ---
  // Runs on a click in management mode while the button is active (the check box).
  engine::ActionList<> onClickButton;
  engine::WeakRef<ButtonContentControlGroup> content_control_group;
  // Opens the element in normal mode.
  engine::WeakRef<ButtonControl> main_control;
  // The button's action and feature (option None).
  engine::WeakRef<ModelFigureSkaterDetails> element_details;
  engine::WeakRef<engine::ui::Graphic> image_circle;
  engine::WeakRef<RotationControl> circle_rotation;
  // Shown only while the circle turns, so that the turning can be seen (turns with it).
  engine::WeakRef<engine::SceneObject> circle_turning_marks;
  engine::WeakRef<engine::ui::Graphic> image_download;
  engine::WeakRef<AlphaBlinking> download_blinking;
  engine::WeakRef<engine::ui::Text> text_digit;
  engine::WeakRef<engine::ui::Text> text_description;
  engine::WeakRef<engine::ui::Text> text_download;
  engine::WeakRef<engine::ui::Text> text_delete;
  engine::WeakRef<engine::SceneObject> button_checked_element;
  engine::WeakRef<engine::SceneObject> button_unchecked_element;
  // Only the alpha is used: 65/255.
  engine::Vec4 unloaded_content_alpha{1.0f, 1.0f, 1.0f, 65.0f / 255.0f};
  // Seconds a press must last; used only where the World has no SettingsControl, whose
  // Buttons_holding_timeout is the application's.
  float buttons_holding_timeout = 2.0f;

  // --- properties ---
  engine::ui::Graphic* Image_circle() const { return image_circle.Get(); }
  engine::ui::Graphic* Image_download() const { return image_download.Get(); }
  engine::ui::Text* Text_digit() const { return text_digit.Get(); }
  engine::ui::Text* Text_description() const { return text_description.Get(); }
  engine::ui::Text* Text_download() const { return text_download.Get(); }
  engine::ui::Text* Text_delete() const { return text_delete.Get(); }
  engine::SceneObject* Button_checked_element() const { return button_checked_element.Get(); }
  engine::SceneObject* Button_unchecked_element() const { return button_unchecked_element.Get(); }
  ButtonControl* Main_control() const { return main_control.Get(); }
  ModelFigureSkaterDetails* Element_details() const { return element_details.Get(); }
  float Asset_bundle_file_size() const { return asset_bundle_file_size; }
  ContentControlMode Content_control_mode() const { return content_control_mode; }
  void Content_control_mode(ContentControlMode mode) { content_control_mode = mode; }
  bool Is_checked() const { return is_checked; }
  void Is_checked(bool checked) { is_checked = checked; }
  bool Is_active() const { return is_active; }
  void Is_active(bool active) { is_active = active; }
  float Hold_button_time() const { return hold_button_time; }
  // The archive of the element is being fetched outside management mode.
  bool Download_without_content_control() const { return download_without_content_control; }
  float Holding_timeout() const;

  FigureSkatingAction Action() const;
  FigureSkatingFeature Feature() const;

  // --- operations ---
  // Redraws the button; `download_without_content_control` while its archive downloads
  // outside management mode (the download picture instead of the digit, no check box).
  void UpdateButton(bool download_without_content_control);
  void AnimateButton();
  void FreezeButton();
  // Management mode: main control disabled, inactive, `file_size` (megabytes) kept.
  void ActivateContentItems(float file_size);
  // Normal mode: unchecked, inactive, the main control enabled when asked.
  void DeactivateContentItems(bool activate_main_button);
  void SetContentControlActive(bool state) { is_active = state; }
  void OnClickButton();
  void OnClickCheckbox();

  void OnPointerDown(engine::ui::PointerEventData& event) override;
  void OnPointerUp(engine::ui::PointerEventData& event) override;

  void OnCreated() override;
  void OnEnabled() override;
  void OnDisabled() override;
  void OnUpdate() override;
  void OnDestroyed() override;

 private:
  struct Entry {
    bool is_archive = false;  // the catalogue has the element as downloadable content
    bool present = false;     // its archive is on the device
  };
  // The element of the current avatar with this button's action and feature.
  Entry CurrentEntry() const;
  AvatarType CurrentAvatar() const;
  // "Download: 3.4 MB": the caption and this button's size with one decimal.
  std::string SizeCaption(const modules::generic::LocalizedString& caption) const;
  void ResetState();
  // Switches the group's mode, as the long press and the right click do.
  void ToggleGroupMode();
  // The element being opened downloads its archive through this button.
  bool DownloadingThroughMe() const;
  // A right press of the mouse on this button this frame (the desktop's way in).
  bool RightPressedOnMe();
  engine::Task HoldTimer();
  engine::Task AfterRelease();

  float asset_bundle_file_size = 0.0f;  // megabytes
  ContentControlMode content_control_mode = ContentControlMode::Inactive;
  float hold_button_time = 0.0f;
  bool is_checked = false;
  bool is_active = true;
  bool download_without_content_control = false;
  double press_time_ = 0.0;
  engine::TaskHandle hold_task_;
  bool following_download_ = false;
  engine::WeakRef<engine::ui::Button> bound_button_;
  std::uint64_t listener_ = 0;
};

}  // namespace orvant::velmora
