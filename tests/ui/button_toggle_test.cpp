// The toggle look and the colour copier: whole colours per state.

#include "ui/button_toggle.h"

#include <gtest/gtest.h>

#include "engine/core/scene_object.h"
#include "engine/ui/button.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"
#include "tests/ui/ui_test_world.h"
#include "ui/color_repeater.h"

namespace orvant::velmora {
namespace {

using testing::UiTestWorld;

// Checks two components that write whole colours, alpha included, onto UI graphics. ButtonToggle
// moves its button image and icon between a normal and a fireless colour when Is_on() is set.
// ColorRepeater takes a colour from its own object, trying a button's state colours first, then an
// image, then a text, and writes it to the target it is given.
TEST(ButtonToggle, OnAndOffApplyTheirWholeColours) {
  UiTestWorld scene;
  engine::SceneObject* object = scene.world.CreateObject("Toggle");
  auto* toggle = object->AddComponent<ButtonToggle>();
  engine::SceneObject* face = scene.world.CreateObject("Face", object);
  auto* face_image = face->AddComponent<engine::ui::Image>();
  auto* face_button = face->AddComponent<engine::ui::Button>();
  auto* icon = scene.world.CreateObject("Icon", object)->AddComponent<engine::ui::Image>();
  toggle->button_image = face_image;
  toggle->icon_image = icon;
  // The fields are named alpha but hold all four channels. Red, green and blue differ between the
  // two states too, so applying the alpha alone would fail the checks.
  toggle->button_normal_alpha = engine::Vec4(0.1f, 0.2f, 0.3f, 1.0f);
  toggle->button_fireless_alpha = engine::Vec4(0.4f, 0.5f, 0.6f, 0.5f);
  toggle->icon_normal_alpha = engine::Vec4(1.0f, 1.0f, 1.0f, 1.0f);
  toggle->icon_fireless_alpha = engine::Vec4(0.5f, 0.5f, 0.5f, 0.25f);
  scene.Frame();
  // The toggle was given only the image; the button it reports is the one on that image's object.
  EXPECT_EQ(toggle->Button(), face_button);

  toggle->Is_on(false);
  EXPECT_EQ(face_image->Color(), toggle->button_fireless_alpha);
  EXPECT_EQ(icon->Color(), toggle->icon_fireless_alpha);
  toggle->Is_on(true);
  EXPECT_TRUE(toggle->Is_on());
  EXPECT_EQ(face_image->Color(), toggle->button_normal_alpha);
  EXPECT_EQ(icon->Color(), toggle->icon_normal_alpha);
}

TEST(ColorRepeater, CopiesTheButtonsStateColoursElseTheImageElseTheText) {
  UiTestWorld scene;
  // One label receives every copy, and consecutive expected colours differ, so a copy that did
  // nothing would leave the previous colour and fail.
  auto* target = scene.world.CreateObject("Label")->AddComponent<engine::ui::Text>();

  engine::SceneObject* with_button = scene.world.CreateObject("Button");
  // This 0.9 colour matches none of the button's state colours, so it would show up if the image
  // were preferred to the button.
  with_button->AddComponent<engine::ui::Image>()->Color(engine::Vec4(0.9f));
  auto* button = with_button->AddComponent<engine::ui::Button>();
  button->colors.normal_color = engine::Vec4(0.1f, 0.1f, 0.1f, 1.0f);
  button->colors.highlighted_color = engine::Vec4(0.2f, 0.2f, 0.2f, 1.0f);
  button->colors.pressed_color = engine::Vec4(0.3f, 0.3f, 0.3f, 1.0f);
  auto* repeater = with_button->AddComponent<ColorRepeater>();
  repeater->CopyHighlightedColorToItem(*target);
  EXPECT_EQ(target->Color(), button->colors.highlighted_color);
  repeater->CopyPressedColorToItem(*target);
  EXPECT_EQ(target->Color(), button->colors.pressed_color);
  repeater->CopyNormalColorToItem(*target);
  EXPECT_EQ(target->Color(), button->colors.normal_color);

  engine::SceneObject* with_image = scene.world.CreateObject("Picture");
  with_image->AddComponent<engine::ui::Image>()->Color(engine::Vec4(0.5f, 0.6f, 0.7f, 1.0f));
  // Without a button there are no state colours, so asking for the pressed colour gives the
  // image's plain colour.
  with_image->AddComponent<ColorRepeater>()->CopyPressedColorToItem(*target);
  EXPECT_EQ(target->Color(), engine::Vec4(0.5f, 0.6f, 0.7f, 1.0f));

  engine::SceneObject* with_text = scene.world.CreateObject("Caption");
  with_text->AddComponent<engine::ui::Text>()->Color(engine::Vec4(0.2f, 0.3f, 0.4f, 1.0f));
  auto* text_repeater = with_text->AddComponent<ColorRepeater>();
  text_repeater->CopyNormalColorToItem(*target);
  EXPECT_EQ(target->Color(), engine::Vec4(0.2f, 0.3f, 0.4f, 1.0f));

  text_repeater->SetEnabled(false);
  // Set to a colour other than the caption's, so that a copy made by the disabled component would
  // be visible.
  target->Color(engine::Vec4(1.0f));
  text_repeater->CopyNormalColorToItem(*target);
  EXPECT_EQ(target->Color(), engine::Vec4(1.0f)) << "a disabled copier does nothing";
}

}  // namespace
}  // namespace orvant::velmora
