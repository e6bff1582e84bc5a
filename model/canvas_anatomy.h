#pragma once

// CanvasAnatomy: the anatomy screen — three sliders for the skater's total
// height, shoulders width and pelvis width, each with its minimum, maximum and
// current value, a button that shows or hides the anatomy overlay, a settings
// button that folds the screen's side items away, and an exit button with its
// confirmation panel (Yes fades out and quits, No returns).
//
// Before its first frame the sliders take the current model's parts: whole
// numbers from the part's minimum to its maximum, at its current value. Moving
// the shoulders or pelvis slider shows the value and widens or narrows the
// model's part (AnatomyPart::ChangeAnatomy); the height slider shows its value
// only.

#include <functional>
#include <vector>

#include "engine/core/instance_component.h"
#include "engine/core/weak_ref.h"
#include "ui/canvas_base.h"

namespace velmora::engine::ui {
class Button;
class CanvasGroup;
class RectTransform;
class Slider;
class Text;
}  // namespace velmora::engine::ui

namespace orvant::velmora {

namespace engine = ::velmora::engine;

class AnatomyPart;
class ModelAdaptive;

class CanvasAnatomy : public modules::generic::CanvasBase {
 public:
  using InstanceType = CanvasAnatomy;
  static CanvasAnatomy* Instance(engine::World& world) {
    return engine::Instance<CanvasAnatomy>::Get(world);
  }

  // --- scene references ---
  engine::WeakRef<engine::SceneObject> panel_control_transform;
  engine::WeakRef<engine::SceneObject> panel_confirming_transform;  // the exit confirmation
  engine::WeakRef<engine::ui::CanvasGroup> canvas_group;            // the control panel's
  engine::WeakRef<engine::ui::Slider> height_slider;
  engine::WeakRef<engine::ui::Text> height_min_text;
  engine::WeakRef<engine::ui::Text> height_max_text;
  engine::WeakRef<engine::ui::Text> height_current_text;
  engine::WeakRef<engine::ui::Slider> shoulders_slider;
  engine::WeakRef<engine::ui::Text> shoulders_min_text;
  engine::WeakRef<engine::ui::Text> shoulders_max_text;
  engine::WeakRef<engine::ui::Text> shoulders_current_text;
  engine::WeakRef<engine::ui::Slider> pelvis_slider;
  engine::WeakRef<engine::ui::Text> pelvis_min_text;
  engine::WeakRef<engine::ui::Text> pelvis_max_text;
  engine::WeakRef<engine::ui::Text> pelvis_current_text;
  // Toggled by the settings button.
  std::vector<engine::WeakRef<engine::ui::RectTransform>> hidden_items;
  // Ends the application; the level sets it.
  std::function<void()> quit_application;

  bool Is_height_slider_pressed() const { return is_height_slider_pressed; }
  void Is_height_slider_pressed(bool pressed) { is_height_slider_pressed = pressed; }
  bool Is_shoulders_slider_pressed() const { return is_shoulders_slider_pressed; }
  void Is_shoulders_slider_pressed(bool pressed) { is_shoulders_slider_pressed = pressed; }
  bool Is_pelvis_slider_pressed() const { return is_pelvis_slider_pressed; }
  void Is_pelvis_slider_pressed(bool pressed) { is_pelvis_slider_pressed = pressed; }

  // --- handlers; `pressed` is the button that was pressed, if any ---
  void OnClickSettings(engine::ui::Button* pressed = nullptr);
  void OnClickAnatomy(engine::ui::Button* pressed = nullptr);
  // Shows the confirmation panel over the control panel, whose group stops taking input.
  void OnClickExit(engine::ui::Button* pressed = nullptr);
  void OnClickExitYes(engine::ui::Button* pressed = nullptr);
  void OnClickExitNo(engine::ui::Button* pressed = nullptr);
  void OnTotalHeightSliderChanged() {}
  void OnShouldersWidthSliderChanged();
  void OnPelvisWidthSliderChanged();
  void ShowTotalHeight();
  void ShowShouldersWidth();
  void ShowPelvisWidth();

  void OnStart() override;

 private:
  ModelAdaptive* Current_model() const;
  void ShowSliderValue(const engine::WeakRef<engine::ui::Slider>& slider,
                       const engine::WeakRef<engine::ui::Text>& text);
  void ApplyWidth(int part_type, const engine::WeakRef<engine::ui::Slider>& slider);

  bool is_height_slider_pressed = false;
  bool is_shoulders_slider_pressed = false;
  bool is_pelvis_slider_pressed = false;
};

// Builds the screen in the shared dark style with its sliders, texts and
// buttons bound to the handlers; active, with the confirmation panel hidden.
CanvasAnatomy* BuildAnatomyCanvas(engine::World& world);

}  // namespace orvant::velmora
