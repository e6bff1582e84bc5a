#include "engine/ui/event_system.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/ui/button.h"
#include "engine/ui/canvas_group.h"
#include "tests/engine/ui/ui_test_scene.h"

namespace velmora::engine::ui {
namespace {

using testing::UiScene;

// Records every pointer event it receives, by name.
class Recorder : public Component,
                 public PointerEnterHandler,
                 public PointerExitHandler,
                 public PointerDownHandler,
                 public PointerUpHandler,
                 public PointerClickHandler,
                 public BeginDragHandler,
                 public DragHandler,
                 public EndDragHandler,
                 public ScrollHandler {
 public:
  std::vector<std::string> events;
  Vec2 last_scroll{0.0f};
  void OnPointerEnter(PointerEventData&) override { events.push_back("enter"); }
  void OnPointerExit(PointerEventData&) override { events.push_back("exit"); }
  void OnPointerDown(PointerEventData&) override { events.push_back("down"); }
  void OnPointerUp(PointerEventData&) override { events.push_back("up"); }
  void OnPointerClick(PointerEventData&) override { events.push_back("click"); }
  void OnBeginDrag(PointerEventData&) override { events.push_back("begin drag"); }
  void OnDrag(PointerEventData&) override {
    if (events.empty() || events.back() != "drag") events.push_back("drag");
  }
  void OnEndDrag(PointerEventData&) override { events.push_back("end drag"); }
  void OnScroll(PointerEventData& e) override {
    events.push_back("scroll");
    last_scroll = e.scroll_delta;
  }
  int Count(const std::string& name) const {
    return static_cast<int>(std::count(events.begin(), events.end(), name));
  }
};

TEST(EventSystemHitTest, HigherSortingOrderFirstThenLastDrawnWithinACanvas) {
  UiScene scene;
  Canvas* front =
      scene.MakeCanvas("Front", 5);  // created after, but it is the sorting order that counts
  Canvas* back = scene.MakeCanvas("Back", -1);
  Image* in_front = scene.ImageElement("front image", &front->Object(), Vec2(-100.0f, 0.0f),
                                       Vec2(200.0f, 100.0f));
  Image* in_back =
      scene.ImageElement("back image", &back->Object(), Vec2(0.0f, 0.0f), Vec2(400.0f, 100.0f));
  // Two siblings in the default canvas: the later one is drawn on top.
  Image* first = scene.ImageElement("first", nullptr, Vec2(0.0f, 200.0f), Vec2(100.0f, 100.0f));
  Image* second = scene.ImageElement("second", nullptr, Vec2(20.0f, 200.0f), Vec2(100.0f, 100.0f));
  Image* label = scene.ImageElement("label", &second->Object(), Vec2(0.0f), Vec2(20.0f, 20.0f));
  label->Raycast_target(false);

  auto hit_at = [&](Vec2 window) {  // top-left window pixels -> y-up canvas pixels
    return scene.ui->Raycast(Vec2(window.x, 600.0f - window.y)).graphic;
  };
  EXPECT_EQ(hit_at({250.0f, 300.0f}), in_front);  // both canvases cover it
  EXPECT_EQ(hit_at({450.0f, 300.0f}), in_back);   // only the back canvas
  EXPECT_EQ(hit_at({360.0f, 100.0f}), first);     // only the first sibling
  EXPECT_EQ(hit_at({400.0f, 100.0f}), second);    // overlap: the later sibling, through the label
  EXPECT_EQ(hit_at({700.0f, 500.0f}), nullptr);

  // Raising the back canvas above the front one changes the winner.
  back->Sorting_order(10);
  EXPECT_EQ(hit_at({250.0f, 300.0f}), in_back);
  // A canvas group that does not block raycasts lets pointers through.
  back->Object().AddComponent<CanvasGroup>()->Blocks_raycasts(false);
  EXPECT_EQ(hit_at({250.0f, 300.0f}), in_front);
  // Inactive objects are not hit.
  front->Object().SetActive(false);
  EXPECT_EQ(hit_at({250.0f, 300.0f}), nullptr);
}

TEST(EventSystem, ClickDeliveredWithoutDragAndSuppressedAfterDrag) {
  UiScene scene;
  Image* panel = scene.ImageElement("panel", nullptr, Vec2(0.0f), Vec2(300.0f, 200.0f));
  auto* recorder = panel->Object().AddComponent<Recorder>();
  // A child graphic: events bubble up to the recorder on its parent.
  scene.ImageElement("child", &panel->Object(), Vec2(0.0f), Vec2(50.0f, 50.0f));
  const Vec2 centre(400.0f, 300.0f);

  scene.Click(centre);
  EXPECT_EQ(recorder->events, (std::vector<std::string>{"enter", "down", "up", "click"}));

  // A wobble inside the drag threshold is still a click.
  recorder->events.clear();
  scene.MouseDrag(centre, centre + Vec2(6.0f, 0.0f), 3);
  EXPECT_EQ(recorder->Count("click"), 1);
  EXPECT_EQ(recorder->Count("begin drag"), 0);

  // Beyond it, the press becomes a drag and the click is dropped.
  recorder->events.clear();
  scene.MouseDrag(centre, centre + Vec2(60.0f, 20.0f), 4);
  EXPECT_EQ(recorder->events,
            (std::vector<std::string>{"down", "begin drag", "drag", "up", "end drag"}));

  // The threshold scales with the pixel density.
  recorder->events.clear();
  scene.world.Input().pixel_density = 3.0f;
  scene.MouseDrag(centre, centre + Vec2(20.0f, 0.0f), 2);
  EXPECT_EQ(recorder->Count("click"), 1);
  scene.world.Input().pixel_density = 1.0f;

  // Released off the object: up goes to the pressed object, no click.
  recorder->events.clear();
  scene.events->Drag_threshold(1000.0f);
  scene.MouseDrag(centre, Vec2(780.0f, 20.0f), 2);
  EXPECT_EQ(recorder->Count("up"), 1);
  EXPECT_EQ(recorder->Count("click"), 0);
  EXPECT_EQ(recorder->Count("exit"), 1);
}

TEST(EventSystem, HoverWheelAndPointerOverUi) {
  UiScene scene;
  Image* panel = scene.ImageElement("panel", nullptr, Vec2(0.0f), Vec2(300.0f, 200.0f));
  auto* recorder = panel->Object().AddComponent<Recorder>();
  scene.MouseTo({10.0f, 10.0f});
  scene.Frame();
  EXPECT_FALSE(scene.events->Is_pointer_over_any_ui());
  scene.MouseTo({400.0f, 300.0f});
  scene.world.Input().wheel = Vec2(0.0f, 2.0f);
  scene.Frame();
  EXPECT_TRUE(scene.events->Is_pointer_over_any_ui());
  EXPECT_EQ(recorder->events, (std::vector<std::string>{"enter", "scroll"}));
  EXPECT_EQ(recorder->last_scroll, Vec2(0.0f, 2.0f));
  scene.MouseTo({10.0f, 10.0f});
  scene.Frame();
  EXPECT_EQ(recorder->events.back(), "exit");

  // Touches hover only while down, and count as over the UI.
  scene.world.Input().mouse_present = false;
  scene.world.Input().touches.push_back({7, Vec2(400.0f, 300.0f), Vec2(0.0f), TouchPhase::Began});
  scene.Frame();
  EXPECT_TRUE(scene.events->IsPointerOverUi(7));
  scene.world.Input().touches = {{7, Vec2(400.0f, 300.0f), Vec2(0.0f), TouchPhase::Ended}};
  scene.Frame();
  EXPECT_EQ(recorder->events, (std::vector<std::string>{"enter", "scroll", "exit", "enter", "down",
                                                        "up", "click", "exit"}));
}

TEST(Button, ClickRunsListenersAndTintFadesOverUnscaledTime) {
  UiScene scene;
  Image* image = scene.ImageElement("button", nullptr, Vec2(0.0f), Vec2(200.0f, 60.0f));
  auto* button = image->Object().AddComponent<Button>();
  button->colors.highlighted_color = Vec4(1.0f, 0.0f, 0.0f, 1.0f);
  button->colors.fade_duration = 0.1f;
  int clicks = 0;
  button->On_click().AddListener([&] { ++clicks; });
  scene.world.Time().Time_scale(0.0f);  // a paused game: the UI still fades
  scene.Frame();
  EXPECT_EQ(image->Tint(), Vec4(1.0f));

  scene.MouseTo({400.0f, 300.0f});
  scene.Frame();
  const Vec4 midway = image->Tint();
  EXPECT_LT(midway.g, 1.0f);
  EXPECT_GT(midway.g, 0.0f);
  scene.Frames(6);
  EXPECT_NEAR(image->Tint().g, 0.0f, 1e-5f);

  scene.Click({400.0f, 300.0f});
  EXPECT_EQ(clicks, 1);
  button->Interactable(false);
  scene.Click({400.0f, 300.0f});
  EXPECT_EQ(clicks, 1);
  scene.Frames(7);
  EXPECT_EQ(button->Current_state(), SelectionState::Disabled);
  EXPECT_NEAR(image->Tint().a, button->colors.disabled_color.a, 1e-5f);
  // A non-interactable canvas group disables the controls below it too.
  button->Interactable(true);
  auto* group = scene.canvas->Object().AddComponent<CanvasGroup>();
  group->Interactable(false);
  scene.Click({400.0f, 300.0f});
  EXPECT_EQ(clicks, 1);
  EXPECT_EQ(button->Current_state(), SelectionState::Disabled);
  group->Interactable(true);
  scene.Click({400.0f, 300.0f});
  EXPECT_EQ(clicks, 2);
}

}  // namespace
}  // namespace velmora::engine::ui
