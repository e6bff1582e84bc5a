/*
 * Keeps a chosen index into a list of option strings and builds the pop-up list for it. Set clamps
 * the index, updates the caption and tells listeners. Show creates a blocker and a list under the
 * root canvas, not under the dropdown, and Hide removes both, whether reached by a second click,
 * the blocker, a chosen item or disabling the control.
 */
#include "engine/ui/dropdown.h"

#include <algorithm>

#include "engine/core/scene_object.h"
#include "engine/core/transform.h"
#include "engine/core/world.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"

namespace velmora::engine::ui {

void Dropdown::Options(std::vector<std::string> options) {
  options_ = std::move(options);
  // Runs after the options are replaced: an index of 4 with only two new options becomes 1, and
  // listeners are told.
  Set(value_, true);
  RefreshCaption();
}

void Dropdown::AddOptions(const std::vector<std::string>& options) {
  options_.insert(options_.end(), options.begin(), options.end());
  RefreshCaption();
}

void Dropdown::ClearOptions() {
  options_.clear();
  value_ = 0;
  RefreshCaption();
}

void Dropdown::Value(int value) { Set(value, true); }
void Dropdown::SetValueWithoutNotify(int value) { Set(value, false); }

void Dropdown::Set(int value, bool notify) {
  const int clamped =
      options_.empty() ? 0 : std::clamp(value, 0, static_cast<int>(options_.size()) - 1);
  // An unchanged index still refreshes the caption, since the text at that index may be different,
  // but notifies no one.
  if (clamped == value_) {
    RefreshCaption();
    return;
  }
  value_ = clamped;
  RefreshCaption();
  if (notify) on_value_changed_.Invoke(value_);
}

void Dropdown::RefreshCaption() {
  if (Text* caption = caption_text.Get()) {
    // With no options, index 0 is out of range, which gives an empty caption.
    caption->Content(value_ < static_cast<int>(options_.size()) ? options_[value_] : std::string());
  }
}

void Dropdown::OnStart() {
  Selectable::OnStart();
  RefreshCaption();
}

void Dropdown::OnDisabled() {
  Selectable::OnDisabled();
  // The open list hangs under the root canvas, so disabling this object would not hide it, and its
  // listeners hold a pointer to this dropdown.
  Hide();
}

void Dropdown::OnPointerClick(PointerEventData& event) {
  if (event.button != PointerButton::Left || !Is_interactable()) return;
  if (Is_expanded()) {
    Hide();
  } else {
    Show();
  }
}

void Dropdown::Show() {
  if (Is_expanded() || options_.empty()) return;
  Canvas* canvas = Object().GetComponentInParent<Canvas>();
  if (canvas == nullptr) return;
  Canvas& root = canvas->Root_canvas();
  engine::World& world = World();
  RectTransform& root_rect = root.Rect_transform();
  const Rect canvas_rect = root_rect.Rect();

  // The blocker covers the window behind the list; a click on it closes the list.
  SceneObject* blocker = world.CreateObject("Dropdown Blocker", &root.Object());
  RequireRectTransform(*blocker).StretchToParent();
  // Pointer hits are found through graphics, so the button needs this image even though it is
  // fully transparent.
  auto* shade = blocker->AddComponent<Image>();
  shade->Color(Vec4(0.0f));
  auto* close = blocker->AddComponent<Button>();
  close->Transition(Transition::None);
  close->On_click().AddListener([this] { Hide(); });
  blocker_ = blocker;

  // The list: the dropdown's width, under its bottom edge in canvas units.
  RectTransform& own = RequireRectTransform(Object());
  const auto corners = own.GetWorldCorners();
  // Root-local coordinates are in UI units, the same as item_height and the canvas rect.
  const Vec3 bottom_left = root.Transform().InverseTransformPoint(corners[0]);
  const Vec3 top_left = root.Transform().InverseTransformPoint(corners[1]);
  const Vec3 top_right = root.Transform().InverseTransformPoint(corners[2]);
  const float width = top_right.x - top_left.x;
  const float height = item_height * static_cast<float>(options_.size());
  // With a canvas from -300 to 300, a bottom edge at -250 and four items of 32, the list would
  // reach -378, so it opens upwards if the top edge plus 128 stays within 300. When neither side
  // has room it opens downwards.
  opens_upwards_ = bottom_left.y - height < canvas_rect.y &&
                   top_left.y + height <= canvas_rect.y + canvas_rect.height;

  SceneObject* list = world.CreateObject("Dropdown List", &root.Object());
  RectTransform& list_rect = RequireRectTransform(*list);
  list_rect.Anchor_min(Vec2(0.5f));
  list_rect.Anchor_max(Vec2(0.5f));
  list_rect.Pivot(opens_upwards_ ? Vec2(0.0f, 0.0f) : Vec2(0.0f, 1.0f));
  list_rect.Size_delta(Vec2(width, height));
  // The root's rect is centred on its origin, so with both anchors at its middle a root-local
  // corner serves directly as the anchored position.
  list_rect.Anchored_position(Vec2(opens_upwards_ ? top_left : bottom_left));
  list->AddComponent<Image>()->Color(list_color);
  list_ = list;

  for (size_t i = 0; i < options_.size(); ++i) {
    SceneObject* item = world.CreateObject("Item " + std::to_string(i), list);
    RectTransform& item_rect = RequireRectTransform(*item);
    item_rect.Anchor_min(Vec2(0.0f, 1.0f));
    item_rect.Anchor_max(Vec2(1.0f, 1.0f));
    item_rect.Pivot(Vec2(0.5f, 1.0f));
    item_rect.Size_delta(Vec2(0.0f, item_height));
    // Measured down from the list's top edge: with a height of 32, item 2 sits at -64.
    item_rect.Anchored_position(Vec2(0.0f, -item_height * static_cast<float>(i)));
    auto* background = item->AddComponent<Image>();
    background->Color(list_color);
    auto* button = item->AddComponent<Button>();
    const int index = static_cast<int>(i);
    // Each listener holds its own copy of the index, which Set clamps again on the click. Value
    // runs first, so change listeners are called while the list is still open.
    button->On_click().AddListener([this, index] {
      Value(index);
      Hide();
    });
    SceneObject* label = world.CreateObject("Item Label", item);
    RectTransform& label_rect = RequireRectTransform(*label);
    label_rect.StretchToParent();
    label_rect.Size_delta(Vec2(-16.0f, 0.0f));
    auto* text = label->AddComponent<Text>();
    text->Content(options_[i]);
    text->Font_size(font_size);
    text->Color(item_text_color);
    text->Alignment(TextAnchor::Middle_left);
    text->Raycast_target(false);
  }
}

void Dropdown::Hide() {
  // Can run inside a click on the blocker or an item, both of which it removes.
  if (SceneObject* list = list_.Get()) {
    list->SetActive(false);
    World().Destroy(list);
  }
  if (SceneObject* blocker = blocker_.Get()) {
    blocker->SetActive(false);
    World().Destroy(blocker);
  }
  list_.Reset();
  blocker_.Reset();
}

}  // namespace velmora::engine::ui
