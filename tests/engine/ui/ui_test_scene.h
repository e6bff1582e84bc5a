#pragma once

// A World with a UI system, an event system and one 800×600 canvas at scale 1,
// driven by scripted mouse input at a fixed 60 frames a second. Mouse
// positions are window pixels with the origin at the top-left, as the host
// gives them.

#include <string>

#include "engine/core/world.h"
#include "engine/ui/canvas.h"
#include "engine/ui/event_system.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/ui_system.h"

namespace velmora::engine::ui::testing {

inline constexpr float kFrameTime = 1.0f / 60.0f;

class UiScene {
 public:
  explicit UiScene(IVec2 window = {800, 600}) {
    SceneObject* systems = world.CreateObject("UI");
    ui = systems->AddComponent<UiSystem>();
    events = systems->AddComponent<EventSystem>();
    world.Input().window_size = window;
    world.Input().mouse_present = true;
    canvas = MakeCanvas("Canvas", 0);
  }

  Canvas* MakeCanvas(std::string name, int sorting_order) {
    SceneObject* object = world.CreateObject(std::move(name));
    auto* c = object->AddComponent<Canvas>();
    c->Sorting_order(sorting_order);
    return c;
  }

  // A centre-anchored element of `size` whose centre is `offset` from the
  // parent's centre (y up).
  SceneObject* Element(std::string name, SceneObject* parent, Vec2 offset, Vec2 size) {
    SceneObject* object =
        world.CreateObject(std::move(name), parent != nullptr ? parent : &canvas->Object());
    RectTransform& rect = RequireRectTransform(*object);
    rect.Size_delta(size);
    rect.Anchored_position(offset);
    return object;
  }
  Image* ImageElement(std::string name, SceneObject* parent, Vec2 offset, Vec2 size) {
    return Element(std::move(name), parent, offset, size)->AddComponent<Image>();
  }

  void Frame() {
    world.Frame(kFrameTime);
    world.Input().BeginFrame();
  }
  void Frames(int n) {
    for (int i = 0; i < n; ++i) Frame();
  }
  void MouseTo(Vec2 window_pixels) { world.Input().mouse_position = window_pixels; }
  void MouseDown() { world.Input().SetMouseButton(MouseButton::Left, true); }
  void MouseUp() { world.Input().SetMouseButton(MouseButton::Left, false); }
  // Press at `from`, move in `steps` frames to `to`, release there.
  void MouseDrag(Vec2 from, Vec2 to, int steps) {
    MouseTo(from);
    MouseDown();
    Frame();
    for (int i = 1; i <= steps; ++i) {
      MouseTo(from + (to - from) * (static_cast<float>(i) / static_cast<float>(steps)));
      Frame();
    }
    MouseUp();
    Frame();
  }
  void Click(Vec2 at) { MouseDrag(at, at, 0); }

  World world;
  UiSystem* ui = nullptr;
  EventSystem* events = nullptr;
  Canvas* canvas = nullptr;
};

}  // namespace velmora::engine::ui::testing
