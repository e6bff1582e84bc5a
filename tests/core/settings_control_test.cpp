/*
 * Drives the settings through their life in a small world: creation from a configuration, loading
 * from stored keys, marking changes, and saving on request or at quit. Managers are added to the
 * world as components before loading, and the fakes write their calls to a shared log so that
 * order can be compared. Results are read in three places: the getters of the settings, store_ for
 * values held in memory, and OnDisk() for values that were flushed. A change flag stays pending
 * until a save has handled it, and several tests rest on that rule. The last test leaves the store
 * out altogether.
 */
#include "core/settings_control.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/settings_stored_keys.h"
#include "core/velmora_module.h"
#include "engine/core/diagnostics.h"
#include "presentation/localization_manager.h"
#include "settings_fakes.h"
#include "settings_test_fixture.h"

namespace orvant::velmora {
namespace {

namespace engine = ::velmora::engine;
using modules::generic::LocalizationManager;
using modules::generic::SystemLanguage;
using testing::CallLog;
using testing::FakeApplication;
using testing::FakeModels;
using testing::FakeQuestionnaire;

using Calls = std::vector<std::string>;

// The helpers add a manager only when a test asks for it. A test that skips MakeApplication or
// MakeLocalization therefore also runs the settings without that manager.
class SettingsControlTest : public testing::SettingsWorldTest {
 protected:
  // The default configuration has three graphics and three environment records, so creation
  // selects the second of each, Medium and Rink. Pass an explicit configuration to test other
  // starting points.
  SettingsControl* MakeSettings(SettingsConfiguration configuration = testing::ThreeLevels()) {
    return world_->CreateObject("Settings")
        ->AddComponent<SettingsControl>(std::move(configuration));
  }
  // A localization manager that has texts for English, Russian and German.
  LocalizationManager* MakeLocalization() {
    // The text table is empty because the tests look only at which language is current. The
    // feature records below are what present a language as available.
    auto* localization =
        world_->CreateObject("Localization")
            ->AddComponent<LocalizationManager>(modules::generic::LocalizationTable{});
    std::vector<modules::generic::LanguageFeatures> features;
    for (SystemLanguage language :
         {SystemLanguage::English, SystemLanguage::Russian, SystemLanguage::German}) {
      modules::generic::LanguageFeatures record;
      record.Language = language;
      record.Localized_in_the_project = true;
      features.push_back(record);
    }
    localization->Language_features(std::move(features));
    return localization;
  }
  FakeApplication* MakeApplication() {
    return world_->CreateObject("Application")->AddComponent<FakeApplication>();
  }

  // The handle is shared, so a fake built with log_ writes into the same list the test reads.
  // GoogleTest creates a new fixture object for each test, so no calls carry over.
  CallLog log_ = testing::MakeCallLog();
};

TEST(SettingsChanges, MemberValuesAndKeyNames) {
  struct Case {
    SettingsChanges change;
    uint32_t value;
    const char* name;
  };
  // The numbers are written out instead of being derived from the enum, so moving a member to
  // another bit fails here. For example 8388608 is 1 << 23 and 1073741824 is 1 << 30.
  const Case cases[] = {
      {SettingsChanges::VELMORA_App_version, 1, "VELMORA_App_version"},
      {SettingsChanges::VELMORA_Graphics, 8, "VELMORA_Graphics"},
      {SettingsChanges::VELMORA_Anatomy, 128, "VELMORA_Anatomy"},
      {SettingsChanges::VELMORA_Questionnaire_button_pressed, 131072,
       "VELMORA_Questionnaire_button_pressed"},
      {SettingsChanges::VELMORA_Check_for_mobile_internet, 8388608,
       "VELMORA_Check_for_mobile_internet"},
      {SettingsChanges::VELMORA_User_ID, 134217728, "VELMORA_User_ID"},
      {SettingsChanges::VELMORA_Color_selector_settings, 1073741824,
       "VELMORA_Color_selector_settings"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(static_cast<uint32_t>(c.change), c.value) << c.name;
    EXPECT_EQ(SettingsKeyName(c.change), c.name);
  }
  uint32_t all = 0;
  for (const SettingsChangeName& entry : kSettingsChangeNames) {
    const auto bits = static_cast<uint32_t>(entry.change);
    // Subtracting one flips the lowest set bit and those below it, so the AND is zero for a single
    // bit: 8 & 7 is 0, while 12 & 11 is 8.
    EXPECT_EQ(bits & (bits - 1), 0u) << entry.name << " is one bit";
    // The variable all holds the bits of the earlier entries, so a second entry using 8 would give
    // 8 & 8 and fail.
    EXPECT_EQ(all & bits, 0u) << entry.name << " is not shared";
    all |= bits;
  }
  EXPECT_EQ(all & (7u << 24), 0u);  // bits 24 to 26 name nothing
  EXPECT_EQ(SettingsKeyName(SettingsChanges::Nothing), "");
  // A combination has no name of its own. The lookup must match one whole member and not pick the
  // first flag it finds in the mask.
  EXPECT_EQ(SettingsKeyName(SettingsChanges::VELMORA_Intro | SettingsChanges::VELMORA_Language),
            "");
}

TEST_F(SettingsControlTest, ChangeFlagsAddTestAndRemoveBits) {
  SettingsControl* settings = MakeSettings();
  EXPECT_FALSE(settings->Have_changes());
  settings->AddChange(SettingsChanges::VELMORA_Avatar | SettingsChanges::VELMORA_Trails);
  EXPECT_TRUE(settings->Have_changes());
  EXPECT_TRUE(settings->HasChange(SettingsChanges::VELMORA_Trails));
  // A mask with several flags asks whether at least one is pending: Trails is set and Intro is
  // not, yet the answer is true. Callers can't use this to check that all of them are set.
  EXPECT_TRUE(
      settings->HasChange(SettingsChanges::VELMORA_Trails | SettingsChanges::VELMORA_Intro));
  EXPECT_FALSE(settings->HasChange(SettingsChanges::VELMORA_Intro));
  settings->RemoveChange(SettingsChanges::VELMORA_Avatar);
  EXPECT_EQ(settings->Settings_changes(), SettingsChanges::VELMORA_Trails);
  settings->RemoveAllChanges();
  EXPECT_FALSE(settings->Have_changes());
}

// Rows are compared by index, so their order must follow SettingsStoredKeys::All() as well as
// their content. A new stored key needs a row at the same position.
TEST_F(SettingsControlTest, EveryStoredKeyWithItsTypeAndDefault) {
  using T = StoredValueType;
  using C = SettingsChanges;
  struct Row {
    C change;
    T type;
    // True where the default is worked out at run time instead of being a constant. For those rows
    // the integer column is only a filler and isn't compared.
    bool computed;
    int32_t integer;  // integers and booleans
  };
  const Row expected[] = {
      {C::VELMORA_App_version, T::Text, false, 0},
      {C::VELMORA_Intro, T::Integer, true, 0},
      {C::VELMORA_Language, T::Integer, true, 0},
      {C::VELMORA_Graphics, T::Integer, false, 1},
      {C::VELMORA_Environment, T::Integer, false, 1},
      {C::VELMORA_Avatar, T::Integer, false, 0},
      {C::VELMORA_Accepts_mailing, T::Boolean, false, 0},
      {C::VELMORA_Accepts_license_agreement, T::Boolean, false, 0},
      {C::VELMORA_Accepts_privacy_policy, T::Boolean, false, 0},
      {C::VELMORA_Questionnaire_has_changes, T::Boolean, false, 0},
      {C::VELMORA_Questionnaire_e_mail, T::Text, false, 0},
      {C::VELMORA_Questionnaire_sex_index, T::Integer, false, 0},
      {C::VELMORA_Questionnaire_activity_index, T::Integer, false, 0},
      {C::VELMORA_Questionnaire_age_index, T::Integer, false, 0},
      {C::VELMORA_Questionnaire_button_pressed, T::Boolean, false, 0},
      {C::VELMORA_Check_for_latest_app_version, T::Boolean, false, 1},
      {C::VELMORA_Check_for_latest_bundles_version, T::Boolean, false, 1},
      {C::VELMORA_Check_for_mobile_internet, T::Boolean, false, 1},
      {C::VELMORA_User_ID, T::Text, true, 0},
      {C::VELMORA_Jumps_prefered_spin, T::Integer, false, 1},
      {C::VELMORA_Color_scheme, T::Text, true, 0},
      {C::VELMORA_Color_selector_settings, T::Text, true, 0},
  };
  const auto keys = SettingsStoredKeys::All();
  // This must stop the test on a mismatch, because the loop indexes expected with positions taken
  // from keys and could otherwise read past its end.
  ASSERT_EQ(keys.size(), std::size(expected));
  for (std::size_t i = 0; i < keys.size(); ++i) {
    SCOPED_TRACE(keys[i].Name());
    EXPECT_EQ(keys[i].change, expected[i].change);
    EXPECT_EQ(keys[i].type, expected[i].type);
    EXPECT_EQ(keys[i].computed_default, expected[i].computed);
    // For computed defaults only the key, the type and the flag are checked, since no fixed value
    // can be expected from an empty store.
    if (!expected[i].computed) {
      // An empty store reads the default; a stored value of the key's type wins.
      switch (expected[i].type) {
        case T::Integer:
          EXPECT_EQ(SettingsStoredKeys::ReadInteger(*store_, keys[i].change), expected[i].integer);
          // The integer defaults in the table are 0 or 1, so reading back 7 proves that the stored
          // value was used.
          store_->SetInt(keys[i].Name(), 7);
          EXPECT_EQ(SettingsStoredKeys::ReadInteger(*store_, keys[i].change), 7);
          break;
        case T::Boolean:
          EXPECT_EQ(SettingsStoredKeys::ReadBoolean(*store_, keys[i].change),
                    expected[i].integer == 1);
          // Stores the opposite of the default: false for a switch that defaults to 1, true for
          // one that defaults to 0. Storing the default itself would prove nothing.
          store_->SetBool(keys[i].Name(), expected[i].integer != 1);
          EXPECT_EQ(SettingsStoredKeys::ReadBoolean(*store_, keys[i].change),
                    expected[i].integer != 1);
          break;
        case T::Text:
          EXPECT_EQ(SettingsStoredKeys::ReadText(*store_, keys[i].change), "");
          store_->SetString(keys[i].Name(), "x@y");
          EXPECT_EQ(SettingsStoredKeys::ReadText(*store_, keys[i].change), "x@y");
          break;
      }
    }
  }
  // These flags can be pending like the others but have no stored key record, so code calling Find
  // must handle null.
  for (C flag_only : {C::VELMORA_Trails, C::VELMORA_Anatomy, C::VELMORA_Questionnaire,
                      C::VELMORA_Use_sound, C::VELMORA_Use_voice, C::VELMORA_Use_music}) {
    EXPECT_EQ(SettingsStoredKeys::Find(flag_only), nullptr) << SettingsKeyName(flag_only);
  }
}

TEST(SettingsStoredKeys, AvatarAutoIsStoredAsDummyAndSelectorTextIsInvariant) {
  // Auto shares the number 0 with the default of VELMORA_Avatar, so a store that holds a saved
  // Auto reads the same as an empty one.
  EXPECT_EQ(SettingsStoredKeys::StoredAvatarValue(AvatarType::Auto), 0);
  EXPECT_EQ(SettingsStoredKeys::StoredAvatarValue(AvatarType::Woman), 2);

  // Each value is an exact binary fraction, which lets the comparisons below use plain equality
  // after the trip through text.
  const ColorSelectorSettings colour{0.5f, 1.0f, 0.0f, 0.75f, 0.125f};
  const std::string text = SettingsStoredKeys::FormatColorSelectorSettings(colour);
  // Fields are separated by commas and decimals use a point; whole numbers lose their fraction, so
  // 1.0f becomes "1". The fourth field is alpha and the fifth the slider value.
  EXPECT_EQ(text, "0.5,1,0,0.75,0.125");
  const auto back = SettingsStoredKeys::ParseColorSelectorSettings(text);
  ASSERT_TRUE(back);
  EXPECT_EQ(back->alpha, 0.75f);
  EXPECT_EQ(back->slider_value, 0.125f);
  // Exactly five fields are accepted. Four and six both fail, and so does the form with decimal
  // commas and semicolons, so text written that way yields no value instead of a wrong colour.
  EXPECT_FALSE(SettingsStoredKeys::ParseColorSelectorSettings("0.5,1,0,0.75"));
  EXPECT_FALSE(SettingsStoredKeys::ParseColorSelectorSettings("0.5,1,0,0.75,0.1,2"));
  EXPECT_FALSE(SettingsStoredKeys::ParseColorSelectorSettings("0,5;1;0;1;0"));
}

TEST_F(SettingsControlTest, FieldDefaults) {
  // An empty configuration replaces the three-level one of the helper, so the values below are the
  // defaults of the settings themselves.
  SettingsControl* settings = MakeSettings(SettingsConfiguration{});
  EXPECT_EQ(settings->Intro_mode(), IntroMode::Auto);
  EXPECT_EQ(settings->Graphics_quality(), GraphicsQualityLevel::Auto);
  EXPECT_EQ(settings->Environment_level(), EnvironmentLevel::Auto);
  EXPECT_EQ(settings->Screen_target_orientation(), ScreenOrientation::Landscape_left);
  EXPECT_EQ(settings->Starting_language(), SystemLanguage::Unknown);
  EXPECT_EQ(settings->Skip_frames_to_detect_quality(), 3);
  EXPECT_EQ(settings->Skip_frames_to_change_quality(), 5);
  EXPECT_EQ(settings->Mobile_limit_in_megabytes(), 10);
  EXPECT_TRUE(settings->Check_for_mobile_internet());
  EXPECT_TRUE(settings->Check_for_latest_app_version());
  EXPECT_TRUE(settings->Check_for_latest_bundles_version());
  // Off here, while ThreeLevels() turns it on. Tests using that configuration don't run with the
  // default.
  EXPECT_FALSE(settings->Check_graphics_by_available_memory());
  // 0.15 has no exact binary form, so the float fields are compared with a small tolerance.
  EXPECT_FLOAT_EQ(settings->Buttons_holding_timeout(), 2.0f);
  EXPECT_FLOAT_EQ(settings->Buttons_pressing_timeout(), 0.15f);
  EXPECT_FLOAT_EQ(settings->Pointer_drag_threshold(), 10.0f);
  EXPECT_TRUE(settings->Use_sound() && settings->Use_voice() && settings->Use_music());
  EXPECT_EQ(settings->Slider_texture_encoding_file_type(), FileEncodingType::JPG);
  EXPECT_EQ(settings->Slider_texture_depth(), 24);
  EXPECT_EQ(settings->Slider_cell_width(), 128);
  EXPECT_EQ(settings->Slider_matrix_height(), 8);
  EXPECT_EQ(settings->Version_dot_plus_extension(), ".txt");
  EXPECT_EQ(settings->Json_dot_plus_extension(), ".json");
  EXPECT_EQ(settings->Zip_dot_plus_extension(), ".zip");
  EXPECT_EQ(settings->Model_tag(), "Model");
  EXPECT_EQ(settings->Edge_tag(), "Edge");
  EXPECT_EQ(settings->Anatomy_layer(), "Anatomy");
  EXPECT_EQ(settings->Model_layer_ID(), 8);
  EXPECT_EQ(settings->Anatomy_layer_ID(), 13);
  EXPECT_EQ(settings->Target_platform_features().size(), 8u);
  EXPECT_EQ(settings->GetVersionFilename(RuntimePlatform::Linux_player), "AppVersion_Linux");
  // Filling the fields during creation must not count as a change, or a save right after the start
  // would have work to do.
  EXPECT_EQ(settings->Settings_changes(), SettingsChanges::Nothing);
}

TEST_F(SettingsControlTest, CreationTakesSecondRecordOrFirstOrNone) {
  struct Case {
    std::size_t records;
    int expected_index;  // -1: none
  };
  // The second record is preferred, so two and three records both give index 1. A single record
  // gives index 0, and an empty list gives null for both kits.
  const Case cases[] = {{0, -1}, {1, 0}, {2, 1}, {3, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.records);
    SettingsConfiguration configuration = testing::ThreeLevels();
    // Shrinking keeps the front of the list: with two records Low and Medium remain and High is
    // dropped.
    configuration.graphics_levels.resize(c.records);
    configuration.environment_details.resize(c.records);
    // Each case needs its own world so that it holds a single settings component.
    engine::World world;
    SettingsControl* settings =
        world.CreateObject("Settings")->AddComponent<SettingsControl>(std::move(configuration));
    const GraphicsQuality* graphics = settings->Current_graphics_kit();
    const EnvironmentDetail* environment = settings->Current_environment_kit();
    if (c.expected_index < 0) {
      EXPECT_EQ(graphics, nullptr);
      EXPECT_EQ(environment, nullptr);
    } else {
      // Comparing addresses shows that the kit points into the list held by the settings and is
      // not a copy.
      EXPECT_EQ(graphics, &settings->Graphics_levels()[c.expected_index]);
      EXPECT_EQ(environment, &settings->Environment_details()[c.expected_index]);
    }
  }
}

TEST_F(SettingsControlTest, CurrentGraphicsKitFallsBackToFirstRecordWhileUnset) {
  SettingsControl* settings = MakeSettings();
  // The two kits treat null differently. Graphics falls back to the first record, Low, and not to
  // the second one chosen at creation, while the environment kit stays null and its callers must
  // check for that.
  settings->Current_graphics_kit(nullptr);
  EXPECT_EQ(settings->Current_graphics_kit(), &settings->Graphics_levels().front());
  settings->Current_environment_kit(nullptr);
  EXPECT_EQ(settings->Current_environment_kit(), nullptr);
  // Auto has no record in the list, so the lookup finds nothing.
  EXPECT_EQ(settings->GetGraphicsLevel(GraphicsQualityLevel::Auto), nullptr);
  // The answer comes from the record of the level. Only Stadium was built with bloom, and Auto,
  // having no record, counts as false.
  EXPECT_TRUE(settings->UseBloomPostEffect(EnvironmentLevel::Stadium));
  EXPECT_FALSE(settings->UseBloomPostEffect(EnvironmentLevel::Rink));
  EXPECT_FALSE(settings->UseBloomPostEffect(EnvironmentLevel::Auto));
}

TEST_F(SettingsControlTest, ScreenOrientationWithoutSettingsIsLandscapeLeft) {
  // This is a static query on the world, so it can be asked before settings exist. The fallback
  // equals the field default, which is why Portrait is needed below to show that the component is
  // really read.
  EXPECT_EQ(SettingsControl::Screen_orientation(*world_), ScreenOrientation::Landscape_left);
  SettingsControl* settings = MakeSettings();
  settings->Screen_target_orientation(ScreenOrientation::Portrait);
  EXPECT_EQ(SettingsControl::Screen_orientation(*world_), ScreenOrientation::Portrait);
}

TEST_F(SettingsControlTest, FirstStartWithEmptyStoreThenQuit) {
  // The managers go into the world before loading, because loading hands the language to the
  // localization manager.
  LocalizationManager* localization = MakeLocalization();
  MakeApplication();
  SettingsControl* settings = MakeSettings();
  settings->LoadAllSettings();
  EXPECT_EQ(settings->Graphics_quality(), GraphicsQualityLevel::Medium);
  EXPECT_EQ(settings->Environment_level(), EnvironmentLevel::Rink);
  EXPECT_TRUE(settings->Check_for_mobile_internet());
  const SystemLanguage device = modules::generic::DeviceSystemLanguage();
  // The device language depends on the machine running the test, so the expectation is computed. A
  // German machine expects German; one set to a language outside the three expects English.
  const bool known = device == SystemLanguage::English || device == SystemLanguage::Russian ||
                     device == SystemLanguage::German;
  EXPECT_EQ(localization->Current_language(), known ? device : SystemLanguage::English);
  EXPECT_EQ(store_->Store().Size(), 0u);  // loading writes nothing

  // Quitting writes the first-run keys even though no change is pending.
  world_->BroadcastQuit();
  const auto disk = OnDisk();
  // The fallback -1 is none of the expected values, so a missing key can't pass as a stored one.
  EXPECT_EQ(disk.GetInt("VELMORA_Intro", -1), 2);
  EXPECT_EQ(disk.GetInt("VELMORA_Check_for_latest_app_version", -1), 1);
  EXPECT_EQ(disk.GetInt("VELMORA_Check_for_latest_bundles_version", -1), 1);
  EXPECT_EQ(disk.GetInt("VELMORA_Check_for_mobile_internet", -1), 1);
  // The text comes from the version field of FakeApplication.
  EXPECT_EQ(disk.GetString("VELMORA_App_version"), "1.4");
  EXPECT_FALSE(settings->Have_changes());
}

TEST_F(SettingsControlTest, QuitKeepsStoredIntroAndSwitches) {
  MakeApplication();
  // 5 differs from the 2 that quitting writes on a first run, so finding it afterwards shows that
  // an existing key is left alone. The missing app version switch still gets its 1.
  store_->SetInt("VELMORA_Intro", 5);
  store_->SetInt("VELMORA_Check_for_mobile_internet", 0);
  SettingsControl* settings = MakeSettings();
  settings->LoadAllSettings();
  EXPECT_FALSE(settings->Check_for_mobile_internet());
  settings->SaveAtQuit();
  const auto disk = OnDisk();
  EXPECT_EQ(disk.GetInt("VELMORA_Intro", -1), 5);
  EXPECT_EQ(disk.GetInt("VELMORA_Check_for_mobile_internet", -1), 0);
  EXPECT_EQ(disk.GetInt("VELMORA_Check_for_latest_app_version", -1), 1);
}

TEST_F(SettingsControlTest, QuitWithoutSettingsWritesTheFirstRunKeys) {
  store_->SetInt("VELMORA_Check_for_latest_bundles_version", 0);
  // The static variant serves a world with no settings component, so the store and the version are
  // passed in. It keeps the same rule: the stored 0 survives, and the absent keys receive 2, 1 and
  // "2.0".
  SettingsControl::SaveAtQuitWithoutSettings(*store_, "2.0");
  const auto disk = OnDisk();
  EXPECT_EQ(disk.GetInt("VELMORA_Intro", -1), 2);
  EXPECT_EQ(disk.GetInt("VELMORA_Check_for_latest_app_version", -1), 1);
  EXPECT_EQ(disk.GetInt("VELMORA_Check_for_latest_bundles_version", -1), 0);
  EXPECT_EQ(disk.GetString("VELMORA_App_version"), "2.0");
}

TEST_F(SettingsControlTest, LoadingTakesStoredValuesOnlyWhereKeysExist) {
  // The stored number 2 selects High. The environment has no key, so it keeps Rink from creation.
  store_->SetInt("VELMORA_Graphics", 2);
  store_->SetInt("VELMORA_Check_for_latest_app_version", 0);
  store_->SetInt("VELMORA_Check_for_latest_bundles_version", 3);  // only 1 reads as true
  SettingsControl* settings = MakeSettings();
  settings->LoadAllSettings();
  EXPECT_EQ(settings->Graphics_quality(), GraphicsQualityLevel::High);
  EXPECT_EQ(settings->Environment_level(), EnvironmentLevel::Rink);
  EXPECT_FALSE(settings->Check_for_latest_app_version());
  EXPECT_FALSE(settings->Check_for_latest_bundles_version());
  EXPECT_TRUE(settings->Check_for_mobile_internet());

  // Levels already chosen are not replaced by loading.
  store_->SetInt("VELMORA_Graphics", 0);
  store_->SetInt("VELMORA_Environment", 2);
  settings->LoadGraphicSettings();
  settings->LoadEnvironmentSettings();
  EXPECT_EQ(settings->Graphics_quality(), GraphicsQualityLevel::High);
  EXPECT_EQ(settings->Environment_level(), EnvironmentLevel::Rink);
}

TEST_F(SettingsControlTest, LanguageIsForcedStoredOrTheDevices) {
  LocalizationManager* localization = MakeLocalization();
  // With no starting language configured, the stored one is used.
  store_->SetInt("VELMORA_Language", static_cast<int32_t>(SystemLanguage::Russian));
  SettingsControl* settings = MakeSettings();
  settings->LoadLanguageSettings();
  EXPECT_EQ(localization->Current_language(), SystemLanguage::Russian);

  SettingsConfiguration forced = testing::ThreeLevels();
  // A configured starting language decides the result by itself. It needs a separate world, since
  // the first settings were already built without one.
  forced.starting_language = SystemLanguage::German;
  engine::World world;
  world.CreateObject("Store")->AddComponent<SettingsStore>(File());
  auto* other_localization =
      world.CreateObject("Localization")
          ->AddComponent<LocalizationManager>(modules::generic::LocalizationTable{});
  other_localization->Language_features(localization->Language_features());
  world.CreateObject("Settings")
      ->AddComponent<SettingsControl>(std::move(forced))
      ->LoadLanguageSettings();
  EXPECT_EQ(other_localization->Current_language(), SystemLanguage::German);

  // The settings receive only the flag. The language that gets saved is read from the localization
  // manager at the time of the save.
  localization->Current_language(SystemLanguage::German);
  settings->AddChange(SettingsChanges::VELMORA_Language);
  settings->SaveAllSettings();
  EXPECT_EQ(store_->GetInt("VELMORA_Language"), static_cast<int32_t>(SystemLanguage::German));
  EXPECT_FALSE(settings->Have_changes());
}

TEST_F(SettingsControlTest, LoadAllRunsInOrderAndResendsOnlyAPressedAcceptedChange) {
  struct Case {
    bool privacy, changes, pressed, sends;
  };
  // Sending needs all three conditions. After the first row, each row turns off exactly one of
  // them, so each is shown to be necessary.
  const Case cases[] = {{true, true, true, true},
                        {false, true, true, false},
                        {true, false, true, false},
                        {true, true, false, false}};
  for (const Case& c : cases) {
    // A new world and log per case keep the calls of one case out of the next.
    engine::World world;
    world.CreateObject("Store")->AddComponent<SettingsStore>(File());
    CallLog log = testing::MakeCallLog();
    world.CreateObject("Models")->AddComponent<FakeModels>(log);
    auto* questionnaire = world.CreateObject("Questionnaire")->AddComponent<FakeQuestionnaire>(log);
    questionnaire->privacy_accepted = c.privacy;
    questionnaire->has_changes = c.changes;
    questionnaire->button_pressed = c.pressed;
    world.CreateObject("Settings")->AddComponent<SettingsControl>()->LoadAllSettings();
    // Models load before the questionnaire, and sending comes last, after the questionnaire values
    // have been loaded.
    Calls expected = {"LoadJumps",   "LoadAvatar",  "LoadTrail",   "LoadAnatomy",
                      "LoadLicense", "LoadPrivacy", "LoadMailing", "LoadQuestionnaire"};
    if (c.sends) expected.push_back("SendQuestionnaire");
    EXPECT_EQ(*log, expected);
  }
}

TEST_F(SettingsControlTest, SaveAllHandlesPendingFlagsInOrder) {
  MakeLocalization();
  world_->CreateObject("Models")->AddComponent<FakeModels>(log_);
  world_->CreateObject("Questionnaire")->AddComponent<FakeQuestionnaire>(log_);
  SettingsControl* settings = MakeSettings();
  // Loading first matches normal use; its eight calls are then cleared so that the log holds only
  // what saving does.
  settings->LoadAllSettings();
  log_->clear();
  settings->Check_for_mobile_internet(false);
  using C = SettingsChanges;
  // A bit mask doesn't remember the order in which flags were added, so the sequence checked below
  // is set by SaveAllSettings alone.
  settings->AddChange(
      C::VELMORA_Questionnaire | C::VELMORA_Accepts_mailing | C::VELMORA_Accepts_privacy_policy |
      C::VELMORA_Accepts_license_agreement | C::VELMORA_Anatomy | C::VELMORA_Trails |
      C::VELMORA_Avatar | C::VELMORA_Jumps_prefered_spin | C::VELMORA_Environment |
      C::VELMORA_Graphics | C::VELMORA_Language | C::VELMORA_Check_for_mobile_internet);
  settings->SaveAllSettings();
  EXPECT_EQ(*log_, (Calls{"SaveJumps", "SaveAvatar", "SaveTrail", "SaveAnatomy", "SaveLicense",
                          "SavePrivacy", "SaveMailing", "SaveQuestionnaire"}));
  // The fakes only log and never touch the flags, so it is the settings that clear them after
  // calling a manager.
  EXPECT_FALSE(settings->Have_changes());
  EXPECT_EQ(store_->GetInt("VELMORA_Check_for_mobile_internet", -1), 0);
  // This switch was not flagged, yet it is stored: one pending general switch causes the others to
  // be written with it.
  EXPECT_EQ(store_->GetInt("VELMORA_Check_for_latest_app_version", -1), 1);
  EXPECT_EQ(store_->GetInt("VELMORA_Graphics", -1), 1);
  EXPECT_EQ(store_->GetInt("VELMORA_Environment", -1), 1);
  EXPECT_TRUE(store_->Has_key("VELMORA_Language"));
}

TEST_F(SettingsControlTest, SaveAllWithNothingPendingWritesNothingAndAbsentOwnersKeepFlags) {
  SettingsControl* settings = MakeSettings();
  settings->SaveAllSettings();
  EXPECT_EQ(store_->Store().Size(), 0u);
  // An untouched store must also stay clean, so that an idle save causes no later flush.
  EXPECT_FALSE(store_->Store().Dirty());

  // The world has no models, localization or questionnaire component, so nobody can save these.
  // The flags have to survive, otherwise the changes would be forgotten before their owner
  // appears.
  settings->AddChange(SettingsChanges::VELMORA_Avatar | SettingsChanges::VELMORA_Language |
                      SettingsChanges::VELMORA_Questionnaire);
  settings->SaveAllSettings();
  EXPECT_EQ(store_->Store().Size(), 0u);
  EXPECT_EQ(settings->Settings_changes(), SettingsChanges::VELMORA_Avatar |
                                              SettingsChanges::VELMORA_Language |
                                              SettingsChanges::VELMORA_Questionnaire);
}

TEST_F(SettingsControlTest, ModulesTurnToQuittingAtQuit) {
  auto* module = world_->CreateObject("Module")->AddComponent<modules::generic::VelmoraModule>();
  EXPECT_EQ(module->Module_state(), ModuleState::Working);
  // The broadcast alone changes the state; the test makes no call on the module itself.
  world_->BroadcastQuit();
  EXPECT_EQ(module->Module_state(), ModuleState::Quitting);
}

}  // namespace
}  // namespace orvant::velmora

namespace orvant::velmora {
namespace {

// Uses TEST and not TEST_F because the fixture supplies a store, and this case needs a world
// without one.
TEST(SettingsControlWithoutStore, NothingIsReadOrWrittenAndChangesStayPending) {
  ::velmora::engine::CaptureSink sink;
  ::velmora::engine::World world;
  auto* settings =
      world.CreateObject("Settings")->AddComponent<SettingsControl>(testing::ThreeLevels());
  settings->LoadAllSettings();
  // Medium comes from the configuration, so the settings remain usable when nothing can be read.
  EXPECT_EQ(settings->Graphics_quality(), GraphicsQualityLevel::Medium);
  settings->AddChange(SettingsChanges::VELMORA_Check_for_mobile_internet);
  settings->SaveGeneralSettings();
  // The setter raises the graphics flag by itself; no AddChange call is made for it.
  settings->Graphics_quality(GraphicsQualityLevel::High);
  // Quitting without a store must neither fail nor clear the flags, because nothing was saved.
  world.BroadcastQuit();
  EXPECT_TRUE(settings->HasChange(SettingsChanges::VELMORA_Check_for_mobile_internet));
  EXPECT_TRUE(settings->HasChange(SettingsChanges::VELMORA_Graphics));
  EXPECT_TRUE(sink.Contains(::velmora::engine::Severity::Error, "no settings store"));
}

}  // namespace
}  // namespace orvant::velmora
