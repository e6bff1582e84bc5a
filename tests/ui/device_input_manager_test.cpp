// The gestures of a frame from touches and from the mouse and keyboard: tap
// timing and cancellation, the dominant-axis rotation drag, two-finger pan and
// pinch, the desktop mapping, and the back key against a focused text field.

#include "ui/device_input_manager.h"

#include <gtest/gtest.h>

#include <vector>

#include "engine/core/scene_object.h"
#include "engine/ui/button.h"
#include "engine/ui/input_field.h"
#include "tests/ui/ui_test_world.h"
#include "ui/ui_building.h"

namespace orvant::velmora::modules::generic {
namespace {

using engine::Key;
using engine::MouseButton;
using engine::TouchPhase;
using engine::Vec2;
using testing::UiTestWorld;

constexpr float kDt = 0.025f;  // seconds: two frames are 0.05 s, six are 0.15 s
constexpr float kHeight = 1080.0f;

// Input positions are top-left; the manager's are bottom-left.
Vec2 Out(Vec2 top_left) { return Vec2(top_left.x, kHeight - top_left.y); }

struct InputFixture {
  InputFixture() {
    manager = scene.world.CreateObject("Input")->AddComponent<DeviceInputManager>();
  }

  engine::Input& In() { return scene.world.Input(); }
  engine::Touch& Find(std::int64_t id) {
    for (engine::Touch& t : In().touches) {
      if (t.id == id) return t;
    }
    ADD_FAILURE() << "no touch " << id;
    return In().touches.front();
  }
  void Down(std::int64_t id, Vec2 p) {
    In().touches.push_back(engine::Touch{id, p, Vec2(0.0f), TouchPhase::Began});
  }
  void Move(std::int64_t id, Vec2 p) {
    engine::Touch& t = Find(id);
    t.delta = p - t.position;
    t.position = p;
    t.phase = TouchPhase::Moved;
  }
  void Up(std::int64_t id) { Find(id).phase = TouchPhase::Ended; }
  void Frame() { scene.Frame(kDt); }
  void Frames(int n) { scene.Frames(n, kDt); }

  void MouseAt(Vec2 p) {
    In().mouse_present = true;
    In().mouse_position = p;
  }
  void Button(MouseButton b, bool held, Vec2 p) {
    MouseAt(p);
    In().SetMouseButton(b, held);
  }

  // A button of 200×200 pixels in the bottom-left corner (canvas units are
  // pixels: the reference resolution is the test window's).
  void AddButtonInCorner() {
    engine::SceneObject* canvas = ui_building::MakeCanvasObject(scene.world, "Canvas", 0);
    engine::SceneObject* box =
        ui_building::Box(scene.world, "Button", canvas, Vec2(0.0f), Vec2(200.0f, 200.0f));
    ui_building::AddImage(box, engine::Vec4(1.0f), true);
    box->AddComponent<engine::ui::Button>();
    canvas->SetActive(true);
  }

  UiTestWorld scene;
  DeviceInputManager* manager = nullptr;
};

// --- touch ---

TEST(DeviceInputTouch, ShortStillPressIsATapAtItsReleasePosition) {
  struct Case {
    int still_frames;
    bool tap;
  };
  for (const Case c : {Case{2, true}, Case{6, false}}) {  // 0.05 s and 0.15 s
    InputFixture f;
    f.Down(1, Vec2(300.0f, 400.0f));
    f.Frame();
    EXPECT_TRUE(f.manager->Rotation_pointer_pressed_down());
    f.Frames(c.still_frames);
    f.Up(1);
    f.Frame();
    EXPECT_EQ(f.manager->Tap_screen(), c.tap) << c.still_frames;
    EXPECT_EQ(f.manager->Tap_screen_position(), c.tap ? Out(Vec2(300, 400)) : Vec2(0.0f));
    EXPECT_TRUE(f.manager->Rotation_pointer_pressed_up());
    EXPECT_FALSE(f.manager->Rotation_pointer_pressed_down());
    f.Frame();
    EXPECT_FALSE(f.manager->Tap_screen());  // one frame only
    EXPECT_FALSE(f.manager->Rotation_pointer_pressed_up());
  }
}

TEST(DeviceInputTouch, TapOverAButtonIsNotReported) {
  InputFixture f;
  f.AddButtonInCorner();
  f.Frame();
  f.Down(1, Vec2(100.0f, kHeight - 100.0f));
  f.Frame();
  f.Up(1);
  f.Frame();
  EXPECT_FALSE(f.manager->Tap_screen());
  EXPECT_EQ(f.manager->Tap_screen_position(), Vec2(0.0f));

  // The same touch away from the button is a tap.
  f.Frame();
  f.Down(2, Vec2(1200.0f, 500.0f));
  f.Frame();
  f.Up(2);
  f.Frame();
  EXPECT_TRUE(f.manager->Tap_screen());
}

TEST(DeviceInputTouch, OneFingerDragKeepsOnlyItsDominantAxis) {
  struct Case {
    Vec2 move;  // input pixels, y down
    Vec2 drag;  // output, y up
  };
  const Case cases[] = {
      {Vec2(10, 4), Vec2(5, 0)},   // the task's diagonal
      {Vec2(3, -8), Vec2(0, 4)},   // up on the screen is +y
      {Vec2(-6, 6), Vec2(0, -3)},  // a tie keeps y
      {Vec2(-12, 2), Vec2(-6, 0)},
  };
  for (const Case& c : cases) {
    InputFixture f;
    f.Down(1, Vec2(500, 500));
    f.Frame();
    EXPECT_EQ(f.manager->Rotation_drag(), Vec2(0.0f));
    f.Move(1, Vec2(500, 500) + c.move);
    f.Frame();
    EXPECT_EQ(f.manager->Rotation_drag(), c.drag) << c.move.x << "," << c.move.y;
    EXPECT_EQ(f.manager->Single_touch_current_position(), Out(Vec2(500, 500) + c.move));
    f.Frame();  // still: no drag
    EXPECT_EQ(f.manager->Rotation_drag(), Vec2(0.0f));
  }
}

struct TwoFingerCase {
  const char* name;
  Vec2 first_start, second_start;
  Vec2 first_move, second_move;  // input pixels, y down
  Vec2 movement_drag;
  float delta_zoom;
};

TEST(DeviceInputTouch, TwoFingersPanOrPinch) {
  const TwoFingerCase cases[] = {
      {"together right", Vec2(400, 500), Vec2(600, 500), Vec2(10, 0), Vec2(10, 0), Vec2(-1, 0),
       0.0f},
      {"together up", Vec2(400, 500), Vec2(600, 500), Vec2(0, -20), Vec2(0, -20), Vec2(0, -2),
       0.0f},
      {"apart 100 to 110", Vec2(450, 500), Vec2(550, 500), Vec2(-5, 0), Vec2(5, 0), Vec2(0.0f),
       -0.5f},
      {"together 100 to 90", Vec2(450, 500), Vec2(550, 500), Vec2(5, 0), Vec2(-5, 0), Vec2(0.0f),
       0.5f},
      // Apart vertically: the y distance dominates (40 → 60).
      {"apart vertically", Vec2(500, 480), Vec2(500, 520), Vec2(0, -10), Vec2(0, 10), Vec2(0.0f),
       -1.0f},
      // One finger still: below the parallel threshold, no pan.
      {"one finger still", Vec2(400, 500), Vec2(600, 500), Vec2(0, 0), Vec2(10, 0), Vec2(0.0f),
       0.0f},
  };
  for (const TwoFingerCase& c : cases) {
    InputFixture f;
    f.Down(1, c.first_start);
    f.Down(2, c.second_start);
    f.Frame();
    EXPECT_TRUE(f.manager->Movement_pointer_pressed_down()) << c.name;
    EXPECT_FALSE(f.manager->Rotation_pointer_pressed_down()) << c.name;
    if (c.first_move != Vec2(0.0f)) f.Move(1, c.first_start + c.first_move);
    f.Move(2, c.second_start + c.second_move);
    f.Frame();
    EXPECT_FLOAT_EQ(f.manager->Movement_drag().x, c.movement_drag.x) << c.name;
    EXPECT_FLOAT_EQ(f.manager->Movement_drag().y, c.movement_drag.y) << c.name;
    EXPECT_FLOAT_EQ(f.manager->Delta_zoom(), c.delta_zoom) << c.name;
    EXPECT_EQ(f.manager->Rotation_drag(), Vec2(0.0f)) << c.name;
  }
}

TEST(DeviceInputTouch, NoTapWhileTwoFingersAreDownAndNoJumpWhenOneLifts) {
  InputFixture f;
  f.Down(1, Vec2(400, 500));
  f.Frame();
  f.Down(2, Vec2(900, 500));
  f.Frame();
  f.Up(2);
  f.Frame();
  EXPECT_FALSE(f.manager->Tap_screen());
  EXPECT_TRUE(f.manager->Movement_pointer_pressed_up());
  // Finger 1 alone again: a quick release still is no tap (the pair cancelled it).
  f.Up(1);
  f.Frame();
  EXPECT_FALSE(f.manager->Tap_screen());

  // A pair whose first finger lifts: the other drags on from its own place,
  // not from where a single finger was before the pair.
  f.Frame();
  f.Down(3, Vec2(100, 100));
  f.Frame();
  f.Down(4, Vec2(1500, 800));
  f.Frame();
  f.Up(3);
  f.Frame();
  f.Move(4, Vec2(1510, 800));
  f.Frame();
  EXPECT_EQ(f.manager->Rotation_drag(), Vec2(5, 0));
  EXPECT_TRUE(f.manager->Rotation_pointer_pressed_down());

  // The finger that was alone before the pair moved with it, then the other lifts.
  f.Down(5, Vec2(1000, 300));
  f.Frame();
  f.Move(4, Vec2(1600, 800));
  f.Move(5, Vec2(1090, 300));
  f.Frame();
  f.Up(5);
  f.Frame();
  f.Move(4, Vec2(1610, 800));
  f.Frame();
  EXPECT_EQ(f.manager->Rotation_drag(), Vec2(5, 0));
}

// --- desktop ---

TEST(DeviceInputMouse, LeftDragRotatesAlongItsDominantAxis) {
  InputFixture f;
  f.Button(MouseButton::Left, true, Vec2(500, 500));
  f.Frame();
  EXPECT_TRUE(f.manager->Rotation_pointer_pressed_down());
  EXPECT_EQ(f.manager->Rotation_drag(), Vec2(0.0f));
  f.MouseAt(Vec2(510, 504));
  f.Frame();
  EXPECT_EQ(f.manager->Rotation_drag(), Vec2(5, 0));
  f.MouseAt(Vec2(512, 484));
  f.Frame();
  EXPECT_EQ(f.manager->Rotation_drag(), Vec2(0, 10));
  f.Button(MouseButton::Left, false, Vec2(512, 484));
  f.Frame();
  EXPECT_TRUE(f.manager->Rotation_pointer_pressed_up());
  EXPECT_FALSE(f.manager->Rotation_pointer_pressed_down());
  EXPECT_FALSE(f.manager->Tap_screen());  // moved far: a drag, not a click
}

TEST(DeviceInputMouse, RightOrMiddleDragPansLikeTwoFingers) {
  for (const MouseButton button : {MouseButton::Right, MouseButton::Middle}) {
    InputFixture f;
    f.Button(button, true, Vec2(500, 500));
    f.Frame();
    EXPECT_TRUE(f.manager->Movement_pointer_pressed_down());
    EXPECT_FALSE(f.manager->Rotation_pointer_pressed_down());
    f.MouseAt(Vec2(510, 500));
    f.Frame();
    EXPECT_EQ(f.manager->Movement_drag(), Vec2(-1, 0));
    EXPECT_EQ(f.manager->Rotation_drag(), Vec2(0.0f));
    f.Button(button, false, Vec2(510, 500));
    f.Frame();
    EXPECT_TRUE(f.manager->Movement_pointer_pressed_up());
    EXPECT_FALSE(f.manager->Movement_pointer_pressed_down());
    EXPECT_FALSE(f.manager->Tap_screen());
  }
}

TEST(DeviceInputMouse, WheelAndPlusMinusZoomLikeFingers) {
  struct Case {
    const char* name;
    Vec2 wheel;
    Key key;
    float delta_zoom;  // negative zooms in
  };
  const Case cases[] = {
      {"wheel away", Vec2(0, 1), Key::Unknown, -2.0f},
      {"wheel towards, 1.5 steps", Vec2(0, -1.5f), Key::Unknown, 3.0f},
      {"equals", Vec2(0.0f), Key::Equals, -2.0f},
      {"keypad plus", Vec2(0.0f), Key::Keypad_plus, -2.0f},
      {"minus", Vec2(0.0f), Key::Minus, 2.0f},
      {"keypad minus", Vec2(0.0f), Key::Keypad_minus, 2.0f},
  };
  for (const Case& c : cases) {
    InputFixture f;
    f.MouseAt(Vec2(500, 500));
    f.Frame();
    f.In().wheel = c.wheel;
    if (c.key != Key::Unknown) f.In().SetKey(c.key, true);
    f.Frame();
    EXPECT_FLOAT_EQ(f.manager->Delta_zoom(), c.delta_zoom) << c.name;
    f.Frame();
    EXPECT_FLOAT_EQ(f.manager->Delta_zoom(), 0.0f) << c.name;
  }
}

TEST(DeviceInputMouse, OnlyAShortStillClickOffTheInterfaceIsATap) {
  struct Case {
    const char* name;
    int held_frames;  // frames between press and release, kDt each
    Vec2 travel;
    bool on_button;
    bool tap;
  };
  const Case cases[] = {
      {"click", 4, Vec2(0.0f), false, true},          // 0.1 s
      {"slight jitter", 4, Vec2(3, 3), false, true},  // 4.2 px
      {"long press", 16, Vec2(0.0f), false, false},   // 0.4 s
      {"moved press", 4, Vec2(8, 0), false, false},  {"on a button", 4, Vec2(0.0f), true, false},
  };
  for (const Case& c : cases) {
    InputFixture f;
    f.AddButtonInCorner();
    const Vec2 start = c.on_button ? Vec2(100, kHeight - 100) : Vec2(700, 300);
    f.Button(MouseButton::Left, true, start);
    f.Frame();
    f.MouseAt(start + c.travel);
    f.Frames(c.held_frames);
    f.MouseAt(start);  // back where it began: the travel still counts
    f.Button(MouseButton::Left, false, start);
    f.Frame();
    EXPECT_EQ(f.manager->Tap_screen(), c.tap) << c.name;
    EXPECT_EQ(f.manager->Tap_screen_position(), c.tap ? Out(start) : Vec2(0.0f)) << c.name;
    // A press that starts on the interface is the interface's, not the camera's.
    EXPECT_EQ(f.manager->Rotation_pointer_pressed_up(), !c.on_button) << c.name;
  }
}

TEST(DeviceInputMouse, DragsAndTheWheelOverTheInterfaceLeaveTheCameraAlone) {
  const Vec2 on_button(100, kHeight - 100);
  for (const MouseButton button : {MouseButton::Left, MouseButton::Right}) {
    InputFixture f;
    f.AddButtonInCorner();
    f.Button(button, true, on_button);
    f.Frame();
    f.MouseAt(on_button + Vec2(300, 40));  // off the button while held
    f.Frame();
    EXPECT_FALSE(f.manager->Rotation_pointer_pressed_down());
    EXPECT_FALSE(f.manager->Movement_pointer_pressed_down());
    EXPECT_EQ(f.manager->Rotation_drag(), Vec2(0.0f));
    EXPECT_EQ(f.manager->Movement_drag(), Vec2(0.0f));
    f.Button(button, false, on_button + Vec2(300, 40));
    f.Frame();
  }
  InputFixture f;
  f.AddButtonInCorner();
  f.MouseAt(on_button);
  f.Frame();
  f.In().wheel = Vec2(0, 1);
  f.Frame();
  EXPECT_FLOAT_EQ(f.manager->Delta_zoom(), 0.0f);
}

TEST(DeviceInputMouse, DownAndUpWithinOneFrameIsATap) {
  InputFixture f;
  f.MouseAt(Vec2(700, 300));
  f.Frame();
  f.In().SetMouseButton(MouseButton::Left, true);
  f.In().SetMouseButton(MouseButton::Left, false);
  f.Frame();
  EXPECT_TRUE(f.manager->Tap_screen());
  EXPECT_EQ(f.manager->Tap_screen_position(), Out(Vec2(700, 300)));
}

// --- back key ---

TEST(DeviceInputBackKey, EscapeOrTheMouseBackButtonOnceAPress) {
  InputFixture f;
  f.Frame();
  f.In().SetKey(Key::Escape, true);
  f.Frame();
  EXPECT_TRUE(f.manager->Escape_is_pressed());
  f.In().keys_pressed.set(static_cast<std::size_t>(Key::Escape));  // the system repeats it
  f.Frame();
  EXPECT_FALSE(f.manager->Escape_is_pressed());
  f.In().SetKey(Key::Escape, false);
  f.Frame();
  EXPECT_FALSE(f.manager->Escape_is_pressed());

  f.Button(MouseButton::Back, true, Vec2(10, 10));
  f.Frame();
  EXPECT_TRUE(f.manager->Escape_is_pressed());
  EXPECT_FALSE(f.manager->Rotation_pointer_pressed_down());
  f.Frame();
  EXPECT_FALSE(f.manager->Escape_is_pressed());
}

TEST(DeviceInputBackKey, IgnoredWhileATextFieldHasTheFocus) {
  // The field ends its edit on Escape in its own update: before the manager's
  // or after it, depending on which was created first.
  for (const bool field_first : {true, false}) {
    InputFixture f;
    engine::SceneObject* field_object = f.scene.world.CreateObject("Field");
    auto* field = field_object->AddComponent<engine::ui::InputField>();
    if (field_first) {
      f.scene.world.Destroy(&f.manager->Object());
      f.Frame();
      f.manager = f.scene.world.CreateObject("Input")->AddComponent<DeviceInputManager>();
    }
    f.scene.events->SetSelected(field_object);
    ASSERT_TRUE(field->Is_focused());
    f.Frame();

    f.In().SetKey(Key::Minus, true);  // typed, not a zoom
    f.Frame();
    EXPECT_FLOAT_EQ(f.manager->Delta_zoom(), 0.0f) << field_first;
    f.In().SetKey(Key::Minus, false);
    f.In().SetKey(Key::Escape, true);
    f.Frame();
    EXPECT_FALSE(field->Is_focused()) << field_first;             // Escape ended the edit...
    EXPECT_FALSE(f.manager->Escape_is_pressed()) << field_first;  // ...and was no back
    f.In().SetKey(Key::Escape, false);
    f.Frame();
    f.In().SetKey(Key::Escape, true);
    f.Frame();
    EXPECT_TRUE(f.manager->Escape_is_pressed()) << field_first;  // no field now: back
  }
}

}  // namespace
}  // namespace orvant::velmora::modules::generic
