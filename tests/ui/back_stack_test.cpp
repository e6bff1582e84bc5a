// The back stack: the last subscribed screen closes first, each back action
// leaves the list it joined, and the list's edge cases.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/scene_object.h"
#include "tests/ui/ui_test_world.h"
#include "ui/action_back_control.h"
#include "ui/multi_action.h"

namespace orvant::velmora::modules::generic {
namespace {

using testing::UiTestWorld;

// Drives screens that put their back actions on a list and checks which one runs when that list
// invokes its last action. A screen made by Screen() logs its name in `closed` when its
// on_click_back runs, so the vector shows which screens closed and in what order. The header comes
// first because SubscribeOnBackAction() without an argument joins the header's list and returns
// false when no header exists. The MultiAction test leaves the screens out and checks how entries
// are compared, invoked and removed.
struct BackFixture {
  BackFixture() {
    header = scene.world.CreateObject("Header back button")->AddComponent<BackButtonActions>();
  }
  ActionBackControl* Screen(const char* name) {
    auto* control = scene.world.CreateObject(name)->AddComponent<ActionBackControl>();
    // The listener keeps `this` and the bare name pointer, so the fixture must stay in place and
    // names must outlive it, as the string literals passed here do.
    control->on_click_back.Add([this, name] { closed.emplace_back(name); });
    return control;
  }

  UiTestWorld scene;
  BackButtonActions* header = nullptr;
  std::vector<std::string> closed;
};

TEST(BackStack, EachPressClosesOnlyTheTopScreen) {
  BackFixture f;
  ActionBackControl* menu = f.Screen("menu");
  ActionBackControl* player = f.Screen("player");
  ASSERT_TRUE(menu->SubscribeOnBackAction());
  ASSERT_TRUE(player->SubscribeOnBackAction());
  EXPECT_EQ(f.header->Actions_count(), 2);
  // InvokeLastAction() by itself keeps the entry it runs. The count drops from 2 to 1 because the
  // screen's back action takes itself off the list, which is what lets the next press reach the
  // menu.
  f.header->InvokeLastAction();
  EXPECT_EQ(f.closed, std::vector<std::string>{"player"});
  EXPECT_EQ(f.header->Actions_count(), 1);
  f.header->InvokeLastAction();
  EXPECT_EQ(f.closed, (std::vector<std::string>{"player", "menu"}));
  EXPECT_EQ(f.header->Actions_count(), 0);
  f.header->InvokeLastAction();  // empty: nothing
  EXPECT_EQ(f.closed.size(), 2u);
}

TEST(BackStack, ABackActionLeavesTheListItJoinedNotTheHeaders) {
  BackFixture f;
  ActionBackControl* menu = f.Screen("menu");
  ActionBackControl* panel = f.Screen("panel");
  menu->SubscribeOnBackAction();
  auto* own = f.scene.world.CreateObject("Panel back list")->AddComponent<MultiAction>();
  f.header->AddAction(panel->Back_action());  // the panel is also on the header's list
  // This call makes `own` the list the panel leaves on closing. The entry added by hand above
  // stays, so the header still holds the menu and the panel, 2 in all.
  panel->SubscribeOnBackAction(*own);
  own->InvokeLastAction();
  EXPECT_EQ(f.closed, std::vector<std::string>{"panel"});
  EXPECT_EQ(own->Actions_count(), 0);
  EXPECT_EQ(f.header->Actions_count(), 2) << "the header's list is not the panel's to change";
}

TEST(BackStack, ScreenThatSubscribesAgainWhileClosingStaysOnce) {
  BackFixture f;
  ActionBackControl* player = f.Screen("player");
  // Subscribing from inside the close must end with one entry: 0 would mean the removal also
  // dropped the new subscription, 2 that the old one stayed beside it.
  player->on_click_back.Add([player] { player->SubscribeOnBackAction(); });  // study mode re-enters
  player->SubscribeOnBackAction();
  f.header->InvokeLastAction();
  EXPECT_EQ(f.header->Actions_count(), 1);
}

TEST(BackStack, DestroyedScreenLeavesTheStack) {
  BackFixture f;
  ActionBackControl* menu = f.Screen("menu");
  ActionBackControl* player = f.Screen("player");
  menu->SubscribeOnBackAction();
  player->SubscribeOnBackAction();
  f.scene.world.Destroy(&player->Object());
  f.scene.Frame();
  EXPECT_EQ(f.header->Actions_count(), 1);
  f.header->InvokeLastAction();
  EXPECT_EQ(f.closed, std::vector<std::string>{"menu"});
}

TEST(BackStack, WithoutAHeaderNothingIsSubscribed) {
  // BackFixture would create a header, so this test builds a bare world.
  UiTestWorld scene;
  auto* control = scene.world.CreateObject("Screen")->AddComponent<ActionBackControl>();
  EXPECT_FALSE(control->SubscribeOnBackAction());
  EXPECT_EQ(control->Subscribed_list(), nullptr);
}

struct Target {
  void A() { ++a; }
  void B() { ++b; }
  int a = 0;
  int b = 0;
};

TEST(MultiAction, ActionsAreEqualByObjectAndMethod) {
  UiTestWorld scene;
  auto* list = scene.world.CreateObject("List")->AddComponent<MultiAction>();
  Target t1;
  Target t2;
  EXPECT_FALSE(list->RemoveAction(BoundAction::Of(&t1, &Target::A))) << "empty list";
  list->AddAction(BoundAction::Of(&t1, &Target::A));
  list->AddAction(BoundAction::Of(&t1, &Target::B));
  // A free callback has no object and method to compare, so only this value matches its entry. It
  // is kept in a variable to find and remove the entry later.
  const BoundAction free = BoundAction::Free([&t2] { t2.A(); });
  list->AddAction(free);
  EXPECT_TRUE(list->Contains(BoundAction::Of(&t1, &Target::A)));
  EXPECT_FALSE(list->Contains(BoundAction::Of(&t2, &Target::A)));
  EXPECT_FALSE(list->Contains(BoundAction::Free([&t2] { t2.A(); })))
      << "a new free callback is another";
  EXPECT_TRUE(list->Contains(free));
  EXPECT_FALSE(list->RemoveAction(BoundAction::Of(&t2, &Target::B)));
  EXPECT_EQ(list->Actions_count(), 3);

  // The order is t1.A, t1.B, free. The free callback runs first, removing it exposes B, and
  // RemoveLastAction() then drops B so that A runs.
  list->InvokeLastAction();
  EXPECT_EQ(t2.a, 1);
  EXPECT_EQ(list->Actions_count(), 3) << "invoking keeps the entry";
  EXPECT_TRUE(list->RemoveAction(free));
  list->InvokeLastAction();
  EXPECT_EQ(t1.b, 1);
  list->RemoveLastAction();
  list->InvokeLastAction();
  EXPECT_EQ(t1.a, 1);
}

}  // namespace
}  // namespace orvant::velmora::modules::generic
