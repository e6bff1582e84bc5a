/*
 * Checks that LocalizationFixing writes the translation of a caption's reference into its text
 * each frame, whatever was there before. The path runs from the table through
 * LocalizationManager's current language and the caption's key to the Text on the same object, so
 * a language switch shows after the next frame.
 */
#include "ui/localization_fixing.h"

#include <gtest/gtest.h>

#include "engine/core/scene_object.h"
#include "engine/core/world.h"
#include "engine/ui/text.h"
#include "presentation/localization_manager.h"
#include "ui/localized_caption.h"

namespace orvant::velmora::modules::generic {
namespace {

namespace engine = ::velmora::engine;

TEST(LocalizationFixing, OverridesWrittenTextsEveryFrameAndFollowsTheLanguage) {
  engine::World world;
  LocalizationTable table;
  table.Parse(SystemLanguage::English, "button_ok = OK\n");
  table.Parse(SystemLanguage::German, "button_ok = Gut\n");
  auto* localization =
      world.CreateObject("Localization")->AddComponent<LocalizationManager>(std::move(table));

  engine::SceneObject* label = world.CreateObject("Label");
  auto* text = label->AddComponent<engine::ui::Text>();
  auto* caption = label->AddComponent<LocalizedCaption>();
  caption->SetEnabled(false);  // only the fixing component writes here
  caption->Reference(LocalizedString{"button_ok"});

  engine::SceneObject* fixing_object = world.CreateObject("Fixing");
  // The object stays inactive until the list is filled, because the component disables itself when
  // it starts with an empty list, as the second test shows.
  fixing_object->SetActive(false);
  auto* fixing = fixing_object->AddComponent<LocalizationFixing>();
  fixing->localized_texts.push_back({caption->Weak<LocalizedCaption>(), {}});
  fixing_object->SetActive(true);
  EXPECT_TRUE(fixing->Is_initialized());

  text->Content("written by someone else");
  world.Frame(1.0f / 60.0f);
  EXPECT_EQ(text->Content(), "OK");
  localization->Current_language(SystemLanguage::German);
  world.Frame(1.0f / 60.0f);
  EXPECT_EQ(text->Content(), "Gut");
}

TEST(LocalizationFixing, WithoutAListItDisablesItself) {
  engine::World world;
  // The object is active here, so the component starts at once with its list empty.
  auto* fixing = world.CreateObject("Fixing")->AddComponent<LocalizationFixing>();
  EXPECT_FALSE(fixing->Enabled());
  EXPECT_FALSE(fixing->Is_initialized());
}

}  // namespace
}  // namespace orvant::velmora::modules::generic
