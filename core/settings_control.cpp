/*
 * Holds the graphics and environment levels and the general switches, moves them between memory
 * and the settings store, and picks levels by device memory and measured frame rate. Other parts
 * of the application are reached through links looked up in the world when needed, and a missing
 * link is skipped. Pending changes are kept as flags: a save writes the values and then clears its
 * flags, and quitting saves what is still flagged before it flushes the store.
 * ApplyStartingVisualization checks memory, restores stored levels and starts the detection
 * coroutine when either level was not stored. SetVisualization applies a pair of levels and saves
 * both.
 */
#include "core/settings_control.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <type_traits>
#include <utility>

#include "core/find_link.h"
#include "core/localization_links.h"
#include "core/settings_layers.h"
#include "core/settings_links.h"
#include "core/settings_store.h"
#include "engine/core/check.h"
#include "engine/core/diagnostics.h"
#include "engine/core/scene_object.h"
#include "engine/core/world.h"
#include "engine/platform/system_info.h"

namespace orvant::velmora {

namespace {

using modules::generic::SystemLanguage;

// Gives the name under which SetVisualization selects a renderer quality level. Values such as
// Auto have no name and yield an empty view, which leaves the renderer's level alone.
std::string_view QualityLevelName(GraphicsQualityLevel quality) {
  switch (quality) {
    case GraphicsQualityLevel::Low:
      return "Low";
    case GraphicsQualityLevel::Medium:
      return "Medium";
    case GraphicsQualityLevel::High:
      return "High";
    default:
      return {};
  }
}

// The cap DetectQuality puts on both the graphics and the environment scale when it raises a
// level: from 2, min(2 + 1, 2) stays at 2.
constexpr int32_t kHighestLevel = 2;

}  // namespace

// The configuration is taken by value, so its lists and clips can be moved out of this private
// copy. The current records are not chosen here but in OnCreated.
SettingsControl::SettingsControl(SettingsConfiguration configuration)
    : intro_mode_(configuration.intro_mode),
      screen_target_orientation_(configuration.screen_target_orientation),
      starting_language_(configuration.starting_language),
      check_graphics_by_available_memory_(configuration.check_graphics_by_available_memory),
      check_environment_by_available_memory_(configuration.check_environment_by_available_memory),
      audio_clip_press_button_generic_(std::move(configuration.audio_clip_press_button_generic)),
      audio_clip_press_button_modal_(std::move(configuration.audio_clip_press_button_modal)),
      audio_clip_press_button_back_(std::move(configuration.audio_clip_press_button_back)),
      audio_clip_press_button_control_(std::move(configuration.audio_clip_press_button_control)),
      audio_clip_swipe_screen_(std::move(configuration.audio_clip_swipe_screen)),
      slider_texture_memory_format_(configuration.slider_texture_memory_format),
      slider_texture_compression_type_(configuration.slider_texture_compression_type),
      graphics_levels_(std::move(configuration.graphics_levels)),
      environment_details_(std::move(configuration.environment_details)),
      quality_levels_(std::move(configuration.quality_levels)),
      target_platform_features_(std::move(configuration.target_platform_features)) {}

// Can be null, so callers test the result before they use it.
SettingsStore* SettingsControl::Store() const { return SettingsStore::Instance(World()); }

// --- creation and quit ---

void SettingsControl::OnCreated() {
  // An object that is not the registered instance must neither turn the screen nor choose records.
  if (!Is_instance()) return;
  // A phone turns to the requested orientation; on the desktop the window's shape
  // decides, so nothing is forced there.
  const RuntimePlatform platform = CurrentRuntimePlatform();
  if (platform == RuntimePlatform::Android || platform == RuntimePlatform::IPhone) {
    if (auto* screen = FindLink<SettingsScreenLink>(World())) {
      screen->Orientation(screen_target_orientation_);
    }
  }
  // The second record is the middle level the application starts with; a shorter list
  // starts with its first record, an empty one with none.
  const auto initial = [](std::size_t size) -> std::optional<std::size_t> {
    if (size >= 2) return 1;
    if (size == 1) return 0;
    return std::nullopt;
  };
  // Positions are kept instead of pointers; the getters turn them into record addresses on each
  // call. The lists must therefore not shrink below a stored position.
  current_graphics_kit_ = initial(graphics_levels_.size());
  current_environment_kit_ = initial(environment_details_.size());
}

// Only the registered instance saves, so another object of this class cannot write its own values
// over the real ones.
void SettingsControl::OnQuit() {
  if (Is_instance()) SaveAtQuit();
}

// Fills in the keys that are still missing, then saves what is flagged, then flushes. The order
// matters because the flags added first are what SaveAllSettings acts on.
void SettingsControl::SaveAtQuit() {
  SettingsStore* store = Store();
  if (!store) {
    engine::Log(engine::Severity::Error, "Settings cannot be saved at quit: no settings store");
    return;
  }
  // A switch that was never stored is flagged as changed even if nobody touched it, so that its
  // present value gets a key in the store.
  for (SettingsChanges change : {SettingsChanges::VELMORA_Check_for_latest_app_version,
                                 SettingsChanges::VELMORA_Check_for_latest_bundles_version,
                                 SettingsChanges::VELMORA_Check_for_mobile_internet}) {
    if (!store->Has_key(SettingsKeyName(change))) AddChange(change);
  }
  // Written only when the key is absent, so an intro mode stored earlier survives the quit.
  if (!store->Has_key(SettingsKeyName(SettingsChanges::VELMORA_Intro))) {
    store->SetInt(SettingsKeyName(SettingsChanges::VELMORA_Intro),
                  static_cast<int32_t>(IntroMode::Skip));
  }
  // The version is written again at each quit. Without an application manager the previously
  // stored version stays as it was.
  if (auto* application = FindLink<SettingsApplicationLink>(World())) {
    store->SetString(SettingsKeyName(SettingsChanges::VELMORA_App_version),
                     application->Application_version());
  } else {
    engine::Log(engine::Severity::Warning,
                "Application version not stored at quit: no application manager");
  }
  SaveAllSettings();
  // Comes last so that the one flush covers every value set above.
  store->Flush();
}

// Does the quit work with its arguments alone and reads no member, so it can serve when there are
// no settings values to save. The caller supplies a valid store.
void SettingsControl::SaveAtQuitWithoutSettings(SettingsStore& store,
                                                std::string_view application_version) {
  for (SettingsChanges change : {SettingsChanges::VELMORA_Check_for_latest_app_version,
                                 SettingsChanges::VELMORA_Check_for_latest_bundles_version,
                                 SettingsChanges::VELMORA_Check_for_mobile_internet}) {
    // There is no field to read here, so a missing switch is stored as true; a stored false is
    // kept.
    if (!store.Has_key(SettingsKeyName(change))) store.SetBool(SettingsKeyName(change), true);
  }
  if (!store.Has_key(SettingsKeyName(SettingsChanges::VELMORA_Intro))) {
    store.SetInt(SettingsKeyName(SettingsChanges::VELMORA_Intro),
                 static_cast<int32_t>(IntroMode::Skip));
  }
  store.SetString(SettingsKeyName(SettingsChanges::VELMORA_App_version), application_version);
  store.Flush();
}

// --- properties ---

ScreenOrientation SettingsControl::Screen_orientation(engine::World& world) {
  // With no instance the answer is Landscape_left, the same as the default in
  // SettingsConfiguration.
  const SettingsControl* settings = Instance(world);
  return settings ? settings->screen_target_orientation_ : ScreenOrientation::Landscape_left;
}

// Sets the field and the current record before calling SetVisualization, which stores the field.
// The environment level is applied and saved along with it. A level without a record clears the
// current record.
void SettingsControl::Graphics_quality(GraphicsQualityLevel quality) {
  graphics_quality_ = quality;
  Current_graphics_kit(GetGraphicsLevel(quality));
  SetVisualization(quality, environment_level_);
}

// Applies the level but, unlike the graphics setter, neither flags nor saves it; the level reaches
// the store through a later SetVisualization or SaveEnvironmentSettings.
void SettingsControl::Environment_level(EnvironmentLevel level) {
  environment_level_ = level;
  Current_environment_kit(GetEnvironmentLevel(level));
  if (auto* environment = FindLink<SettingsEnvironmentLink>(World())) {
    environment->ApplyEnvironmentLevel(level);
  }
}

// Falls back to the first record when none is chosen, so null means the list is empty. The
// environment getter below has no such fallback.
const GraphicsQuality* SettingsControl::Current_graphics_kit() const {
  if (current_graphics_kit_) return &graphics_levels_[*current_graphics_kit_];
  return graphics_levels_.empty() ? nullptr : &graphics_levels_.front();
}

// The pointer must refer to an element of graphics_levels_, as the result of GetGraphicsLevel
// does; a copy of a record will not do. Null clears the choice.
void SettingsControl::Current_graphics_kit(const GraphicsQuality* kit) {
  if (!kit) {
    current_graphics_kit_.reset();
    return;
  }
  // The address range is tested before the subtraction below, which has a meaning only inside one
  // array. A pointer to the third record gives position 2.
  VELMORA_CHECK_OR_RETURN(kit >= graphics_levels_.data() &&
                          kit < graphics_levels_.data() + graphics_levels_.size());
  current_graphics_kit_ = static_cast<std::size_t>(kit - graphics_levels_.data());
}

// Null means that no record is chosen, so callers have to test for it even when the list has
// entries.
const EnvironmentDetail* SettingsControl::Current_environment_kit() const {
  return current_environment_kit_ ? &environment_details_[*current_environment_kit_] : nullptr;
}

// Follows the same rule as the graphics setter: null clears, and any other pointer must lie inside
// environment_details_.
void SettingsControl::Current_environment_kit(const EnvironmentDetail* kit) {
  if (!kit) {
    current_environment_kit_.reset();
    return;
  }
  VELMORA_CHECK_OR_RETURN(kit >= environment_details_.data() &&
                          kit < environment_details_.data() + environment_details_.size());
  current_environment_kit_ = static_cast<std::size_t>(kit - environment_details_.data());
}

// The first record with the level wins, so a later duplicate is never returned. The result points
// into the list, which is what lets it be passed to Current_graphics_kit.
const GraphicsQuality* SettingsControl::GetGraphicsLevel(GraphicsQualityLevel quality) const {
  for (const GraphicsQuality& record : graphics_levels_) {
    if (record.Quality == quality) return &record;
  }
  return nullptr;
}

const EnvironmentDetail* SettingsControl::GetEnvironmentLevel(EnvironmentLevel level) const {
  for (const EnvironmentDetail& record : environment_details_) {
    if (record.Environment_level == level) return &record;
  }
  return nullptr;
}

// A level without a record counts as having no bloom.
bool SettingsControl::UseBloomPostEffect(EnvironmentLevel environment_quality) const {
  const EnvironmentDetail* record = GetEnvironmentLevel(environment_quality);
  return record && record->Use_bloom;
}

// These getters resolve the layer name on each call and keep no number.
int SettingsControl::Model_layer_ID() const { return SettingsLayers::NameToLayer(model_layer_); }
int SettingsControl::Trail_layer_ID() const { return SettingsLayers::NameToLayer(trail_layer_); }
int SettingsControl::Axle_layer_ID() const { return SettingsLayers::NameToLayer(axle_layer_); }
int SettingsControl::Edge_layer_ID() const { return SettingsLayers::NameToLayer(edge_layer_); }
int SettingsControl::Camera_layer_ID() const { return SettingsLayers::NameToLayer(camera_layer_); }
int SettingsControl::Anatomy_layer_ID() const {
  return SettingsLayers::NameToLayer(anatomy_layer_);
}

// The application's figure comes first and the platform's is the fallback. If neither is there the
// result is 0, which is below any positive minimum in the memory tests.
int32_t SettingsControl::System_memory_in_megabytes() const {
  if (const auto* application = FindLink<SettingsApplicationLink>(World())) {
    return application->System_memory_in_megabytes();
  }
  const auto memory = engine::platform::SystemInfo::Memory();
  if (!memory) return 0;
  // The 64-bit total is capped before it is narrowed: 3000000000 would become 2147483647 instead
  // of wrapping to a negative number.
  return static_cast<int32_t>(
      std::min<int64_t>(memory->total_megabytes, std::numeric_limits<int32_t>::max()));
}

// --- loading ---

void SettingsControl::LoadAllSettings() {
  // Loads this class's own values first, then asks the models and the questionnaire to load
  // theirs. Either of those links may be missing, and its part is then skipped.
  LoadGeneralSettings();
  LoadLanguageSettings();
  LoadGraphicSettings();
  LoadEnvironmentSettings();
  if (auto* models = FindLink<SettingsModelsLink>(World())) {
    models->LoadJumpsSettings();
    models->LoadAvatarSettings();
    models->LoadTrailSettings();
    models->LoadAnatomySettings();
  }
  if (auto* questionnaire = FindLink<SettingsQuestionnaireLink>(World())) {
    questionnaire->LoadLicenseAgreementSettings();
    questionnaire->LoadPrivacyPolicySettings();
    questionnaire->LoadMailingSettings();
    questionnaire->LoadQuestionnaireSettings();
    // Asked only after the four loads above, so that the answers reflect what was loaded. The
    // questionnaire is sent only if the privacy policy is accepted, there are changes and the
    // button was pressed.
    if (questionnaire->Privacy_policy_accepted() && questionnaire->Questionnaire_has_changes() &&
        questionnaire->Questionnaire_button_pressed()) {
      questionnaire->SendUserQuestionnaireToDatabase();
    }
  }
}

void SettingsControl::LoadGeneralSettings() {
  const SettingsStore* store = Store();
  if (!store) return;
  // A key that is absent leaves the field at the value it already has, so the fields' initial
  // values act as defaults.
  const auto load = [store](SettingsChanges change, bool& field) {
    const std::string_view key = SettingsKeyName(change);
    if (store->Has_key(key)) field = store->GetBool(key);
  };
  load(SettingsChanges::VELMORA_Check_for_latest_app_version, check_for_latest_app_version_);
  load(SettingsChanges::VELMORA_Check_for_latest_bundles_version,
       check_for_latest_bundles_version_);
  load(SettingsChanges::VELMORA_Check_for_mobile_internet, check_for_mobile_internet_);
}

void SettingsControl::LoadLanguageSettings() {
  auto* localization = FindLink<LocalizationLink>(World());
  if (!localization) return;
  SystemLanguage language = starting_language_;
  if (language == SystemLanguage::Unknown) {
    const SettingsStore* store = Store();
    const std::string_view key = SettingsKeyName(SettingsChanges::VELMORA_Language);
    // A stored language wins over the device's; with no store or no key the device decides.
    language = store && store->Has_key(key)
                   ? modules::generic::SystemLanguageFromInt(store->GetInt(key))
                   : modules::generic::DeviceSystemLanguage();
  }
  localization->Current_language(language);
}

void SettingsControl::LoadGraphicSettings() {
  // Fills the level only while it is still Auto, so a level set earlier is not overwritten. Only
  // the field changes here: the current record and the renderer are left to the setters.
  if (graphics_quality_ != GraphicsQualityLevel::Auto) return;
  const SettingsStore* store = Store();
  const std::string_view key = SettingsKeyName(SettingsChanges::VELMORA_Graphics);
  // The stored number is the enum value written by SaveGraphicsSettings, so renumbering the levels
  // would change the meaning of values already stored.
  graphics_quality_ = store && store->Has_key(key)
                          ? static_cast<GraphicsQualityLevel>(store->GetInt(key))
                          : GraphicsQualityLevel::Medium;
}

void SettingsControl::LoadEnvironmentSettings() {
  // The same guard as for graphics: a level that is no longer Auto is kept, and Rink is used when
  // nothing is stored.
  if (environment_level_ != EnvironmentLevel::Auto) return;
  const SettingsStore* store = Store();
  const std::string_view key = SettingsKeyName(SettingsChanges::VELMORA_Environment);
  environment_level_ = store && store->Has_key(key)
                           ? static_cast<EnvironmentLevel>(store->GetInt(key))
                           : EnvironmentLevel::Rink;
}

// --- saving ---

void SettingsControl::StoreSwitch(SettingsChanges change, bool value) {
  if (SettingsStore* store = Store()) store->SetBool(SettingsKeyName(change), value);
}

// Without a store a save writes nothing and its flags stay pending.
void SettingsControl::SaveGeneralSettings() {
  // Without this test the flags would be cleared at the end although StoreSwitch had written
  // nothing.
  if (!Store()) return;
  StoreSwitch(SettingsChanges::VELMORA_Check_for_latest_app_version, check_for_latest_app_version_);
  StoreSwitch(SettingsChanges::VELMORA_Check_for_latest_bundles_version,
              check_for_latest_bundles_version_);
  StoreSwitch(SettingsChanges::VELMORA_Check_for_mobile_internet, check_for_mobile_internet_);
  // All three switches were written, so all three flags go, whichever of them was set.
  RemoveChange(kGeneralSettingsChanges);
}

void SettingsControl::SaveLanguageSettings() {
  const auto* localization = FindLink<LocalizationLink>(World());
  SettingsStore* store = Store();
  // The language is owned by the localization, so both it and the store are needed; if one is
  // missing the flag stays set for a later save.
  if (!localization || !store) return;
  store->SetInt(SettingsKeyName(SettingsChanges::VELMORA_Language),
                static_cast<int32_t>(localization->Current_language()));
  RemoveChange(SettingsChanges::VELMORA_Language);
}

void SettingsControl::SaveGraphicsSettings() {
  SettingsStore* store = Store();
  if (!store) return;
  store->SetInt(SettingsKeyName(SettingsChanges::VELMORA_Graphics),
                static_cast<int32_t>(graphics_quality_));
  RemoveChange(SettingsChanges::VELMORA_Graphics);
}

void SettingsControl::SaveEnvironmentSettings() {
  SettingsStore* store = Store();
  if (!store) return;
  store->SetInt(SettingsKeyName(SettingsChanges::VELMORA_Environment),
                static_cast<int32_t>(environment_level_));
  RemoveChange(SettingsChanges::VELMORA_Environment);
}

// Writes only the groups that are flagged. It does not flush the store; SaveAtQuit does that after
// this returns.
void SettingsControl::SaveAllSettings() {
  if (!Store()) {
    engine::Log(engine::Severity::Error, "Settings cannot be saved: no settings store");
    return;
  }
  if (HasChange(kGeneralSettingsChanges)) SaveGeneralSettings();
  if (HasChange(SettingsChanges::VELMORA_Language) && FindLink<LocalizationLink>(World())) {
    SaveLanguageSettings();
  }
  if (HasChange(SettingsChanges::VELMORA_Graphics)) SaveGraphicsSettings();
  if (HasChange(SettingsChanges::VELMORA_Environment)) SaveEnvironmentSettings();

  if (auto* models = FindLink<SettingsModelsLink>(World())) {
    // Pairs each flag with the member function that saves its group, so a new group needs only
    // another row. If the link is missing, these flags stay pending.
    const std::pair<SettingsChanges, void (SettingsModelsLink::*)()> saves[] = {
        {SettingsChanges::VELMORA_Jumps_prefered_spin, &SettingsModelsLink::SaveJumpsSettings},
        {SettingsChanges::VELMORA_Avatar, &SettingsModelsLink::SaveAvatarSettings},
        {SettingsChanges::VELMORA_Trails, &SettingsModelsLink::SaveTrailSettings},
        {SettingsChanges::VELMORA_Anatomy, &SettingsModelsLink::SaveAnatomySettings},
    };
    for (const auto& [change, save] : saves) {
      if (!HasChange(change)) continue;
      (models->*save)();
      // This class clears the flag itself once the linked save has returned.
      RemoveChange(change);
    }
  }
  if (auto* questionnaire = FindLink<SettingsQuestionnaireLink>(World())) {
    // The same pairing for the questionnaire's groups, kept apart because the functions belong to
    // another link type.
    const std::pair<SettingsChanges, void (SettingsQuestionnaireLink::*)()> saves[] = {
        {SettingsChanges::VELMORA_Accepts_license_agreement,
         &SettingsQuestionnaireLink::SaveLicenseAgreementSettings},
        {SettingsChanges::VELMORA_Accepts_privacy_policy,
         &SettingsQuestionnaireLink::SavePrivacyPolicySettings},
        {SettingsChanges::VELMORA_Accepts_mailing, &SettingsQuestionnaireLink::SaveMailingSettings},
        {SettingsChanges::VELMORA_Questionnaire,
         &SettingsQuestionnaireLink::SaveQuestionnaireSettings},
    };
    for (const auto& [change, save] : saves) {
      if (!HasChange(change)) continue;
      (questionnaire->*save)();
      RemoveChange(change);
    }
  }
}

// --- quality ---

void SettingsControl::SetVisualization(GraphicsQualityLevel specific_graphics_quality,
                                       EnvironmentLevel specific_environment_level) {
  // Applies the levels passed in, but the saves at the end write graphics_quality_ and
  // environment_level_. Callers must therefore set those fields to the same levels first.
  const std::string_view name = QualityLevelName(specific_graphics_quality);
  if (!name.empty()) quality_levels_.SetCurrentByName(name, &World());
  if (auto* post_processing = FindLink<SettingsPostProcessingLink>(World())) {
    post_processing->ApplyPostProcessing();
  }
  if (auto* environment = FindLink<SettingsEnvironmentLink>(World())) {
    environment->ApplyEnvironmentLevel(specific_environment_level);
  }
  if (auto* lighting = FindLink<SettingsLightingLink>(World())) {
    lighting->SetQuality(specific_graphics_quality);
  }
  // Flags first, then saves: with a store the two saves clear the flags at once, and without one
  // they return early and the flags remain pending.
  AddChange(SettingsChanges::VELMORA_Graphics | SettingsChanges::VELMORA_Environment);
  SaveGraphicsSettings();
  SaveEnvironmentSettings();
}

void SettingsControl::CheckForAvailableSettingsDependingOnDeviceSystemMemory() {
  // Marks each record as available or not, reports that to the interface link, lowers the current
  // levels where needed and finally brings the current records into line.
  const int32_t memory = System_memory_in_megabytes();
  auto* availability = FindLink<SettingsAvailabilityLink>(World());
  bool unloaded = false;
  // Asks for unused assets to be unloaded as soon as one record needs more memory than the device
  // has. The flag is shared by both loops, so this happens at most once per call, and it does not
  // depend on the two memory check switches.
  const auto unload_once = [&](int32_t min_memory) {
    if (unloaded || min_memory <= memory) return;
    unloaded = true;
    if (auto* application = FindLink<SettingsApplicationLink>(World())) {
      application->UnloadUnusedAssets();
    }
  };
  // A level the device cannot hold pulls the current level below it, never raises it,
  // whatever the order of the records.
  const auto lower_below = [](auto& current, auto record_level, auto floor) {
    // With the current level at 2 and records 1 and 2 both too large, the order 2, 1 steps to 1
    // and then 0, while the order 1, 2 goes straight to 0 and stays there.
    const int32_t level = static_cast<int32_t>(record_level);
    if (static_cast<int32_t>(current) >= level) {
      current = static_cast<std::remove_reference_t<decltype(current)>>(
          std::max(level - 1, static_cast<int32_t>(floor)));
    }
  };

  for (GraphicsQuality& record : graphics_levels_) {
    unload_once(record.Min_memory_in_megabytes);
    // With the check switched off every record counts as available. With it on, 3000 MB against a
    // minimum of 4000 makes the record unavailable, while an equal amount is enough.
    record.Available_on_device =
        !(check_graphics_by_available_memory_ && memory < record.Min_memory_in_megabytes);
    if (!record.Available_on_device) {
      lower_below(graphics_quality_, record.Quality, GraphicsQualityLevel::Low);
    }
    if (availability) {
      availability->ShowGraphicsQualityAvailable(record.Quality, record.Available_on_device);
    }
  }
  for (EnvironmentDetail& record : environment_details_) {
    unload_once(record.Min_memory_in_megabytes);
    record.Available_on_device =
        !(check_environment_by_available_memory_ && memory < record.Min_memory_in_megabytes);
    if (!record.Available_on_device) {
      lower_below(environment_level_, record.Environment_level, EnvironmentLevel::Ice);
    }
    if (availability) {
      availability->ShowEnvironmentAvailable(record.Environment_level, record.Available_on_device);
    }
  }
  // The current records follow the levels.
  if (graphics_quality_ != GraphicsQualityLevel::Auto && GetGraphicsLevel(graphics_quality_)) {
    // Reached only if the level has a record, because passing null would clear the current record
    // instead of keeping it.
    Current_graphics_kit(GetGraphicsLevel(graphics_quality_));
  }
  if (environment_level_ != EnvironmentLevel::Auto && GetEnvironmentLevel(environment_level_)) {
    Current_environment_kit(GetEnvironmentLevel(environment_level_));
  }
}

engine::TaskHandle SettingsControl::CheckForSuitableVisualization(bool change_quality,
                                                                  bool use_burden) {
  // The detection spans several frames, so the levels can still change after this call returns;
  // the handle stands for the running task.
  return StartTask(DetectQuality(change_quality, use_burden));
}

engine::TaskHandle SettingsControl::ApplyStartingVisualization() {
  // Runs before the stored levels are applied, so the records' availability is already known when
  // they are.
  CheckForAvailableSettingsDependingOnDeviceSystemMemory();
  const SettingsStore* store = Store();
  const std::string_view environment_key = SettingsKeyName(SettingsChanges::VELMORA_Environment);
  const std::string_view graphics_key = SettingsKeyName(SettingsChanges::VELMORA_Graphics);
  // Both answers are taken before any setter runs. Graphics_quality saves both levels, so asking
  // afterwards would find an environment key that was only just written and would skip the
  // detection.
  const bool environment_stored = store && store->Has_key(environment_key);
  const bool graphics_stored = store && store->Has_key(graphics_key);
  // The environment goes first because Graphics_quality applies and saves the environment level
  // held at that moment.
  if (environment_stored)
    Environment_level(static_cast<EnvironmentLevel>(store->GetInt(environment_key)));
  if (graphics_stored)
    Graphics_quality(static_cast<GraphicsQualityLevel>(store->GetInt(graphics_key)));
  // With both levels stored nothing needs measuring, and the caller gets an empty handle.
  if (environment_stored && graphics_stored) return {};
  // Reached when at least one level is missing. The detection then chooses both again, so a single
  // stored level does not hold.
  return CheckForSuitableVisualization(true, true);
}

void SettingsControl::SetBurden(bool is_active) {
  if (auto* environment = FindLink<SettingsEnvironmentLink>(World())) {
    // The link is only an interface; its scene object can be reached only if the implementing
    // class is also an engine component.
    if (auto* component = dynamic_cast<engine::Component*>(environment)) {
      engine::SceneObject& object = component->Object();
      if (is_active && !object.Active_self()) object.SetActive(true);
      // A skater opened while the detection measured keeps its surroundings.
      if (!is_active && !environment->Environment_in_use()) object.SetActive(false);
    }
  }
  // The checking camera follows the burden even when no environment link was found.
  if (auto* camera = FindLink<SettingsCheckingCameraLink>(World())) {
    camera->EnableCheckingCamera(is_active);
  }
}

// Sets the highest levels that memory allows, optionally switches on the extra load, measures the
// frame rate over a run of frames and then moves each level by one step at most. With
// change_quality false it only measures and leaves the levels alone.
engine::Task SettingsControl::DetectQuality(bool change_quality, bool use_burden) {
  const int32_t memory = System_memory_in_megabytes();
  // A missing record counts as not allowed. The memory test applies here even if the memory check
  // switches are off.
  const auto allows = [memory](const auto* record) {
    return record != nullptr && memory >= record->Min_memory_in_megabytes;
  };

  // Starts from the top so that the measurement sees the heaviest setting; Rink and Medium are the
  // fallbacks.
  if (change_quality) {
    Environment_level(allows(GetEnvironmentLevel(EnvironmentLevel::Stadium))
                          ? EnvironmentLevel::Stadium
                          : EnvironmentLevel::Rink);
    graphics_quality_ = allows(GetGraphicsLevel(GraphicsQualityLevel::High))
                            ? GraphicsQualityLevel::High
                            : GraphicsQualityLevel::Medium;
    Current_graphics_kit(GetGraphicsLevel(graphics_quality_));
    SetVisualization(graphics_quality_, environment_level_);
  }
  if (use_burden) {
    SetBurden(true);
    // Lets some frames pass after the load is switched on, so that the cost of activating it stays
    // out of the measurement.
    co_await engine::Frames(skip_frames_to_detect_quality_);
  }

  // Unscaled time is used so that a slowed or sped-up game clock does not distort the rate.
  const double start = World().Time().Unscaled_time();
  co_await engine::Frames(skip_frames_to_change_quality_);
  const double elapsed = World().Time().Unscaled_time() - start;
  // Frames that took no time (a paused clock) measure nothing; the levels stay.
  last_measured_frame_rate_.reset();
  if (elapsed > 0.0) {
    // Frames divided by seconds, rounded to the nearest whole number: 30 frames in 0.8 seconds are
    // 37.5 and give 38.
    last_measured_frame_rate_ =
        static_cast<int32_t>(std::lround(skip_frames_to_change_quality_ / elapsed));
  } else {
    engine::Log(engine::Severity::Warning, "Frame rate not measured: no time passed");
  }

  if (change_quality && last_measured_frame_rate_) {
    const int32_t rate = *last_measured_frame_rate_;
    const auto* application = FindLink<SettingsApplicationLink>(World());
    // The default limits stand in when no application manager is there to supply its own.
    const int32_t lowest = application ? application->Lowest_frame_rate() : kDefaultLowestFrameRate;
    const int32_t good = application ? application->Good_frame_rate() : kDefaultGoodFrameRate;
    const int32_t quality = static_cast<int32_t>(graphics_quality_);
    const int32_t environment = static_cast<int32_t>(environment_level_);
    // Too slow: both levels drop one step and stop at 0, so 2 and 1 become 1 and 0. A rate from
    // the lowest up to just below the good one changes neither.
    if (rate < lowest) {
      graphics_quality_ = static_cast<GraphicsQualityLevel>(std::max(quality - 1, 0));
      environment_level_ = static_cast<EnvironmentLevel>(std::max(environment - 1, 0));
    } else if (rate >= good) {
      const auto next_environment =
          static_cast<EnvironmentLevel>(std::min(environment + 1, kHighestLevel));
      // Each scale rises on its own, so one can go up while the other is held back by memory or by
      // a missing record.
      if (allows(GetEnvironmentLevel(next_environment))) environment_level_ = next_environment;
      const auto next_quality =
          static_cast<GraphicsQualityLevel>(std::min(quality + 1, kHighestLevel));
      if (allows(GetGraphicsLevel(next_quality))) graphics_quality_ = next_quality;
    }
  }
  // The load is taken away before the final levels are applied below.
  if (use_burden) SetBurden(false);
  if (change_quality) {
    // The current records follow the levels the measurement settled on.
    Current_graphics_kit(GetGraphicsLevel(graphics_quality_));
    Current_environment_kit(GetEnvironmentLevel(environment_level_));
    // Applies the final pair and saves it over the trial levels that the first SetVisualization
    // call stored.
    SetVisualization(graphics_quality_, environment_level_);
  }
}

}  // namespace orvant::velmora
