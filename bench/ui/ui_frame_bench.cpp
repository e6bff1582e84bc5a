// One engine frame with no renderer: 500 scene objects with a component that
// updates every frame, and a canvas of about 100 UI elements (48 buttons with
// labels, an image, a slider with fill and handle), the event system hit-testing
// a mouse that moves every frame, and the UI draw list built. Target: under
// 0.25 ms a frame.

#include <benchmark/benchmark.h>

#include <cmath>
#include <string>

#include "engine/core/world.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/event_system.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/slider.h"
#include "engine/ui/text.h"
#include "engine/ui/ui_system.h"

namespace {

using namespace velmora::engine;
using namespace velmora::engine::ui;

// The load each scene object carries: every update adds to its own angle and writes a new local
// rotation, so 500 of them change 500 transforms a frame. With the 1/60 s step used here the angle
// grows by 90 / 60 = 1.5 a frame.
class Spinner : public Component {
 public:
  void OnUpdate() override {
    angle_ += 90.0f * World().Time().Delta_time();
    Transform().Local_rotation(AngleAxis(angle_, axis::kUp));
  }

 private:
  float angle_ = 0.0f;
};

RectTransform& Place(SceneObject& object, Vec2 position, Vec2 size) {
  RectTransform& rect = RequireRectTransform(object);
  rect.Size_delta(size);
  rect.Anchored_position(position);
  return rect;
}

// The world is built and warmed up once per call, before the loop. Only the start of input, the
// mouse move and World::Frame are timed.
void BM_EngineFrameWithUi(benchmark::State& state) {
  World world;
  world.Input().window_size = IVec2(1280, 720);
  world.Input().mouse_present = true;
  SceneObject* systems = world.CreateObject("Systems");
  systems->AddComponent<UiSystem>();
  systems->AddComponent<EventSystem>();
  for (int i = 0; i < 500; ++i)
    world.CreateObject("Object " + std::to_string(i))->AddComponent<Spinner>();

  SceneObject* canvas = world.CreateObject("Canvas");
  canvas->AddComponent<Canvas>();
  for (int i = 0; i < 48; ++i) {
    SceneObject* button = world.CreateObject("Button", canvas);
    // Six columns by eight rows, filled row by row: button 0 sits at (-480, 300) and button 47, in
    // column 5 and row 7, at (320, -120). A 150x50 button on a 160x60 pitch leaves a gap of 10
    // both ways, so no two buttons overlap.
    Place(*button,
          Vec2(-480.0f + 160.0f * static_cast<float>(i % 6),
               300.0f - 60.0f * static_cast<float>(i / 6)),
          Vec2(150.0f, 50.0f));
    button->AddComponent<Image>()->Color(Vec4(0.2f, 0.3f, 0.7f, 1.0f));
    button->AddComponent<Button>();
    SceneObject* label = world.CreateObject("Label", button);
    RequireRectTransform(*label).StretchToParent();
    auto* text = label->AddComponent<Text>();
    text->Content("Button " + std::to_string(i));
    text->Font_size(18.0f);
    text->Alignment(TextAnchor::Middle_center);
    // The label is stretched over its whole button, so it is taken out of the hit test and the
    // pointer finds the button's own image.
    text->Raycast_target(false);
  }
  SceneObject* picture = world.CreateObject("Image", canvas);
  Place(*picture, Vec2(400.0f, -250.0f), Vec2(200.0f, 150.0f));
  picture->AddComponent<Image>();
  SceneObject* slider_object = world.CreateObject("Slider", canvas);
  Place(*slider_object, Vec2(0.0f, -300.0f), Vec2(400.0f, 30.0f));
  slider_object->AddComponent<Image>();
  auto* slider = slider_object->AddComponent<Slider>();
  SceneObject* fill = world.CreateObject("Fill", slider_object);
  RequireRectTransform(*fill).Size_delta(Vec2(0.0f));
  fill->AddComponent<Image>();
  SceneObject* handle = world.CreateObject("Handle", slider_object);
  RequireRectTransform(*handle).Size_delta(Vec2(20.0f, 0.0f));
  handle->AddComponent<Image>();
  // The slider works on rects given to it from outside, so both children must exist before they
  // are assigned here.
  slider->fill_rect = fill->GetComponent<RectTransform>();
  slider->handle_rect = handle->GetComponent<RectTransform>();

  world.Frame(1.0f / 60.0f);  // first frame: starts, font loading, shaping
  int frame = 0;
  for (auto _ : state) {
    world.Input().BeginFrame();
    // The mouse runs round an ellipse about the window's centre, x from 140 to 1140 and y from 60
    // to 660, so it stays inside 1280x720. At 0.05 radians a frame one round takes about 126
    // frames and passes over buttons as well as empty space.
    const float t = static_cast<float>(frame++) * 0.05f;
    world.Input().mouse_position =
        Vec2(640.0f + 500.0f * std::cos(t), 360.0f + 300.0f * std::sin(t));
    world.Frame(1.0f / 60.0f);
    benchmark::DoNotOptimize(world.Time().Frame_count());
  }
  // Read once after the loop: the size of the draw list as the last frame left it, not an average.
  state.counters["ui_vertices"] =
      static_cast<double>(world.Instances().Get<UiSystem>()->Draw_list().vertices.size());
}
BENCHMARK(BM_EngineFrameWithUi)->Unit(benchmark::kMicrosecond);

// The same 500 updating objects without any UI: what the UI adds is the difference.
void BM_EngineFrameWithoutUi(benchmark::State& state) {
  // Neither UiSystem nor EventSystem is added and the mouse stays still, so the difference from
  // the benchmark above holds the hit test as well as the canvas.
  World world;
  world.Input().window_size = IVec2(1280, 720);
  for (int i = 0; i < 500; ++i)
    world.CreateObject("Object " + std::to_string(i))->AddComponent<Spinner>();
  // The same untimed first frame as above, so that the two figures compare like with like.
  world.Frame(1.0f / 60.0f);
  for (auto _ : state) {
    world.Input().BeginFrame();
    world.Frame(1.0f / 60.0f);
    benchmark::DoNotOptimize(world.Time().Frame_count());
  }
}
BENCHMARK(BM_EngineFrameWithoutUi)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
