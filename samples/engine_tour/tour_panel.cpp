/*
 * Lays out the tour's panel as a column of controls and binds each to the shared TourSettings.
 * BuildTourPanel creates the UI systems, then the panel, passing a running `top` to the builders,
 * which add their rows and, except for the closing scroll view, return the height used. Control
 * callbacks write the settings, which the scene's components read as they update and TourState
 * exposes to the state dump. A second canvas, sorted above the panel, holds the black image that
 * FadeFromBlack clears.
 */
#include "samples/engine_tour/tour_panel.h"

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "engine/core/check.h"
#include "engine/core/world.h"
#include "engine/host/host.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/dropdown.h"
#include "engine/ui/event_system.h"
#include "engine/ui/icon.h"
#include "engine/ui/image.h"
#include "engine/ui/input_field.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/scroll_rect.h"
#include "engine/ui/slider.h"
#include "engine/ui/text.h"
#include "engine/ui/toggle.h"
#include "engine/ui/ui_system.h"
#include "samples/engine_tour/engine_tour.h"

namespace velmora::engine::samples {
namespace {

// The dark style of the panel.
namespace style {
// Built from the header's constant, which tests share, so the drawn panel follows any change made
// there.
inline const Vec4 kPanel{kPanelColor[0], kPanelColor[1], kPanelColor[2], kPanelColor[3]};
inline const Vec4 kText{0.90f, 0.92f, 0.95f, 1.0f};
inline const Vec4 kMuted{0.62f, 0.66f, 0.72f, 1.0f};
inline const Vec4 kAccent{0.30f, 0.72f, 1.0f, 1.0f};
inline const Vec4 kButton{0.16f, 0.46f, 0.78f, 1.0f};
inline const Vec4 kControl{0.17f, 0.19f, 0.23f, 1.0f};
inline const Vec4 kControlLight{0.24f, 0.27f, 0.32f, 1.0f};
// The margin and gap enter the sum that must land on kButtonTop, so changing either means changing
// the header's layout too.
inline constexpr float kMargin = 20.0f;
inline constexpr float kGap = 12.0f;
inline constexpr float kBody = 14.0f;

// Tints of a control's graphic by state: slightly dim at rest, full when hovered.
ui::ColorBlock Tints() {
  ui::ColorBlock block;
  block.normal_color = Vec4(0.88f, 0.88f, 0.88f, 1.0f);
  block.highlighted_color = Vec4(1.0f);
  block.pressed_color = Vec4(0.70f, 0.70f, 0.70f, 1.0f);
  block.selected_color = Vec4(0.94f, 0.94f, 0.94f, 1.0f);
  return block;
}
}  // namespace style

// Adds a new transform rather than looking one up, so call it once per object. Objects from Row,
// Fill and Box already have theirs; fetch it with GetComponent.
ui::RectTransform* Rect(SceneObject* object) { return object->AddComponent<ui::RectTransform>(); }

// A UI element under `parent`, spanning its width less `inset` on each side,
// `height` tall, its top `top` units below the parent's top edge.
SceneObject* Row(World& world, const char* name, SceneObject* parent, float top, float height,
                 float inset = style::kMargin) {
  SceneObject* object = world.CreateObject(name, parent);
  auto* rect = Rect(object);
  rect->Anchor_min(Vec2(0.0f, 1.0f));
  rect->Anchor_max(Vec2(1.0f, 1.0f));
  rect->Pivot(Vec2(0.5f, 1.0f));
  // The anchors span the parent's width, so x is a difference from that width while y is a plain
  // height. With an inset of 20 the row is 40 units narrower: 344 in a panel 384 wide.
  rect->Size_delta(Vec2(-2.0f * inset, height));
  rect->Anchored_position(Vec2(0.0f, -top));
  return object;
}

// A child filling `parent` but for `left` units on its left edge.
SceneObject* Fill(World& world, const char* name, SceneObject* parent, float left = 0.0f) {
  SceneObject* object = world.CreateObject(name, parent);
  auto* rect = Rect(object);
  rect->StretchToParent();
  // Narrowing by `left` about the centre would free half on each side; the shift by half moves all
  // of it to the left. For 12, the width shrinks by 12 and the centre moves right by 6, leaving
  // the right edge in place.
  rect->Size_delta(Vec2(-left, 0.0f));
  rect->Anchored_position(Vec2(left * 0.5f, 0.0f));
  return object;
}

// A child of `size` anchored at `anchor` of its parent (pivot at the same point).
SceneObject* Box(World& world, const char* name, SceneObject* parent, Vec2 anchor, Vec2 size) {
  SceneObject* object = world.CreateObject(name, parent);
  auto* rect = Rect(object);
  // With both anchors on one point there is no stretching, so Size_delta is the actual size.
  // Anchor (1, 0.5) puts the box flush with the parent's right edge, centred vertically.
  rect->Anchor_min(anchor);
  rect->Anchor_max(anchor);
  rect->Pivot(anchor);
  rect->Size_delta(size);
  return object;
}

ui::Text* AddText(SceneObject* object, std::string content, float size, Vec4 color,
                  ui::TextAnchor alignment = ui::TextAnchor::Middle_left) {
  auto* text = object->AddComponent<ui::Text>();
  text->Content(std::move(content));
  text->Font_size(size);
  text->Color(color);
  text->Alignment(alignment);
  // Labels sit on top of their controls; as raycast targets they would take the pointer in place
  // of the control beneath.
  text->Raycast_target(false);
  return text;
}

// Pass raycast as false for decoration drawn over a control. A fully transparent image with
// raycast left on serves as an invisible hit area.
ui::Image* AddImage(SceneObject* object, Vec4 color, bool raycast = true) {
  auto* image = object->AddComponent<ui::Image>();
  image->Color(color);
  image->Raycast_target(raycast);
  return image;
}

std::string SpeedLabel(float speed) {
  // The sign takes two bytes in UTF-8, so a label such as the one for 3.0 needs 18 bytes with its
  // terminator; snprintf would cut a longer one short rather than overrun.
  char buffer[48];
  std::snprintf(buffer, sizeof buffer, "Turn speed  %.1f\xc3\x97",
                speed);  // U+00D7 multiplication sign
  return buffer;
}

// Black over the whole window, fading out over kFadeSeconds of unscaled time;
// the image switches off once clear.
class FadeFromBlack : public Component {
 public:
  void OnUpdate() override {
    // Unscaled time lets the fade finish even when the game's time scale is slowed or zero.
    elapsed_ += World().Time().Unscaled_delta_time();
    auto* image = Object().GetComponent<ui::Image>();
    if (image == nullptr) return;
    const float t = std::clamp(elapsed_ / kFadeSeconds, 0.0f, 1.0f);
    // A smoothstep turned upside down, which eases at both ends: t = 0.25 gives 0.84, t = 0.5
    // gives 0.5. The clamp makes t exactly 1 at the end, so alpha reaches exactly 0 and the test
    // below can switch the image off.
    alpha_ = 1.0f - t * t * (3.0f - 2.0f * t);
    image->Color(Vec4(0.0f, 0.0f, 0.0f, alpha_));
    if (alpha_ <= 0.0f) image->SetEnabled(false);
  }
  float Alpha() const { return alpha_; }

 private:
  float elapsed_ = 0.0f;
  // Starts opaque like the image BuildTourPanel makes, so a reading before the first update agrees
  // with the screen.
  float alpha_ = 1.0f;
};

// Puts the tour's values in the state dump while the level lives.
class TourState : public Component {
 public:
  TourState(host::StateRegistry& state, std::shared_ptr<TourSettings> settings)
      : state_(state), settings_(std::move(settings)) {}
  void OnCreated() override {
    // The getters capture a raw pointer; settings_ keeps the object alive for as long as this
    // component holds the fields.
    const TourSettings* s = settings_.get();
    Add("tour.button_clicks", [s] { return host::JsonNumber(s->button_clicks); });
    Add("tour.toggle_on", [s] { return host::JsonBool(s->show_trail); });
    Add("tour.slider_value", [s] { return host::JsonNumber(s->turn_speed); });
    Add("tour.dropdown_value", [s] { return host::JsonString(s->dropdown_value); });
    Add("tour.input_text", [s] { return host::JsonString(s->input_text); });
    Add("tour.scroll_item_clicks", [s] { return host::JsonNumber(s->scroll_item_clicks); });
    // The fade is looked up at the time of the dump because BuildTourPanel assigns fade_ only at
    // its end. With no fade component the value reads as 0, meaning clear.
    Add("tour.fade_alpha", [this] {
      FadeFromBlack* fade = fade_.Get();
      return host::JsonNumber(fade != nullptr ? fade->Alpha() : 0.0);
    });
  }
  // The getters point into this component and its settings, so the fields are let go here, before
  // either is gone.
  void OnDestroyed() override { fields_.clear(); }

  WeakRef<FadeFromBlack> fade_;

 private:
  void Add(const char* name, std::function<std::string()> getter) {
    fields_.push_back(state_.AddStateField(name, std::move(getter)));
  }
  host::StateRegistry& state_;
  std::shared_ptr<TourSettings> settings_;
  // Holds what AddStateField returned for each getter; dropping an entry early would end the span
  // this class means it to cover.
  std::vector<host::StateField> fields_;
};

// Each builder below adds one control at `top` and returns the height it took.

float AddButton(World& world, SceneObject* panel, float top,
                const std::shared_ptr<TourSettings>& settings) {
  SceneObject* row = Row(world, "Button", panel, top, kButtonHeight);
  auto* image = AddImage(row, style::kButton);
  auto* button = row->AddComponent<ui::Button>();
  button->colors = style::Tints();
  button->Target_graphic(image);
  ui::Text* label = AddText(Fill(world, "Label", row), "Press me", style::kBody, Vec4(1.0f),
                            ui::TextAnchor::Middle_center);
  // The listener holds the label weakly and the settings strongly: presses still count if the
  // label has gone, and only the text update is skipped.
  WeakRef<ui::Text> label_ref = label->Weak<ui::Text>();
  button->On_click().AddListener([settings, label_ref] {
    // Counting comes before the label is written, so the first press reads "Pressed 1 time" and
    // the second "Pressed 2 times".
    ++settings->button_clicks;
    if (ui::Text* text = label_ref.Get()) {
      text->Content("Pressed " + std::to_string(settings->button_clicks) +
                    (settings->button_clicks == 1 ? " time" : " times"));
    }
  });
  return kButtonHeight;
}

float AddToggle(World& world, SceneObject* panel, float top,
                const std::shared_ptr<TourSettings>& settings) {
  SceneObject* row = Row(world, "Toggle", panel, top, 26.0f);
  AddImage(row, Vec4(0.0f), true);  // the whole row takes the click
  auto* toggle = row->AddComponent<ui::Toggle>();
  // The box is 22 wide and the label starts at 34, leaving 12 units between them. Box and check
  // ignore the pointer so that the row gets it.
  SceneObject* box = Box(world, "Box", row, Vec2(0.0f, 0.5f), Vec2(22.0f, 22.0f));
  auto* box_image = AddImage(box, style::kControlLight, false);
  SceneObject* check = Box(world, "Check", box, Vec2(0.5f, 0.5f), Vec2(12.0f, 12.0f));
  auto* check_image = AddImage(check, style::kAccent, false);
  AddText(Fill(world, "Label", row, 34.0f), "Show wrist trail", style::kBody, style::kText);
  toggle->colors = style::Tints();
  toggle->Target_graphic(box_image);
  toggle->graphic = check_image->Weak<ui::Graphic>();
  // The control takes its starting state from the settings, and no change is reported for it; from
  // then on the listener copies changes the other way.
  toggle->SetIsOnWithoutNotify(settings->show_trail);
  toggle->On_value_changed().AddListener([settings](bool on) { settings->show_trail = on; });
  return 26.0f;
}

float AddSlider(World& world, SceneObject* panel, float top,
                const std::shared_ptr<TourSettings>& settings) {
  ui::Text* label = AddText(Row(world, "Slider Label", panel, top, 20.0f),
                            SpeedLabel(settings->turn_speed), style::kBody, style::kText);
  SceneObject* row = Row(world, "Slider", panel, top + 24.0f, 20.0f);
  AddImage(row, Vec4(0.0f), true);  // presses anywhere on the row move the handle
  // The track is 6 tall in a row of 20, so a top of 7 centres it.
  SceneObject* track = Row(world, "Track", row, 7.0f, 6.0f, 0.0f);
  AddImage(track, style::kControlLight, false);
  SceneObject* fill_area = Fill(world, "Fill Area", track);
  SceneObject* fill = Fill(world, "Fill", fill_area);
  AddImage(fill, style::kAccent, false);
  SceneObject* slide_area = world.CreateObject("Handle Slide Area", row);
  auto* slide_rect = Rect(slide_area);
  slide_rect->StretchToParent();
  // The area is narrower than the row by the handle's width of 16, which leaves 8 units at each
  // end for half a handle. Change the two numbers together.
  slide_rect->Size_delta(Vec2(-16.0f, 0.0f));  // the handle's centre stays on the track
  SceneObject* handle = world.CreateObject("Handle", slide_area);
  auto* handle_rect = Rect(handle);
  handle_rect->Size_delta(Vec2(16.0f, 0.0f));
  auto* handle_image = AddImage(handle, Vec4(0.93f, 0.95f, 0.98f, 1.0f), false);

  auto* slider = row->AddComponent<ui::Slider>();
  slider->colors = style::Tints();
  slider->Target_graphic(handle_image);
  slider->fill_rect = fill->GetComponent<ui::RectTransform>()->Weak<ui::RectTransform>();
  slider->handle_rect = handle_rect->Weak<ui::RectTransform>();
  // The range goes in before the value so that the starting speed is placed on the 0 to 3 scale.
  // Zero stops the figure and 3 turns it at three times its base rate.
  slider->Min_value(0.0f);
  slider->Max_value(3.0f);
  slider->SetValueWithoutNotify(settings->turn_speed);
  WeakRef<ui::Text> label_ref = label->Weak<ui::Text>();
  // The figure picks the new speed up from the settings on its next update; the label is the only
  // thing refreshed directly.
  slider->On_value_changed().AddListener([settings, label_ref](float value) {
    settings->turn_speed = value;
    if (ui::Text* text = label_ref.Get()) text->Content(SpeedLabel(value));
  });
  // 20 for the label, 4 between and 20 for the slider row.
  return 44.0f;
}

float AddDropdown(World& world, SceneObject* panel, float top,
                  const std::shared_ptr<TourSettings>& settings) {
  SceneObject* row = Row(world, "Dropdown", panel, top, 32.0f);
  auto* image = AddImage(row, style::kControlLight);
  auto* dropdown = row->AddComponent<ui::Dropdown>();
  dropdown->colors = style::Tints();
  dropdown->Target_graphic(image);
  ui::Text* caption = AddText(Fill(world, "Caption", row, 12.0f), "", style::kBody, style::kText);
  auto* arrow =
      Box(world, "Arrow", row, Vec2(1.0f, 0.5f), Vec2(32.0f, 32.0f))->AddComponent<ui::Icon>();
  arrow->Name("expand_more");
  arrow->Font_size(22.0f);
  arrow->Color(style::kMuted);
  arrow->Alignment(ui::TextAnchor::Middle_center);
  // A press on the arrow has to reach the row, which carries the dropdown.
  arrow->Raycast_target(false);
  dropdown->caption_text = caption->Weak<ui::Text>();
  dropdown->item_height = 30.0f;
  dropdown->font_size = style::kBody;
  dropdown->list_color = Vec4(0.13f, 0.15f, 0.18f, 1.0f);
  dropdown->item_text_color = style::kText;
  std::vector<std::string> names;
  // Options are added in table order, so an option's index is also its index in kFigureColours;
  // the listener and the figure's motion both rely on this.
  for (const FigureColour& colour : kFigureColours)
    names.push_back(std::string("Figure colour: ") + colour.name);
  dropdown->Options(std::move(names));
  dropdown->SetValueWithoutNotify(settings->figure_colour);
  dropdown->On_value_changed().AddListener([settings](int value) {
    // MannequinMotion indexes the colour table with this value unchecked, so the clamp is what
    // keeps that read inside the table.
    settings->figure_colour = std::clamp(value, 0, static_cast<int>(std::size(kFigureColours)) - 1);
    // Stores the bare colour name, without the "Figure colour: " prefix shown in the list. It is
    // written only on a change, so until then the dump shows the default from TourSettings.
    settings->dropdown_value = kFigureColours[settings->figure_colour].name;
  });
  return 32.0f;
}

// Tells the host to deliver typed text (and show the phone's keyboard) while
// the field is being edited.
class TextInputSwitch : public Component {
 public:
  TextInputSwitch(host::Host& host, WeakRef<ui::InputField> field)
      : host_(host), field_(std::move(field)) {}
  void OnLateUpdate() override {
    ui::InputField* field = field_.Get();
    // A field that has gone counts as not editing, so text input is switched off in that case too.
    const bool editing = field != nullptr && field->Is_focused();
    // The host is called only when its state differs. This component also turns off input it did
    // not start, so a second one watching another field would fight with it every frame.
    if (editing != host_.Text_input_active()) host_.SetTextInputActive(editing);
  }
  // Late updates cannot be relied on to end the input once the component is disabled, so it is
  // ended here; otherwise the host could stay in text mode with no field to type in.
  void OnDisabled() override {
    if (host_.Text_input_active()) host_.SetTextInputActive(false);
  }

 private:
  host::Host& host_;  // owns the world, so outlives this component
  WeakRef<ui::InputField> field_;
};

float AddInputField(World& world, SceneObject* panel, float top, host::Host& host,
                    const std::shared_ptr<TourSettings>& settings) {
  SceneObject* row = Row(world, "Input Field", panel, top, 32.0f);
  auto* image = AddImage(row, Vec4(0.12f, 0.13f, 0.16f, 1.0f));
  auto* field = row->AddComponent<ui::InputField>();
  field->colors = style::Tints();
  field->Target_graphic(image);
  SceneObject* area = world.CreateObject("Text Area", row);
  auto* area_rect = Rect(area);
  area_rect->StretchToParent();
  // Leaves 12 units free on each side for the text and its placeholder, which fill the same area.
  area_rect->Size_delta(Vec2(-24.0f, 0.0f));
  ui::Text* placeholder =
      AddText(Fill(world, "Placeholder", area), "Skater name", style::kBody, style::kMuted);
  ui::Text* text = AddText(Fill(world, "Text", area), "", style::kBody, style::kText);
  field->text_component = text->Weak<ui::Text>();
  field->placeholder = placeholder->Weak<ui::Graphic>();
  field->caret_color = style::kAccent;
  field->selection_color = Vec4(style::kAccent.r, style::kAccent.g, style::kAccent.b, 0.35f);
  field->Character_limit(40);
  // Both clipboard callbacks keep a reference to the host, which is sound because the host owns
  // the world and outlives the field.
  field->get_clipboard = [&host] { return host.Clipboard_text(); };
  field->set_clipboard = [&host](const std::string& value) { host.Clipboard_text(value); };
  field->On_value_changed().AddListener(
      [settings](const std::string& value) { settings->input_text = value; });
  row->AddComponent<TextInputSwitch>(host, field->Weak<ui::InputField>());
  return 32.0f;
}

// The scroll view takes the rest of the panel's height.
void AddScrollView(World& world, SceneObject* panel, float top,
                   const std::shared_ptr<TourSettings>& settings) {
  AddText(Row(world, "Scroll Label", panel, top, 20.0f), "Elements", style::kBody, style::kMuted);
  SceneObject* view = world.CreateObject("Scroll View", panel);
  auto* view_rect = Rect(view);
  view_rect->StretchToParent();
  view_rect->Pivot(Vec2(0.5f, 1.0f));
  // The view is stretched, so its height is the panel's less what lies above and a bottom margin.
  // With `top` at 358, a panel 720 tall gives 720 - 382 - 20 = 318. The pivot at the top edge lets
  // the position be just the offset down.
  view_rect->Size_delta(Vec2(-2.0f * style::kMargin, -(top + 24.0f) - style::kMargin));
  view_rect->Anchored_position(Vec2(0.0f, -(top + 24.0f)));
  AddImage(view, style::kControl, true);
  auto* scroll = view->AddComponent<ui::ScrollRect>();
  SceneObject* viewport = Fill(world, "Viewport", view);
  AddImage(viewport, Vec4(0.0f), true);

  constexpr const char* kItems[] = {
      "Toe loop",       "Salchow",      "Loop",        "Flip",
      "Lutz",           "Axel",         "Double axel", "Triple toe loop",
      "Triple salchow", "Triple loop",  "Triple flip", "Triple lutz",
      "Triple axel",    "Quad toe loop"};
  constexpr float kItemHeight = 30.0f;
  constexpr int kItemCount = static_cast<int>(sizeof kItems / sizeof kItems[0]);
  // Items are placed by hand, so the content's height must be worked out from their count: 14 * 30
  // = 420, more than the 318 visible in a panel 720 tall.
  SceneObject* content = Row(world, "Content", viewport, 0.0f, kItemCount * kItemHeight, 0.0f);
  for (int i = 0; i < kItemCount; ++i) {
    // Items start every 30 units but are 28 tall, which leaves a gap of 2: item 3 runs from 90 to
    // 118.
    SceneObject* item = Row(world, "Item", content, i * kItemHeight, kItemHeight - 2.0f, 4.0f);
    auto* image = AddImage(item, i % 2 == 0 ? style::kControlLight : style::kControl);
    auto* button = item->AddComponent<ui::Button>();
    button->colors = style::Tints();
    button->Target_graphic(image);
    // The items share one counter, so the dump shows that some item was clicked, not which.
    button->On_click().AddListener([settings] { ++settings->scroll_item_clicks; });
    AddText(Fill(world, "Label", item, 12.0f), kItems[i], 13.0f, style::kText);
  }
  scroll->content = content->GetComponent<ui::RectTransform>()->Weak<ui::RectTransform>();
  scroll->viewport = viewport->GetComponent<ui::RectTransform>()->Weak<ui::RectTransform>();
  scroll->horizontal = false;
  scroll->Movement_type(ui::MovementType::Elastic);
}

}  // namespace

void BuildTourPanel(World& world, host::Host& host, std::shared_ptr<TourSettings> settings) {
  SceneObject* systems = world.CreateObject("UI Systems");
  systems->AddComponent<ui::UiSystem>()->SetRenderer(&host.Renderer());
  systems->AddComponent<ui::EventSystem>();
  // Kept so that the fade, created last, can be handed to it.
  auto* tour_state = systems->AddComponent<TourState>(host.State(), settings);

  SceneObject* canvas_object = world.CreateObject("Panel Canvas");
  canvas_object->AddComponent<ui::Canvas>()->Sorting_order(0);
  SceneObject* panel = world.CreateObject("Panel", canvas_object);
  auto* panel_rect = Rect(panel);
  // The panel starts at the fraction where the camera's viewport ends, 0.7 of the width: x = 896
  // in a window 1280 wide. The zero Size_delta makes it fill its anchors exactly.
  panel_rect->Anchor_min(Vec2(1.0f - kPanelWidthFraction, 0.0f));
  panel_rect->Anchor_max(Vec2(1.0f, 1.0f));
  panel_rect->Size_delta(Vec2(0.0f));
  AddImage(panel, style::kPanel, true);

  float top = style::kMargin;
  SceneObject* title = Row(world, "Title", panel, top, 30.0f);
  AddText(title, "Engine tour", 22.0f, style::kText);
  auto* icon =
      Box(world, "Icon", title, Vec2(1.0f, 0.5f), Vec2(28.0f, 28.0f))->AddComponent<ui::Icon>();
  icon->Name("ac_unit");
  icon->Font_size(24.0f);
  icon->Color(style::kAccent);
  icon->Alignment(ui::TextAnchor::Middle_center);
  icon->Raycast_target(false);
  top += 30.0f + 8.0f;

  auto* paragraph =
      AddText(Row(world, "Paragraph", panel, top, 54.0f),
              "A skinned mannequin turns under a spot light while a ribbon trails its "
              "right wrist. Below, one of each control.",
              13.0f, style::kMuted, ui::TextAnchor::Upper_left);
  paragraph->Line_spacing(1.1f);
  // In a narrow window the lines that do not fit are dropped rather than drawn over the button.
  paragraph->Vertical_overflow(ui::VerticalOverflow::Truncate);
  top += 54.0f + style::kGap;

  // 20 of margin, 38 for the title and 66 for the paragraph make 124. These whole numbers are
  // exact in float, so comparing with == is reliable; a changed height above the button fails here
  // until kButtonTop matches.
  VELMORA_CHECK(top == kButtonTop);  // scripts and tests click it by the published layout
  top += AddButton(world, panel, top, settings) + style::kGap + 4.0f;
  top += AddToggle(world, panel, top, settings) + style::kGap;
  top += AddSlider(world, panel, top, settings) + style::kGap;
  top += AddDropdown(world, panel, top, settings) + style::kGap;
  top += AddInputField(world, panel, top, host, settings) + style::kGap;
  AddScrollView(world, panel, top, settings);

  SceneObject* fade_canvas = world.CreateObject("Fade Canvas");
  // Sorted above the panel's canvas at 0, so the black covers the controls as well as the scene.
  fade_canvas->AddComponent<ui::Canvas>()->Sorting_order(100);
  SceneObject* fade_object = world.CreateObject("Fade", fade_canvas);
  Rect(fade_object)->StretchToParent();
  // Ignores the pointer, so the controls underneath can be used while the fade is still running.
  AddImage(fade_object, Vec4(0.0f, 0.0f, 0.0f, 1.0f), false);
  tour_state->fade_ = fade_object->AddComponent<FadeFromBlack>()->Weak<FadeFromBlack>();
}

}  // namespace velmora::engine::samples
