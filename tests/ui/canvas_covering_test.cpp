// The plain overlays: covering and background panels shown and hidden as a
// whole, and the lock screen that swallows input while controls are locked.

#include "ui/canvas_covering.h"

#include <gtest/gtest.h>

#include "engine/core/scene_object.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "tests/ui/ui_test_world.h"
#include "ui/canvas_lock_screen.h"
#include "ui/overlay_builder.h"

namespace orvant::velmora::modules::generic {
namespace {

using testing::UiTestWorld;

// Both canvases live in one world but start in opposite states, the covering hidden and the
// background shown, so each is first driven through the change that its starting state allows.
// Is_active and the object's own flag are checked together, because showing and hiding must switch
// the whole canvas object.
TEST(CanvasCovering, ShowAndHideTheCanvasWithItsPanel) {
  UiTestWorld scene;
  CanvasCovering* covering = BuildCoveringCanvas(scene.world);
  CanvasBackground* background = BuildBackgroundCanvas(scene.world);
  EXPECT_EQ(CanvasCovering::Instance(scene.world), covering);
  EXPECT_FALSE(covering->Is_active()) << "built hidden";
  EXPECT_FALSE(covering->Object().Active_self());
  covering->Show();
  EXPECT_TRUE(covering->Is_active());
  EXPECT_TRUE(covering->Object().Active_self());
  covering->Hide();
  EXPECT_FALSE(covering->Is_active());
  EXPECT_FALSE(covering->Object().Active_self());

  EXPECT_TRUE(background->Is_active()) << "the background starts shown";
  background->Hide();
  EXPECT_FALSE(background->Is_active());
  background->Show();
  // The hierarchy check also needs the panel's parents to be active, so it would fail if Show
  // brought back less than the whole branch.
  EXPECT_TRUE(background->background_panel_rect_transform->Object().Active_in_hierarchy());
}

TEST(CanvasLockScreen, ShowCatchesThePointerUntilHidden) {
  UiTestWorld scene;
  CanvasLockScreen* lock = BuildLockScreenCanvas(scene.world);
  EXPECT_FALSE(lock->Is_active()) << "built unlocked";
  // The image has a flag of its own, apart from the lock's Is_active, and both must start off.
  EXPECT_FALSE(lock->image_lock_screen->Object().Active_self());
  lock->Show();
  EXPECT_TRUE(lock->Is_active());
  EXPECT_TRUE(lock->Pointer_is_over_menu());
  EXPECT_TRUE(lock->image_lock_screen->Object().Active_in_hierarchy());
  // Being visible is not enough: the image must also be a raycast target, or the pointer would
  // pass through it to the controls below.
  EXPECT_TRUE(lock->image_lock_screen->Raycast_target());
  lock->Hide();
  EXPECT_FALSE(lock->Is_active());
  EXPECT_FALSE(lock->Pointer_is_over_menu());
  EXPECT_FALSE(lock->image_lock_screen->Object().Active_self());
}

}  // namespace
}  // namespace orvant::velmora::modules::generic
