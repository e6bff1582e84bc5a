/*
 * Makes the scene objects that screens are built from and dresses them with components, taking
 * sizes and colours from the caller and fonts, scaling and tints from the shared style. A
 * rectangle helper creates the object; the image, text and icon helpers then add one component to
 * it and return that for further setup. No state is kept between calls.
 */
#include "ui/ui_building.h"

#include "engine/ui/canvas.h"
#include "engine/ui/canvas_scaler.h"
#include "engine/ui/icon.h"
#include "ui/ui_style.h"

namespace orvant::velmora::ui_building {

namespace style = ui_style;

engine::SceneObject* MakeCanvasObject(engine::World& world, const char* name, int sorting_order) {
  engine::SceneObject* object = world.CreateObject(name);
  object->SetActive(false);
  object->AddComponent<eui::Canvas>()->Sorting_order(sorting_order);
  auto* scaler = object->AddComponent<eui::CanvasScaler>();
  scaler->scale_mode = eui::ScaleMode::Scale_with_screen_size;
  scaler->reference_resolution = style::kReferenceResolution;
  // A match of 1 scales by height alone: a window 720 pixels high gives 720 / 1080 = 0.667,
  // however wide it is.
  scaler->match_width_or_height = style::kMatchWidthOrHeight;
  eui::RequireRectTransform(*object);
  return object;
}

eui::RectTransform& Rect(engine::SceneObject* object) { return eui::RequireRectTransform(*object); }

engine::SceneObject* Stretch(engine::World& world, const char* name, engine::SceneObject* parent,
                             float inset) {
  engine::SceneObject* object = world.CreateObject(name, parent);
  eui::RectTransform& rect = Rect(object);
  rect.StretchToParent();
  // Between stretched anchors the size delta is the difference from the parent's size, so an inset
  // of 20 needs -40 on each axis.
  rect.Size_delta(engine::Vec2(-2.0f * inset));
  return object;
}

engine::SceneObject* Box(engine::World& world, const char* name, engine::SceneObject* parent,
                         engine::Vec2 anchor, engine::Vec2 size, engine::Vec2 position) {
  engine::SceneObject* object = world.CreateObject(name, parent);
  eui::RectTransform& rect = Rect(object);
  // With both anchors on one point the size delta is the box's own size. Anchor (1, 0) puts the
  // box's bottom right corner on the parent's, and a position of (-20, 20) then moves it inwards.
  rect.Anchor_min(anchor);
  rect.Anchor_max(anchor);
  rect.Pivot(anchor);
  rect.Size_delta(size);
  rect.Anchored_position(position);
  return object;
}

eui::Image* AddImage(engine::SceneObject* object, engine::Vec4 color, bool raycast) {
  auto* image = object->AddComponent<eui::Image>();
  image->Color(color);
  // The caller decides this one. Texts and icons switch it off, so a press on a button's caption
  // reaches the image beneath.
  image->Raycast_target(raycast);
  return image;
}

eui::Text* AddText(engine::SceneObject* object, float size, engine::Vec4 color,
                   eui::FontWeight weight, eui::TextAnchor alignment) {
  auto* text = object->AddComponent<eui::Text>();
  text->Font_family(std::string(style::kTextFamily));
  text->Font_size(size);
  text->Font_weight(weight);
  text->Color(color);
  text->Alignment(alignment);
  text->Raycast_target(false);
  return text;
}

eui::Icon* AddIcon(engine::SceneObject* object, const char* name, float size, engine::Vec4 color) {
  auto* icon = object->AddComponent<eui::Icon>();
  icon->Font_family(std::string(style::kIconFamily));
  icon->Name(name);
  icon->Font_size(size);
  icon->Alignment(eui::TextAnchor::Middle_center);
  icon->Color(color);
  icon->Raycast_target(false);
  return icon;
}

eui::ColorBlock ButtonTints() {
  eui::ColorBlock block;
  block.normal_color = style::kTintNormal;
  block.highlighted_color = style::kTintHighlighted;
  block.pressed_color = style::kTintPressed;
  // The same as at rest, so a button that stays selected after a click does not keep a highlighted
  // look.
  block.selected_color = style::kTintNormal;
  block.disabled_color = style::kTintDisabled;
  return block;
}

}  // namespace orvant::velmora::ui_building
