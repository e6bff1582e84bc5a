/*
 * Turns a frame's mouse and touch input into UI events. Process finds or adds an entry for each
 * pointer and passes it to Update, which raycasts, then handles hover, press, drag, release and
 * wheel. Handler objects are chosen at press and kept as weak references until release, so drag
 * and up events reach them even when the pointer has moved elsewhere. Send delivers an event to
 * the active handlers on one object.
 */
#include "engine/ui/event_system.h"

#include <algorithm>

#include "engine/core/input.h"
#include "engine/core/scene_object.h"
#include "engine/core/transform.h"
#include "engine/core/world.h"
#include "engine/ui/graphic.h"
#include "engine/ui/ui_system.h"

namespace velmora::engine::ui {

namespace {

constexpr std::int64_t kMousePointer = -1;

template <class Handler>
bool HasHandler(SceneObject& object) {
  for (std::size_t i = 0; i < object.Component_count(); ++i) {
    Component& c = object.ComponentAt(i);
    // Handler interfaces do not derive from Component, so a match needs a run-time cross-cast.
    if (c.Is_active_and_enabled() && dynamic_cast<Handler*>(&c) != nullptr) return true;
  }
  return false;
}

template <class Handler>
SceneObject* FindHandlerObject(SceneObject* object) {
  // Starts at the object itself, so the nearest match wins, and a null start finds nothing.
  for (engine::Transform* t = object != nullptr ? &object->Transform() : nullptr; t != nullptr;
       t = t->Parent()) {
    if (HasHandler<Handler>(t->Object())) return &t->Object();
  }
  return nullptr;
}

// Calls `call` on every active, enabled Handler of `object`. The handlers are
// collected first: a handler may add or destroy components.
template <class Handler, class Call>
void Send(SceneObject* object, Call call) {
  if (object == nullptr) return;
  std::vector<WeakRef<Component>> targets;
  for (std::size_t i = 0; i < object->Component_count(); ++i) {
    Component& c = object->ComponentAt(i);
    if (c.Is_active_and_enabled() && dynamic_cast<Handler*>(&c) != nullptr)
      targets.emplace_back(&c);
  }
  for (const WeakRef<Component>& target : targets) {
    // An earlier handler may have destroyed or disabled this component, so both are checked again
    // right before the call.
    if (Component* c = target.Get(); c != nullptr && c->Is_active_and_enabled())
      call(*dynamic_cast<Handler*>(c));
  }
}

}  // namespace

bool EventSystem::IsPointerOverUi(std::int64_t pointer_id) const {
  for (const Pointer& p : pointers_) {
    if (p.data.pointer_id == pointer_id) return p.over_ui;
  }
  return false;
}

void EventSystem::SetSelected(SceneObject* object) {
  SceneObject* previous = selected_.Get();
  if (previous == object) return;
  // Stored before the callbacks, so a handler that asks for the selection already sees the new
  // one.
  selected_ = object;
  Send<SelectHandler>(previous, [](SelectHandler& h) { h.OnDeselect(); });
  Send<SelectHandler>(object, [](SelectHandler& h) { h.OnSelect(); });
}

EventSystem::Pointer& EventSystem::PointerFor(std::int64_t id) {
  for (Pointer& p : pointers_) {
    if (p.data.pointer_id == id) return p;
  }
  Pointer& p = pointers_.emplace_back();
  p.data.pointer_id = id;
  return p;
}

void EventSystem::Process() {
  const engine::Input& input = World().Input();
  const float height = static_cast<float>(input.window_size.y);
  // In a window 600 pixels high, an input y of 100 becomes 500.
  auto to_ui = [height](Vec2 p) { return Vec2(p.x, height - p.y); };
  over_ui_ = false;
  for (Pointer& p : pointers_) p.present = false;

  if (input.mouse_present) {
    Pointer& mouse = PointerFor(kMousePointer);
    // A new entry starts at position (0, 0), so without this its first delta would be a jump from
    // the corner. The test also holds while the mouse hovers nothing and is not down, which makes
    // the delta zero then too.
    const bool first = !mouse.present && mouse.hovered.empty() && !mouse.down;
    mouse.present = true;
    const Vec2 position = to_ui(input.mouse_position);
    if (first) mouse.data.position = position;
    Update(mouse, position, input.Pressed(MouseButton::Left), input.Released(MouseButton::Left),
           input.Held(MouseButton::Left), input.wheel, true);
  }
  for (const Touch& touch : input.touches) {
    Pointer& pointer = PointerFor(touch.id);
    const Vec2 position = to_ui(touch.position);
    // A touch that has just begun likewise reports no movement.
    if (touch.phase == TouchPhase::Began) pointer.data.position = position;
    pointer.present = true;
    const bool ended = touch.phase == TouchPhase::Ended || touch.phase == TouchPhase::Cancelled;
    Update(pointer, position, touch.phase == TouchPhase::Began, ended, !ended, Vec2(0.0f), false);
  }
  // Pointers that went away (a touch lifted last frame, the mouse unplugged).
  for (Pointer& p : pointers_) {
    if (!p.present) UpdateHover(p, nullptr);
  }
  // A lifted touch is still present in the frame it ends, so its entry goes on the next Process.
  std::erase_if(pointers_, [](const Pointer& p) { return !p.present && !p.down; });
}

void EventSystem::UpdateHover(Pointer& pointer, SceneObject* hit) {
  std::vector<WeakRef<SceneObject>> chain;
  for (engine::Transform* t = hit != nullptr ? &hit->Transform() : nullptr; t != nullptr;
       t = t->Parent()) {
    chain.emplace_back(&t->Object());
  }
  auto contains = [](const std::vector<WeakRef<SceneObject>>& list, SceneObject* object) {
    return std::any_of(list.begin(), list.end(),
                       [&](const WeakRef<SceneObject>& r) { return r.Get() == object; });
  };
  // The hovered list runs from the hit object up to the root, so exits go child first; the loop
  // after this one walks the new chain backwards, so enters go parent first. Objects in both lists
  // get neither event, so moving between two children of a panel does not leave the panel.
  for (const auto& old : pointer.hovered) {
    SceneObject* object = old.Get();
    if (object != nullptr && !contains(chain, object)) {
      Send<PointerExitHandler>(object,
                               [&](PointerExitHandler& h) { h.OnPointerExit(pointer.data); });
    }
  }
  for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
    SceneObject* object = it->Get();
    if (object != nullptr && !contains(pointer.hovered, object)) {
      Send<PointerEnterHandler>(object,
                                [&](PointerEnterHandler& h) { h.OnPointerEnter(pointer.data); });
    }
  }
  pointer.hovered = std::move(chain);
}

void EventSystem::Update(Pointer& pointer, Vec2 position, bool pressed, bool released, bool held,
                         Vec2 wheel, bool hover_without_press) {
  PointerEventData& data = pointer.data;
  data.delta = position - data.position;
  data.position = position;
  data.scroll_delta = Vec2(0.0f);

  SceneObject* hit = nullptr;
  if (auto* system = World().Instances().Get<UiSystem>()) {
    if (const UiRaycastHit result = system->Raycast(position)) hit = &result.graphic->Object();
  }
  pointer.over_ui = hit != nullptr;
  over_ui_ = over_ui_ || pointer.over_ui;
  // A lifted finger leaves its object after the up and click, not before.
  SceneObject* hover = hover_without_press || held || pressed ? hit : nullptr;
  // On a release frame the hover change waits until after the up and click below. For a lifted
  // touch the hover target is null, so the objects it was over then get their exit.
  if (!released) UpdateHover(pointer, hover);

  if (pressed) {
    data.press_position = position;
    data.dragging = false;
    data.eligible_for_click = true;
    pointer.drag_started = false;
    SceneObject* down = FindHandlerObject<PointerDownHandler>(hit);
    SceneObject* click = FindHandlerObject<PointerClickHandler>(hit);
    // Without a down handler the click object counts as pressed, so it can still receive the up
    // event and appear as press_object.
    pointer.press_handler = down != nullptr ? down : click;
    pointer.click_handler = click;
    pointer.drag_handler = FindHandlerObject<DragHandler>(hit);
    data.press_object = pointer.press_handler.Get();
    pointer.down = true;
    // Pressing where no select handler is found clears the selection.
    SetSelected(FindHandlerObject<SelectHandler>(hit));
    Send<PointerDownHandler>(down, [&](PointerDownHandler& h) { h.OnPointerDown(data); });
  }

  if (pointer.down) {
    // A threshold of 10 at density 2 needs 20 pixels of travel. The lower bound keeps a zero
    // density from reducing the threshold to zero, where a press without movement would count as a
    // drag.
    const float threshold = drag_threshold_ * std::max(0.01f, World().Input().pixel_density);
    if (!data.dragging && glm::length(position - data.press_position) >= threshold) {
      data.dragging = true;
      // Passing the threshold cancels the click even where nothing handles drags, and the flag
      // stays off until the next press, so moving back does not restore it.
      data.eligible_for_click = false;
      if (SceneObject* drag = pointer.drag_handler.Get()) {
        pointer.drag_started = true;
        Send<BeginDragHandler>(drag, [&](BeginDragHandler& h) { h.OnBeginDrag(data); });
      }
    }
    // Also runs in the frame of the begin event, so the handler gets that frame's movement too.
    if (pointer.drag_started && data.delta != Vec2(0.0f)) {
      Send<DragHandler>(pointer.drag_handler.Get(), [&](DragHandler& h) { h.OnDrag(data); });
    }
  }

  if (released && pointer.down) {
    Send<PointerUpHandler>(pointer.press_handler.Get(),
                           [&](PointerUpHandler& h) { h.OnPointerUp(data); });
    SceneObject* click = pointer.click_handler.Get();
    // The release must resolve to the same click object as the press: within the drag threshold,
    // sliding from a button's label to its background still clicks, while sliding off the button
    // does not.
    if (data.eligible_for_click && click != nullptr &&
        FindHandlerObject<PointerClickHandler>(hit) == click) {
      Send<PointerClickHandler>(click, [&](PointerClickHandler& h) { h.OnPointerClick(data); });
    }
    if (pointer.drag_started) {
      Send<EndDragHandler>(pointer.drag_handler.Get(),
                           [&](EndDragHandler& h) { h.OnEndDrag(data); });
    }
    // Cleared only now, because the events above still read this state.
    pointer.down = false;
    pointer.drag_started = false;
    data.dragging = false;
    pointer.press_handler.Reset();
    pointer.click_handler.Reset();
    pointer.drag_handler.Reset();
    data.press_object.Reset();
  }

  if (released) UpdateHover(pointer, hover);

  // Scrolling follows the object under the pointer, not the pressed one.
  if (wheel != Vec2(0.0f)) {
    data.scroll_delta = wheel;
    Send<ScrollHandler>(FindHandlerObject<ScrollHandler>(hit),
                        [&](ScrollHandler& h) { h.OnScroll(data); });
  }
}

}  // namespace velmora::engine::ui
