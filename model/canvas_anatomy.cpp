/*
 * Runs a screen of three measurement sliders and, in its second half, builds the object tree that
 * screen works on. The builder creates rows and buttons, stores them in the component as weak
 * references and binds listeners that call its handlers. On start, each part's range and value are
 * copied from the current model into its row. After that control flows the other way, from slider
 * to text and, for the two widths, on into the model. The model is looked up when needed rather
 * than stored, and the code that uses it copes with there being none.
 */
#include "model/canvas_anatomy.h"

#include <cmath>
#include <string>

#include "engine/core/scene_object.h"
#include "engine/core/world.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/canvas_group.h"
#include "engine/ui/canvas_scaler.h"
#include "engine/ui/icon.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/slider.h"
#include "engine/ui/text.h"
#include "model/model_adaptive.h"
#include "model/models_control.h"
#include "ui/canvas_fade.h"
#include "ui/ui_building.h"
#include "ui/ui_style.h"

namespace orvant::velmora {

namespace {

namespace eui = ::velmora::engine::ui;
namespace style = ui_style;
using engine::SceneObject;
using engine::Vec2;
using engine::Vec4;

// Floors before the cast, because a cast alone drops the fraction towards zero: 17.9 gives "17"
// either way, but -0.5 gives "-1" here and would give "0" without the floor.
std::string WholeText(float value) {
  return std::to_string(static_cast<long long>(std::floor(value)));
}

void SetText(const engine::WeakRef<eui::Text>& text, const std::string& content) {
  if (eui::Text* t = text.Get()) t->Content(content);
}

void Reset(eui::Button* pressed) {
  if (pressed) modules::generic::CanvasBase::ResetButton(*pressed);
}

}  // namespace

// --- handlers ---

ModelAdaptive* CanvasAnatomy::Current_model() const {
  // Null both when the world has no ModelsControl and when its current model is not a
  // ModelAdaptive; the cast also gives null when there is no current model at all.
  const ModelsControl* models = ModelsControl::Instance(World());
  return models ? dynamic_cast<ModelAdaptive*>(models->Current_model()) : nullptr;
}

void CanvasAnatomy::OnStart() {
  is_height_slider_pressed = false;
  is_shoulders_slider_pressed = false;
  is_pelvis_slider_pressed = false;
  // The panels are set before the model is looked up, so a screen without a usable model still
  // opens in the right state and keeps the range and value its builder gave the sliders.
  modules::generic::SetActiveIfChanged(panel_control_transform.Get(), true);
  modules::generic::SetActiveIfChanged(panel_confirming_transform.Get(), false);

  ModelAdaptive* model = Current_model();
  if (!model) return;
  // Ties one body part to the members of its row, so that the loop below fills all three the same
  // way. The members are held by pointer, and the references are only resolved inside the loop.
  struct Row {
    HumanAnatomyPart part;
    engine::WeakRef<eui::Slider>* slider;
    engine::WeakRef<eui::Text>*min, *max, *current;
  };
  const Row rows[] = {
      {HumanAnatomyPart::Shoulders_width, &shoulders_slider, &shoulders_min_text,
       &shoulders_max_text, &shoulders_current_text},
      {HumanAnatomyPart::Pelvis_width, &pelvis_slider, &pelvis_min_text, &pelvis_max_text,
       &pelvis_current_text},
      {HumanAnatomyPart::Total_height, &height_slider, &height_min_text, &height_max_text,
       &height_current_text},
  };
  for (const Row& row : rows) {
    const AnatomyPart* part = model->GetAnatomyPart(row.part);
    eui::Slider* slider = row.slider->Get();
    if (!part || !slider) continue;
    slider->Whole_numbers(true);
    slider->Min_value(static_cast<float>(part->Min_visible_distance));
    slider->Max_value(static_cast<float>(part->Max_visible_distance));
    // The range is in place before the value, and the value is set without notifying: the change
    // listener would otherwise pass the model's own width back to it through ApplyWidth.
    slider->SetValueWithoutNotify(static_cast<float>(part->Current_visible_distance));
    SetText(*row.min, std::to_string(part->Min_visible_distance));
    SetText(*row.max, std::to_string(part->Max_visible_distance));
    SetText(*row.current, std::to_string(part->Current_visible_distance));
  }
}

// Each item flips its own state rather than taking a common one, so items that start out different
// stay different. Active_self is read, not a state inherited from parents, because that is what
// SetActive changes.
void CanvasAnatomy::OnClickSettings(eui::Button* pressed) {
  Reset(pressed);
  for (const engine::WeakRef<eui::RectTransform>& item : hidden_items) {
    if (eui::RectTransform* rect = item.Get()) {
      rect->Object().SetActive(!rect->Object().Active_self());
    }
  }
}

// Whether the overlay shows is asked of the model and not remembered here, so the button follows
// the model even after other code has changed the overlay or another model has become current.
void CanvasAnatomy::OnClickAnatomy(eui::Button* pressed) {
  Reset(pressed);
  ModelAdaptive* model = Current_model();
  if (!model) return;
  if (model->Anatomy_is_visible()) {
    model->HideAnatomy();
  } else {
    model->ShowAnatomy();
  }
}

void CanvasAnatomy::OnClickExit(eui::Button* pressed) {
  Reset(pressed);
  // The group sits on the control panel alone and the confirmation panel is built outside it, so
  // Yes and No still take input while the sliders and buttons behind them do not.
  if (eui::CanvasGroup* group = canvas_group.Get()) group->Interactable(false);
  modules::generic::SetActiveIfChanged(panel_confirming_transform.Get(), true);
}

void CanvasAnatomy::OnClickExitYes(eui::Button* pressed) {
  Reset(pressed);
  auto before = [this] {
    if (eui::CanvasGroup* group = canvas_group.Get()) group->Interactable(false);
    modules::generic::SetActiveIfChanged(panel_confirming_transform.Get(), false);
  };
  auto after = [this] {
    // Calling an empty std::function throws, so without a quit callback this step does nothing.
    if (quit_application) quit_application();
  };
  if (auto* fade = modules::generic::CanvasFade::Instance(World())) {
    fade->FadeOut(before, after);
  } else {
    // With no fade in the world both steps run here at once, closing the panel before quitting.
    before();
    after();
  }
}

void CanvasAnatomy::OnClickExitNo(eui::Button* pressed) {
  Reset(pressed);
  if (eui::CanvasGroup* group = canvas_group.Get()) group->Interactable(true);
  modules::generic::SetActiveIfChanged(panel_confirming_transform.Get(), false);
}

// Shared by the three sliders. The text stays as it was when there is no current model, when that
// model is inactive or when the slider is gone.
void CanvasAnatomy::ShowSliderValue(const engine::WeakRef<eui::Slider>& slider,
                                    const engine::WeakRef<eui::Text>& text) {
  const ModelAdaptive* model = Current_model();
  const eui::Slider* s = slider.Get();
  if (!model || !model->Is_active() || !s) return;
  SetText(text, WholeText(s->Value()));
}

void CanvasAnatomy::ShowTotalHeight() { ShowSliderValue(height_slider, height_current_text); }
void CanvasAnatomy::ShowShouldersWidth() {
  ShowSliderValue(shoulders_slider, shoulders_current_text);
}
void CanvasAnatomy::ShowPelvisWidth() { ShowSliderValue(pelvis_slider, pelvis_current_text); }

// `part_type` is a HumanAnatomyPart value carried as an int. The slider value is floored just as
// WholeText floors it, so the number shown and the width applied agree: 21.0 shows "21" and passes
// 21. The model's whole part list goes along with the call, so ChangeAnatomy can reach more than
// the one part.
void CanvasAnatomy::ApplyWidth(int part_type, const engine::WeakRef<eui::Slider>& slider) {
  ModelAdaptive* model = Current_model();
  const eui::Slider* s = slider.Get();
  if (!model || !model->Is_active() || !s) return;
  AnatomyPart* part = model->GetAnatomyPart(static_cast<HumanAnatomyPart>(part_type));
  if (!part) return;
  part->ChangeAnatomy(static_cast<int32_t>(std::floor(s->Value())), model->anatomy_parts);
}

void CanvasAnatomy::OnShouldersWidthSliderChanged() {
  ShowShouldersWidth();
  ApplyWidth(static_cast<int>(HumanAnatomyPart::Shoulders_width), shoulders_slider);
}

void CanvasAnatomy::OnPelvisWidthSliderChanged() {
  ShowPelvisWidth();
  ApplyWidth(static_cast<int>(HumanAnatomyPart::Pelvis_width), pelvis_slider);
}

// --- builder ---

namespace {

using ui_building::AddImage;
using ui_building::Box;
using ui_building::ButtonTints;
using ui_building::MakeCanvasObject;
using ui_building::Rect;
using ui_building::Stretch;

constexpr float kPanelWidth = 820.0f;
// Distance between the tops of neighbouring rows: with kRowsTop at 170 the rows start 170, 360 and
// 550 below the panel's top.
constexpr float kRowHeight = 190.0f;
constexpr float kRowsTop = 170.0f;
constexpr float kLabelSize = 46.0f;
constexpr float kValueSize = 40.0f;
constexpr float kIconButtonSize = 120.0f;

eui::Text* AddText(SceneObject* object, const std::string& content, float size, Vec4 color,
                   eui::TextAnchor alignment = eui::TextAnchor::Middle_center) {
  auto* text = object->AddComponent<eui::Text>();
  text->Font_family(std::string(style::kTextFamily));
  text->Font_size(size);
  text->Color(color);
  text->Alignment(alignment);
  text->Raycast_target(false);
  text->Content(content);
  return text;
}

// A round-cornered square button with a Material icon, bound to `handler`.
eui::Button* IconButton(engine::World& world, const char* name, SceneObject* parent, Vec2 anchor,
                        Vec2 position, const char* icon_name, Vec4 face) {
  SceneObject* frame = Box(world, name, parent, anchor, Vec2(kIconButtonSize), position);
  auto* image = AddImage(frame, face, true);
  auto* button = frame->AddComponent<eui::Button>();
  button->colors = ButtonTints();
  button->Target_graphic(image);
  SceneObject* icon_object = Stretch(world, "Icon", frame, 18.0f);
  auto* icon = icon_object->AddComponent<eui::Icon>();
  icon->Font_family(std::string(style::kIconFamily));
  icon->Name(icon_name);
  icon->Font_size(72.0f);
  icon->Color(style::kButtonText);
  icon->Alignment(eui::TextAnchor::Middle_center);
  icon->Raycast_target(false);
  return button;
}

// A text button of the confirmation panel.
eui::Button* TextButton(engine::World& world, const char* name, SceneObject* parent, Vec2 position,
                        const char* caption, Vec4 face) {
  SceneObject* frame = Box(world, name, parent, Vec2(0.5f),
                           Vec2(style::kButtonWidth * 0.7f, style::kButtonsHeight), position);
  auto* image = AddImage(frame, face, true);
  auto* button = frame->AddComponent<eui::Button>();
  button->colors = ButtonTints();
  button->Target_graphic(image);
  AddText(Stretch(world, "Caption", frame, 12.0f), caption, style::kButtonCaptionSize,
          style::kButtonText);
  return button;
}

// What a row hands back to BuildAnatomyCanvas. The pointers are plain because they are only used
// while the screen is being built; the component keeps them as weak references.
struct SliderRow {
  SceneObject* row = nullptr;
  eui::Slider* slider = nullptr;
  eui::Text* min = nullptr;
  eui::Text* max = nullptr;
  eui::Text* current = nullptr;
};

SliderRow AddSliderRow(engine::World& world, SceneObject* panel, const char* name,
                       const char* label, float top) {
  SliderRow out;
  SceneObject* row = world.CreateObject(name, panel);
  eui::RectTransform& rect = Rect(row);
  // The row spans the panel's width less 80, which is 740 of 820, or 40 free on each side. Anchors
  // and pivot lie on the top edge, so an offset of -top puts the row's upper edge `top` below the
  // panel's: 360 for the second row.
  rect.Anchor_min(Vec2(0.0f, 1.0f));
  rect.Anchor_max(Vec2(1.0f, 1.0f));
  rect.Pivot(Vec2(0.5f, 1.0f));
  rect.Size_delta(Vec2(-80.0f, kRowHeight));
  rect.Anchored_position(Vec2(0.0f, -top));
  out.row = row;

  AddText(Box(world, "Label", row, Vec2(0.0f, 1.0f), Vec2(500.0f, 70.0f)), label, kLabelSize,
          style::kText, eui::TextAnchor::Middle_left);
  out.current = AddText(Box(world, "Current", row, Vec2(1.0f, 1.0f), Vec2(200.0f, 70.0f)), "20",
                        kLabelSize, style::kAccent, eui::TextAnchor::Middle_right);

  SceneObject* slider_object =
      Box(world, "Slider", row, Vec2(0.5f, 0.0f), Vec2(560.0f, 60.0f), Vec2(0.0f, 30.0f));
  AddImage(slider_object, Vec4(0.0f), true);  // a press anywhere on the row moves the handle
  SceneObject* track = Box(world, "Track", slider_object, Vec2(0.5f), Vec2(560.0f, 12.0f));
  AddImage(track, style::kCheckboxFrame, false);
  SceneObject* fill_area = Stretch(world, "Fill Area", track);
  SceneObject* fill = Stretch(world, "Fill", fill_area);
  AddImage(fill, style::kAccent, false);
  SceneObject* slide_area = Stretch(world, "Handle Slide Area", slider_object);
  // The slide area is narrower than the slider by the handle's width: 560 - 48 = 512 for the
  // handle's centre to travel. At either end its edge then meets the end of the track instead of
  // hanging 24 past it.
  Rect(slide_area).Size_delta(Vec2(-48.0f, 0.0f));
  SceneObject* handle = world.CreateObject("Handle", slide_area);
  Rect(handle).Size_delta(Vec2(48.0f, 0.0f));
  auto* handle_image = AddImage(handle, style::kButtonText, false);

  auto* slider = slider_object->AddComponent<eui::Slider>();
  slider->colors = ButtonTints();
  slider->Target_graphic(handle_image);
  slider->fill_rect = &Rect(fill);
  slider->handle_rect = &Rect(handle);
  slider->Whole_numbers(true);
  // Placeholders that match the texts "10", "30" and "20" in this row; OnStart replaces them once
  // it finds the model's part.
  slider->Min_value(10.0f);
  slider->Max_value(30.0f);
  slider->SetValueWithoutNotify(20.0f);
  out.slider = slider;

  out.min =
      AddText(Box(world, "Min", row, Vec2(0.0f, 0.0f), Vec2(100.0f, 60.0f), Vec2(0.0f, 30.0f)),
              "10", kValueSize, style::kMuted, eui::TextAnchor::Middle_left);
  out.max =
      AddText(Box(world, "Max", row, Vec2(1.0f, 0.0f), Vec2(100.0f, 60.0f), Vec2(0.0f, 30.0f)),
              "30", kValueSize, style::kMuted, eui::TextAnchor::Middle_right);
  return out;
}

}  // namespace

CanvasAnatomy* BuildAnatomyCanvas(engine::World& world) {
  SceneObject* object = MakeCanvasObject(world, "Canvas Anatomy", 10);

  // The control panel down the right edge.
  SceneObject* control = world.CreateObject("Panel Control", object);
  eui::RectTransform& control_rect = Rect(control);
  control_rect.Anchor_min(Vec2(1.0f, 0.0f));
  control_rect.Anchor_max(Vec2(1.0f, 1.0f));
  control_rect.Pivot(Vec2(1.0f, 0.5f));
  control_rect.Size_delta(Vec2(kPanelWidth, 0.0f));
  auto* group = control->AddComponent<eui::CanvasGroup>();

  SceneObject* sliders = Stretch(world, "Panel Sliders", control);
  AddImage(sliders, Vec4(style::kWindow.r, style::kWindow.g, style::kWindow.b, 0.88f), true);
  AddText(Box(world, "Title", sliders, Vec2(0.5f, 1.0f), Vec2(kPanelWidth - 80.0f, 110.0f),
              Vec2(0.0f, -30.0f)),
          "Anatomy", style::kMessageSize, style::kText);
  const SliderRow height = AddSliderRow(world, sliders, "Row Height", "Height", kRowsTop);
  const SliderRow shoulders =
      AddSliderRow(world, sliders, "Row Shoulders", "Shoulders", kRowsTop + kRowHeight);
  const SliderRow pelvis =
      AddSliderRow(world, sliders, "Row Pelvis", "Pelvis", kRowsTop + 2.0f * kRowHeight);

  // The buttons stay at the panel's foot when the sliders fold away.
  SceneObject* buttons =
      Box(world, "Panel Buttons", control, Vec2(0.5f, 0.0f), Vec2(kPanelWidth, 200.0f));
  eui::Button* settings_button = IconButton(world, "Button Settings", buttons, Vec2(0.5f),
                                            Vec2(-200.0f, 0.0f), "tune", style::kButtonSecondary);
  eui::Button* anatomy_button = IconButton(world, "Button Anatomy", buttons, Vec2(0.5f), Vec2(0.0f),
                                           "accessibility_new", style::kButtonPrimary);
  eui::Button* exit_button = IconButton(world, "Button Exit", buttons, Vec2(0.5f),
                                        Vec2(200.0f, 0.0f), "logout", style::kButtonSecondary);

  // The exit confirmation over the whole screen.
  SceneObject* confirming = Stretch(world, "Panel Confirming", object);
  AddImage(confirming, style::kBackdrop, true);
  SceneObject* window = Box(world, "Window", confirming, Vec2(0.5f), Vec2(1200.0f, 440.0f));
  AddImage(window, style::kWindow, true);
  AddText(
      Box(world, "Message", window, Vec2(0.5f, 1.0f), Vec2(1100.0f, 200.0f), Vec2(0.0f, -30.0f)),
      "Quit the application?", style::kMessageSize, style::kText);
  eui::Button* yes =
      TextButton(world, "Button Yes", window, Vec2(-220.0f, -110.0f), "Yes", style::kButtonPrimary);
  eui::Button* no =
      TextButton(world, "Button No", window, Vec2(220.0f, -110.0f), "No", style::kButtonSecondary);

  auto* screen = object->AddComponent<CanvasAnatomy>();
  screen->panel_control_transform = control;
  screen->panel_confirming_transform = confirming;
  screen->canvas_group = group;
  screen->height_slider = height.slider;
  screen->height_min_text = height.min;
  screen->height_max_text = height.max;
  screen->height_current_text = height.current;
  screen->shoulders_slider = shoulders.slider;
  screen->shoulders_min_text = shoulders.min;
  screen->shoulders_max_text = shoulders.max;
  screen->shoulders_current_text = shoulders.current;
  screen->pelvis_slider = pelvis.slider;
  screen->pelvis_min_text = pelvis.min;
  screen->pelvis_max_text = pelvis.max;
  screen->pelvis_current_text = pelvis.current;
  // Only the slider panel folds away. The settings button is under "Panel Buttons", outside it,
  // and so stays reachable to bring the sliders back.
  screen->hidden_items = {&Rect(sliders)};

  // Listeners hold the screen and the pressed button weakly. If the screen is gone a press does
  // nothing; if only the button is gone the handler gets null, which Reset accepts.
  engine::WeakRef<CanvasAnatomy> weak = screen;
  auto bind = [weak](eui::Button* button, void (CanvasAnatomy::*handler)(eui::Button*)) {
    engine::WeakRef<eui::Button> pressed = button;
    button->On_click().AddListener([weak, pressed, handler] {
      if (CanvasAnatomy* s = weak.Get()) (s->*handler)(pressed.Get());
    });
  };
  bind(settings_button, &CanvasAnatomy::OnClickSettings);
  bind(anatomy_button, &CanvasAnatomy::OnClickAnatomy);
  bind(exit_button, &CanvasAnatomy::OnClickExit);
  bind(yes, &CanvasAnatomy::OnClickExitYes);
  bind(no, &CanvasAnatomy::OnClickExitNo);
  // The height handler does not update its text, so the listener calls ShowTotalHeight itself; the
  // two width handlers below include that step.
  height.slider->On_value_changed().AddListener([weak](float) {
    if (CanvasAnatomy* s = weak.Get()) {
      s->ShowTotalHeight();
      s->OnTotalHeightSliderChanged();
    }
  });
  shoulders.slider->On_value_changed().AddListener([weak](float) {
    if (CanvasAnatomy* s = weak.Get()) s->OnShouldersWidthSliderChanged();
  });
  pelvis.slider->On_value_changed().AddListener([weak](float) {
    if (CanvasAnatomy* s = weak.Get()) s->OnPelvisWidthSliderChanged();
  });

  confirming->SetActive(false);
  object->SetActive(true);
  // quit_application is still empty here; until the owner sets it, Yes closes the question without
  // quitting.
  return screen;
}

}  // namespace orvant::velmora
