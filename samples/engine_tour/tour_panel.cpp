#include "samples/engine_tour/tour_panel.h"

#include <algorithm>
#include <string>
#include <vector>

#include "engine/core/world.h"
#include "engine/ui/canvas.h"
#include "engine/ui/event_system.h"
#include "engine/ui/icon.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"
#include "engine/ui/ui_system.h"
#include "samples/engine_tour/engine_tour.h"

namespace velmora::engine::samples {
namespace {

// The dark style of the panel.
namespace style {
inline const Vec4 kPanel{kPanelColor[0], kPanelColor[1], kPanelColor[2], kPanelColor[3]};
inline const Vec4 kText{0.90f, 0.92f, 0.95f, 1.0f};
inline const Vec4 kMuted{0.62f, 0.66f, 0.72f, 1.0f};
inline const Vec4 kAccent{0.30f, 0.72f, 1.0f, 1.0f};
inline const Vec4 kControl{0.17f, 0.19f, 0.23f, 1.0f};
inline constexpr float kMargin = 20.0f;
}  // namespace style

// A UI element under `parent`, anchored to the top-left of its parent and
// placed `top` units below the parent's top edge, `height` tall and spanning
// the parent's width less the margins.
SceneObject* Row(World& world, const char* name, SceneObject* parent, float top, float height) {
  SceneObject* object = world.CreateObject(name, parent);
  auto* rect = object->AddComponent<ui::RectTransform>();
  rect->Anchor_min(Vec2(0.0f, 1.0f));
  rect->Anchor_max(Vec2(1.0f, 1.0f));
  rect->Pivot(Vec2(0.5f, 1.0f));
  rect->Size_delta(Vec2(-2.0f * style::kMargin, height));
  rect->Anchored_position(Vec2(0.0f, -top));
  return object;
}

ui::Text* AddText(SceneObject* object, std::string content, float size, Vec4 color) {
  auto* text = object->AddComponent<ui::Text>();
  text->Content(std::move(content));
  text->Font_size(size);
  text->Color(color);
  text->Raycast_target(false);
  return text;
}

// Black over the whole window, fading out over kFadeSeconds of unscaled time;
// it stops taking part in drawing once clear.
class FadeFromBlack : public Component {
 public:
  void OnUpdate() override {
    elapsed_ += World().Time().Unscaled_delta_time();
    auto* image = Object().GetComponent<ui::Image>();
    if (image == nullptr) return;
    const float t = std::clamp(elapsed_ / kFadeSeconds, 0.0f, 1.0f);
    alpha_ = 1.0f - t * t * (3.0f - 2.0f * t);
    image->Color(Vec4(0.0f, 0.0f, 0.0f, alpha_));
    if (alpha_ <= 0.0f) image->SetEnabled(false);
  }
  float Alpha() const { return alpha_; }

 private:
  float elapsed_ = 0.0f;
  float alpha_ = 1.0f;
};

// Keeps the tour's values in the state dump while the level lives.
class TourState : public Component {
 public:
  explicit TourState(host::StateRegistry& state) : state_(state) {}
  void OnCreated() override {
    fields_.push_back(state_.AddStateField("tour.fade_alpha", [this] {
      FadeFromBlack* fade = fade_.Get();
      return host::JsonNumber(fade != nullptr ? fade->Alpha() : 0.0);
    }));
  }
  void OnDestroyed() override { fields_.clear(); }
  WeakRef<FadeFromBlack> fade_;

 private:
  host::StateRegistry& state_;
  std::vector<host::StateField> fields_;
};

}  // namespace

void BuildTourPanel(World& world, render::Renderer& renderer, host::StateRegistry& state) {
  SceneObject* systems = world.CreateObject("UI Systems");
  systems->AddComponent<ui::UiSystem>()->SetRenderer(&renderer);
  systems->AddComponent<ui::EventSystem>();
  auto* tour_state = systems->AddComponent<TourState>(state);

  // The panel canvas.
  SceneObject* canvas_object = world.CreateObject("Panel Canvas");
  canvas_object->AddComponent<ui::Canvas>()->Sorting_order(0);
  SceneObject* panel = world.CreateObject("Panel", canvas_object);
  auto* panel_rect = panel->AddComponent<ui::RectTransform>();
  panel_rect->Anchor_min(Vec2(1.0f - kPanelWidthFraction, 0.0f));
  panel_rect->Anchor_max(Vec2(1.0f, 1.0f));
  panel_rect->Size_delta(Vec2(0.0f));
  panel->AddComponent<ui::Image>()->Color(style::kPanel);

  float top = style::kMargin;
  SceneObject* title_row = Row(world, "Title", panel, top, 30.0f);
  AddText(title_row, "Engine tour", 22.0f, style::kText);
  SceneObject* icon_object = world.CreateObject("Icon", title_row);
  auto* icon_rect = icon_object->AddComponent<ui::RectTransform>();
  icon_rect->Anchor_min(Vec2(1.0f, 0.5f));
  icon_rect->Anchor_max(Vec2(1.0f, 0.5f));
  icon_rect->Pivot(Vec2(1.0f, 0.5f));
  icon_rect->Size_delta(Vec2(28.0f, 28.0f));
  auto* icon = icon_object->AddComponent<ui::Icon>();
  icon->Name("ac_unit");
  icon->Font_size(24.0f);
  icon->Color(style::kAccent);
  icon->Raycast_target(false);
  top += 30.0f + 10.0f;

  SceneObject* paragraph = Row(world, "Paragraph", panel, top, 62.0f);
  AddText(paragraph,
          "A skinned mannequin turns under a spot light, a ribbon trails its right wrist, and "
          "every UI control of the engine sits below.",
          13.0f, style::kMuted);
  top += 62.0f + 14.0f;

  // The fade, above everything.
  SceneObject* fade_canvas = world.CreateObject("Fade Canvas");
  fade_canvas->AddComponent<ui::Canvas>()->Sorting_order(100);
  SceneObject* fade_object = world.CreateObject("Fade", fade_canvas);
  fade_object->AddComponent<ui::RectTransform>()->StretchToParent();
  auto* fade_image = fade_object->AddComponent<ui::Image>();
  fade_image->Color(Vec4(0.0f, 0.0f, 0.0f, 1.0f));
  fade_image->Raycast_target(false);
  tour_state->fade_ = fade_object->AddComponent<FadeFromBlack>()->Weak<FadeFromBlack>();
}

}  // namespace velmora::engine::samples
