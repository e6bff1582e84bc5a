#include "engine/ui/dropdown.h"

#include <gtest/gtest.h>

#include <vector>

#include "engine/ui/text.h"
#include "engine/ui/toggle.h"
#include "tests/engine/ui/ui_test_scene.h"

namespace velmora::engine::ui {
namespace {

using testing::UiScene;

struct DropdownFixture {
  UiScene scene;
  Dropdown* dropdown = nullptr;
  Text* caption = nullptr;
  std::vector<int> changes;

  explicit DropdownFixture(Vec2 offset) {
    Image* box = scene.ImageElement("dropdown", nullptr, offset, Vec2(200.0f, 40.0f));
    dropdown = box->Object().AddComponent<Dropdown>();
    caption = scene.Element("caption", &box->Object(), Vec2(0.0f), Vec2(200.0f, 40.0f))
                  ->AddComponent<Text>();
    caption->Raycast_target(false);
    dropdown->caption_text = caption;
    dropdown->item_height = 30.0f;
    dropdown->Options({"Toe loop", "Salchow", "Loop", "Flip"});
    dropdown->On_value_changed().AddListener([this](int v) { changes.push_back(v); });
    scene.Frame();
  }
};

TEST(Dropdown, OpensBelowAndChoosingAnOptionSetsTheValue) {
  DropdownFixture f(Vec2(0.0f, 100.0f));  // window y 180..220
  EXPECT_EQ(f.caption->Content(), "Toe loop");
  f.scene.Click({400.0f, 200.0f});
  ASSERT_TRUE(f.dropdown->Is_expanded());
  EXPECT_FALSE(f.dropdown->Opens_upwards());
  // Items are 30 high under the dropdown's bottom edge (window y 220): item 2 spans 280..310.
  f.scene.Click({400.0f, 295.0f});
  EXPECT_EQ(f.dropdown->Value(), 2);
  EXPECT_EQ(f.caption->Content(), "Loop");
  EXPECT_EQ(f.changes, (std::vector<int>{2}));
  f.scene.Frame();  // the list goes at the end of the frame
  EXPECT_FALSE(f.dropdown->Is_expanded());

  // A click beside the open list lands on the blocker and closes it unchanged.
  f.scene.Click({400.0f, 200.0f});
  ASSERT_TRUE(f.dropdown->Is_expanded());
  f.scene.Click({700.0f, 550.0f});
  f.scene.Frame();
  EXPECT_FALSE(f.dropdown->Is_expanded());
  EXPECT_EQ(f.dropdown->Value(), 2);
  EXPECT_EQ(f.changes.size(), 1u);
}

TEST(Dropdown, OpensAboveWhenThereIsNoRoomBelow) {
  DropdownFixture f(Vec2(0.0f, -260.0f));  // window y 540..580: 120 of list will not fit below
  f.scene.Click({400.0f, 560.0f});
  ASSERT_TRUE(f.dropdown->Is_expanded());
  EXPECT_TRUE(f.dropdown->Opens_upwards());
  f.scene.Click({400.0f, 540.0f - 120.0f + 15.0f});  // the first item, top of the list
  EXPECT_EQ(f.dropdown->Value(), 0);
  EXPECT_TRUE(f.changes.empty());  // already 0: no change
  f.dropdown->Value(9);            // clamped to the last option
  EXPECT_EQ(f.dropdown->Value(), 3);
}

TEST(Toggle, ClickFlipsAndAGroupKeepsOneOn) {
  UiScene scene;
  auto make = [&](float x) {
    Image* box = scene.ImageElement("toggle", nullptr, Vec2(x, 0.0f), Vec2(40.0f, 40.0f));
    auto* toggle = box->Object().AddComponent<Toggle>();
    toggle->graphic = scene.ImageElement("check", &box->Object(), Vec2(0.0f), Vec2(20.0f, 20.0f));
    return toggle;
  };
  Toggle* a = make(-100.0f);  // window x 280..320
  Toggle* b = make(100.0f);   // window x 480..520
  std::vector<bool> a_changes;
  a->On_value_changed().AddListener([&](bool on) { a_changes.push_back(on); });
  scene.Frame();
  EXPECT_FALSE(a->graphic->Enabled());
  scene.Click({300.0f, 300.0f});
  EXPECT_TRUE(a->Is_on());
  EXPECT_TRUE(a->graphic->Enabled());
  scene.Click({300.0f, 300.0f});
  EXPECT_FALSE(a->Is_on());

  auto* group = scene.canvas->Object().AddComponent<ToggleGroup>();
  a->Group(group);
  b->Group(group);
  scene.Click({300.0f, 300.0f});
  scene.Click({500.0f, 300.0f});  // b on turns a off
  EXPECT_TRUE(b->Is_on());
  EXPECT_FALSE(a->Is_on());
  scene.Click({500.0f, 300.0f});  // the last one on stays on
  EXPECT_TRUE(b->Is_on());
  EXPECT_EQ(a_changes, (std::vector<bool>{true, false, true, false}));
}

}  // namespace
}  // namespace velmora::engine::ui
