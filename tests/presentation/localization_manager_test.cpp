/*
 * Checks how texts and per-language features are parsed into a table, how a manager settles on a
 * current language, and how the starting language is chosen. A small table built in memory is
 * handed to a component in a fresh world; the tests then request languages and read back the
 * outcome. One test instead adds the component without a table and walks the shipped texts. The
 * manager's setter replaces a requested language with English unless its record counts as
 * localized.
 */
#include "presentation/localization_manager.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "core/settings_store.h"
#include "engine/core/world.h"

namespace orvant::velmora::modules::generic {
namespace {

namespace engine = ::velmora::engine;

// Gives three kinds of record: English has both texts, German lacks button_later so that its
// lookup must fall back, and Italian has a feature but no text.
LocalizationTable SmallTable() {
  LocalizationTable table;
  table.Parse(SystemLanguage::English, "button_ok = OK\nbutton_later = Later\n");
  table.Parse(SystemLanguage::German, "button_ok = Gut\n");
  // A file with only features and no texts is a record, but not a project language.
  table.Parse(SystemLanguage::Italian, "@Url_site_main_page = https://example.it\n");
  return table;
}

struct LanguageCase {
  SystemLanguage asked;
  SystemLanguage expected;
};

TEST(LocalizationManager, CurrentLanguageFallsBackToEnglish) {
  engine::World world;
  auto* manager =
      world.CreateObject("Localization")->AddComponent<LocalizationManager>(SmallTable());
  const LanguageCase cases[] = {
      {SystemLanguage::German, SystemLanguage::German},
      {SystemLanguage::Italian, SystemLanguage::English},  // record, not localized
      {SystemLanguage::Unknown, SystemLanguage::English},
      {static_cast<SystemLanguage>(999), SystemLanguage::English},  // no record at all
      {SystemLanguage::Japanese, SystemLanguage::English},
  };
  for (const LanguageCase& c : cases) {
    // Starts each case from German, so that English afterwards must come from the request itself.
    // Without this, a setter that ignored Unknown would still pass, because the Italian case had
    // already left English.
    manager->Current_language(SystemLanguage::German);
    manager->Current_language(c.asked);
    EXPECT_EQ(manager->Current_language(), c.expected) << static_cast<int>(c.asked);
  }
}

TEST(LocalizationManager, MissingTextsComeFromTheDefaultLanguage) {
  engine::World world;
  auto* manager =
      world.CreateObject("Localization")->AddComponent<LocalizationManager>(SmallTable());
  manager->Current_language(SystemLanguage::German);
  EXPECT_EQ(manager->Text(manager->Button_ok()), "Gut");
  // German has no button_later, so the English text is returned; an id that English lacks too
  // gives an empty string.
  EXPECT_EQ(manager->Text(manager->Button_later()), "Later");
  EXPECT_EQ(manager->Text("no_such_text"), "");
}

TEST(LocalizationManager, PresenceFeaturesAndChangeCallbacks) {
  engine::World world;
  auto* manager =
      world.CreateObject("Localization")->AddComponent<LocalizationManager>(SmallTable());
  EXPECT_TRUE(manager->IsPresent(SystemLanguage::German));
  EXPECT_FALSE(manager->IsPresent(SystemLanguage::Italian));
  EXPECT_FALSE(manager->IsPresent(SystemLanguage::Unknown));

  int changes = 0;
  manager->Language_changed().Add([&changes] { ++changes; });
  manager->Current_language(SystemLanguage::Italian);
  EXPECT_EQ(changes, 1);
  ASSERT_NE(manager->GetLanguageFeatures(), nullptr);
  EXPECT_EQ(manager->GetLanguageFeatures()->Language, SystemLanguage::English);

  // The features of a record that is not localized are still found when it is current
  // through the record list (GetLanguageFeatures does not require localization).
  std::vector<LanguageFeatures> features = manager->Language_features();
  // The list is a local copy, so the loop edits it by reference and the setter must hand it back.
  // With the flag set, the same Italian request that ended in English above now keeps Italian.
  for (LanguageFeatures& f : features) {
    if (f.Language == SystemLanguage::Italian) f.Localized_in_the_project = true;
  }
  manager->Language_features(features);
  manager->Current_language(SystemLanguage::Italian);
  ASSERT_NE(manager->GetLanguageFeatures(), nullptr);
  EXPECT_EQ(manager->GetLanguageFeatures()->Url_site_main_page, "https://example.it");
  EXPECT_EQ(changes, 2);
}

TEST(LocalizationTable, ParsesEscapesFeaturesAndSkipsBadLines) {
  LocalizationTable table;
  const auto result = table.Parse(SystemLanguage::French,
                                  "\xEF\xBB\xBF# comment\n"
                                  "two = a\\nb\\\\c\n"
                                  "no equals sign\n"
                                  "@New_line_code = 124\n"
                                  "@Button_first_privacy_policy_position = 1.5, -2\n"
                                  "@Unknown_feature = 3\n"
                                  " = empty id\n");
  EXPECT_EQ(result.texts, 1);
  EXPECT_EQ(result.bad_lines, (std::vector<int>{3, 6, 7}));
  // C++ has already halved the backslashes, so the parser receives a\nb\\c and turns it into a, a
  // line break, b, one backslash and c.
  EXPECT_EQ(table.Text({"two"}, SystemLanguage::French), "a\nb\\c");
  for (const LanguageFeatures& f : table.Features()) {
    if (f.Language != SystemLanguage::French) continue;
    EXPECT_TRUE(f.Localized_in_the_project);
    EXPECT_EQ(f.New_line_code(), 124);
    EXPECT_FLOAT_EQ(f.Button_first_privacy_policy_position.x, 1.5f);
    EXPECT_FLOAT_EQ(f.Button_first_privacy_policy_position.y, -2.0f);
  }
}

// Every shipped language has every kit's message and first caption and every shared
// text, and each two-button kit has its second caption in every language.
TEST(LocalizationFiles, EveryShippedLanguageHasEveryText) {
  engine::World world;
  auto* manager = world.CreateObject("Localization")->AddComponent<LocalizationManager>();
  const LocalizationTable& table = manager->Table();
  const SystemLanguage shipped[] = {SystemLanguage::English, SystemLanguage::Russian,
                                    SystemLanguage::German, SystemLanguage::French,
                                    SystemLanguage::Spanish};
  for (SystemLanguage language : shipped) {
    ASSERT_TRUE(manager->IsPresent(language)) << SystemLanguageCode(language);
    for (const auto& [name, kit] : manager->Dialog_kits()) {
      // Asks the table for this exact language, because the manager's Text falls back to English
      // and would hide a missing translation.
      EXPECT_NE(table.Find(language, kit->Message.id), nullptr)
          << SystemLanguageCode(language) << " " << name;
      EXPECT_NE(table.Find(language, kit->Button_caption_first.id), nullptr)
          << SystemLanguageCode(language) << " " << name;
      // English decides whether a kit has two buttons. Comparing for equality catches both a
      // missing second caption and one that English does not have.
      const bool two_buttons = table.Find(SystemLanguage::English, kit->Button_caption_second.id);
      EXPECT_EQ(table.Find(language, kit->Button_caption_second.id) != nullptr, two_buttons)
          << SystemLanguageCode(language) << " " << name;
    }
    for (const auto& [name, text] : manager->Shared_texts()) {
      EXPECT_NE(table.Find(language, text->id), nullptr)
          << SystemLanguageCode(language) << " " << name;
    }
  }
  // The fixed sizes also guard the loops above, which would pass without checking anything if the
  // lists were empty.
  EXPECT_EQ(manager->Dialog_kits().size(), 36u);
  EXPECT_EQ(manager->Shared_texts().size(), 24u);
  // The memory dialog asks a question of three lines.
  manager->Current_language(SystemLanguage::Russian);
  const std::string message = manager->Text(manager->Dialog_check_for_low_memory().Message);
  EXPECT_EQ(std::count(message.begin(), message.end(), '\n'), 2);
}

// The stored choice wins over the device; an unsupported device language starts in English.
TEST(LocalizationManager, StartingLanguageFromStoreOrDevice) {
  engine::World world;
  auto* manager =
      world.CreateObject("Localization")->AddComponent<LocalizationManager>(SmallTable());
  // LANGUAGE belongs to the whole process, so it is put back at the end. The text is copied
  // because setenv may invalidate the pointer; saved then serves only as a null test, which tells
  // unset from empty.
  const char* saved = std::getenv("LANGUAGE");
  const std::string previous = saved ? saved : "";
  ::setenv("LANGUAGE", "ja", 1);
  // With no store the device language is returned as it is, although the table has no Japanese;
  // the manager's setter is what turns it into English.
  EXPECT_EQ(LocalizationManager::StartingLanguage(nullptr), SystemLanguage::Japanese);
  manager->Current_language(LocalizationManager::StartingLanguage(nullptr));
  EXPECT_EQ(manager->Current_language(), SystemLanguage::English);

  SettingsStore* store =
      SettingsStore::Create(world, std::filesystem::path("/nonexistent/settings.kv"));
  // LANGUAGE is still ja here, so getting German shows that the stored number comes first.
  store->SetInt("VELMORA_Language", static_cast<int32_t>(SystemLanguage::German));
  manager->Current_language(LocalizationManager::StartingLanguage(store));
  EXPECT_EQ(manager->Current_language(), SystemLanguage::German);
  // A forced starting language wins over both.
  EXPECT_EQ(LocalizationManager::StartingLanguage(store, SystemLanguage::French),
            SystemLanguage::French);
  if (saved) {
    ::setenv("LANGUAGE", previous.c_str(), 1);
  } else {
    ::unsetenv("LANGUAGE");
  }
}

TEST(SystemLanguage, CodesRoundTripAndUnknownValuesStayUnknown) {
  for (SystemLanguage language : AllSystemLanguages()) {
    // Also fails if two languages share a code, since one of them would come back as the other.
    EXPECT_EQ(SystemLanguageFromCode(SystemLanguageCode(language)), language);
    EXPECT_EQ(SystemLanguageFromInt(static_cast<int32_t>(language)), language);
  }
  EXPECT_EQ(SystemLanguageFromCode("DE"), SystemLanguage::German);
  EXPECT_EQ(SystemLanguageFromCode("xx"), SystemLanguage::Unknown);
  EXPECT_EQ(SystemLanguageFromInt(0), SystemLanguage::Unknown);
  EXPECT_EQ(SystemLanguageFromInt(-4), SystemLanguage::Unknown);
  // Stored values are frozen.
  EXPECT_EQ(static_cast<int32_t>(SystemLanguage::English), 1);
  EXPECT_EQ(static_cast<int32_t>(SystemLanguage::Russian), 2);
}

}  // namespace
}  // namespace orvant::velmora::modules::generic
