#pragma once

// EventSystem: turns the World's Input into pointer events on UI components,
// once a frame in its update. One per World (it registers as the instance).
//
// Pointers are the mouse (when present) and every touch. Each frame a pointer
// is hit-tested through the canvases (UiSystem::Raycast); events go to the hit
// object or its nearest ancestor with a handler for them:
//  - enter/exit as the hovered chain of objects changes (touches hover while down);
//  - down on press, up on release to the object that got the down;
//  - click on release when the release hits the object that took the press's
//    click, unless the pointer moved beyond the drag threshold since the press;
//  - begin drag once the pointer moved beyond the threshold, then drag every
//    frame it moves, end drag on release — to the nearest drag handler of the
//    pressed object;
//  - scroll (wheel) to the nearest scroll handler under the mouse.
// Selection: a press selects the nearest SelectHandler of the pressed object
// (or clears the selection when it has none).

#include <cstdint>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/weak_ref.h"
#include "engine/ui/event_handlers.h"

namespace velmora::engine::ui {

class EventSystem : public Component {
 public:
  using InstanceType = EventSystem;

  // Pixels (at pixel density 1) a press must travel to become a drag; scaled
  // by the Input's pixel density.
  float Drag_threshold() const { return drag_threshold_; }
  void Drag_threshold(float pixels) { drag_threshold_ = pixels < 0.0f ? 0.0f : pixels; }

  // Whether any pointer is over a raycast-target UI graphic this frame (the
  // check 3D input uses to leave UI touches alone).
  bool Is_pointer_over_any_ui() const { return over_ui_; }
  bool IsPointerOverUi(std::int64_t pointer_id) const;

  SceneObject* Selected() const { return selected_.Get(); }
  void SetSelected(SceneObject* object);

  // Reads the Input and delivers this frame's events (OnUpdate calls it).
  void Process();
  void OnUpdate() override { Process(); }

 private:
  struct Pointer {
    PointerEventData data;
    bool present = false;
    bool down = false;
    bool over_ui = false;
    std::vector<WeakRef<SceneObject>> hovered;  // enter chain, hit object first
    WeakRef<SceneObject> press_handler;         // got the down
    WeakRef<SceneObject> click_handler;         // will get the click
    WeakRef<SceneObject> drag_handler;          // gets the drags
    bool drag_started = false;
  };
  Pointer& PointerFor(std::int64_t id);
  void Update(Pointer& pointer, Vec2 position, bool pressed, bool released, bool held, Vec2 wheel,
              bool hover_without_press);
  void UpdateHover(Pointer& pointer, SceneObject* hit);

  float drag_threshold_ = 10.0f;
  bool over_ui_ = false;
  std::vector<Pointer> pointers_;
  WeakRef<SceneObject> selected_;
};

}  // namespace velmora::engine::ui
