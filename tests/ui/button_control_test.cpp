// The press-animated button: look first, then the action; double clicks;
// deactivation during the animation; dropping the pressed look.

#include "ui/button_control.h"

#include <gtest/gtest.h>

#include "engine/core/scene_object.h"
#include "engine/ui/button.h"
#include "engine/ui/image.h"
#include "tests/ui/ui_test_world.h"
#include "ui/canvas_base.h"

namespace orvant::velmora {
namespace {

using testing::UiTestWorld;

// Presses an animated button and steps the world's frames through the pressing time to see when
// its action runs. A click swaps the soft shadow for the sharp one and blocks interaction; once
// the time is up the normal look returns and on_click_button runs. The fixture's listener stores
// the button's state at that moment, which lets a test tell that the restore came before the
// action.
struct ButtonFixture {
  ButtonFixture() {
    engine::SceneObject* object = scene.world.CreateObject("Button");
    object->AddComponent<engine::ui::Image>();
    button = object->AddComponent<engine::ui::Button>();
    soft = scene.world.CreateObject("Soft", object)->AddComponent<engine::ui::Image>();
    sharp = scene.world.CreateObject("Sharp", object)->AddComponent<engine::ui::Image>();
    control = object->AddComponent<ButtonControl>();
    control->soft_shadow_image = soft;
    control->sharp_shadow_image = sharp;
    control->OnEnabled();  // the scene's shadows were set after creation
    control->on_click_button.Add([this] {
      ++clicks;
      // What the action sees: the button back to normal, no pressed look.
      interactable_at_click = button->Interactable();
      pressed_at_click = button->Is_pressed();
    });
  }

  UiTestWorld scene;
  engine::ui::Button* button = nullptr;
  engine::ui::Image* soft = nullptr;
  engine::ui::Image* sharp = nullptr;
  ButtonControl* control = nullptr;
  int clicks = 0;
  // Both flags start at the opposite of the expected value, so a listener that never ran could not
  // pass the checks.
  bool interactable_at_click = false;
  bool pressed_at_click = true;
};

TEST(ButtonControl, ShowsThePressedLookForThePressingTimeThenActs) {
  ButtonFixture f;
  EXPECT_TRUE(f.soft->Enabled());
  EXPECT_FALSE(f.sharp->Enabled());
  f.button->Press();
  EXPECT_TRUE(f.control->Is_animating());
  EXPECT_FALSE(f.button->Interactable());
  EXPECT_FALSE(f.soft->Enabled());
  EXPECT_TRUE(f.sharp->Enabled());
  f.scene.Frame(0.1f);
  EXPECT_EQ(f.clicks, 0);
  f.scene.Frame(0.1f);  // 0.2 s ≥ 0.15 s
  EXPECT_EQ(f.clicks, 1);
  EXPECT_TRUE(f.interactable_at_click);
  EXPECT_FALSE(f.pressed_at_click);
  EXPECT_FALSE(f.control->Is_animating());
  EXPECT_TRUE(f.soft->Enabled());
  EXPECT_FALSE(f.sharp->Enabled());
}

TEST(ButtonControl, TwoClicksWithinThePressingTimeActOnce) {
  ButtonFixture f;
  f.control->OnClickButton();
  f.scene.Frame(0.05f);
  f.control->OnClickButton();  // the button is not interactable now; a direct call is ignored too
  f.button->Press();
  // These frames bring the time since the first click to 0.25 s. A second animation started at
  // 0.05 s would also have ended by then and made the count 2.
  f.scene.Frames(4, 0.05f);
  EXPECT_EQ(f.clicks, 1);
  // The first animation is over, so this click counts: clicks are ignored only while one is
  // running.
  f.control->OnClickButton();
  f.scene.Frames(4, 0.05f);
  EXPECT_EQ(f.clicks, 2);
}

TEST(ButtonControl, RunsWhileTheClockIsStopped) {
  ButtonFixture f;
  // With a time scale of 0 scaled time stands still, so the press can finish only if it is timed
  // by unscaled time.
  f.scene.world.Time().Time_scale(0.0f);
  f.button->Press();
  f.scene.Frames(2);
  EXPECT_EQ(f.clicks, 1);
}

TEST(ButtonControl, DeactivatedDuringThePressIsInteractableWhenBack) {
  ButtonFixture f;
  f.button->Press();
  f.button->Object().SetActive(false);
  f.scene.Frames(3);
  EXPECT_EQ(f.clicks, 0) << "the press died with the button";
  // Coming back must undo the half-finished press. Otherwise the button would stay
  // non-interactable with the sharp shadow showing, and the press below could not act.
  f.button->Object().SetActive(true);
  EXPECT_FALSE(f.control->Is_animating());
  EXPECT_TRUE(f.button->Interactable());
  EXPECT_TRUE(f.soft->Enabled());
  EXPECT_FALSE(f.sharp->Enabled());
  f.button->Press();
  f.scene.Frames(2);
  EXPECT_EQ(f.clicks, 1);
}

TEST(ButtonControl, DisabledComponentIgnoresClicks) {
  ButtonFixture f;
  // Only ButtonControl is switched off; the engine button still takes the press, but no action may
  // follow.
  f.control->SetEnabled(false);
  f.button->Press();
  f.scene.Frames(3);
  EXPECT_EQ(f.clicks, 0);
}

TEST(ButtonReset, DropsHoverPressAndSelection) {
  ButtonFixture f;
  engine::ui::PointerEventData event;
  f.button->OnPointerEnter(event);
  f.button->OnPointerDown(event);
  // Hover, press and selection are separate states, and the selection is held by the event system
  // rather than the button, so each is set here and checked after the reset.
  f.scene.events->SetSelected(&f.button->Object());
  ASSERT_TRUE(f.button->Is_pressed());
  modules::generic::CanvasBase::ResetButton(*f.button);
  EXPECT_FALSE(f.button->Is_pressed());
  EXPECT_FALSE(f.button->Is_hovered());
  EXPECT_EQ(f.scene.events->Selected(), nullptr);
  EXPECT_TRUE(f.button->Interactable());
  EXPECT_TRUE(f.button->Enabled());
}

}  // namespace
}  // namespace orvant::velmora
