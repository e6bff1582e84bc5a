/*
 * Builds the application on a host and exposes its running state as JSON text. BuildVelmora
 * completes the levels configuration, registers the levels, puts the state component on an object
 * kept across level changes, and then loads the start level. That component hands the host's
 * registry one getter per field. A getter captures only the world pointer and reads through it
 * when called, so the fields follow whichever level is loaded. The helper functions return
 * finished JSON fragments, with a fallback such as null, "None" or 0 when the object they need is
 * absent.
 */
#include "apps/velmora/velmora_setup.h"

#include <cmath>
#include <functional>
#include <limits>
#include <string_view>
#include <vector>

#include "app/application_manager.h"
#include "app/level_manager_main.h"
#include "camera/animation_camera_control.h"
#include "core/element_names.h"
#include "core/model_figure_skater_details.h"
#include "core/settings_changes.h"
#include "core/settings_store.h"
#include "engine/core/instance_component.h"
#include "engine/core/scene_object.h"
#include "engine/core/transform.h"
#include "engine/host/state_registry.h"
#include "engine/ui/button.h"
#include "engine/ui/text.h"
#include "model/model.h"
#include "model/models_control.h"
#include "presentation/localization_manager.h"
#include "ui/canvas_dialog.h"
#include "viewer/canvas_animations.h"
#include "viewer/canvas_info.h"
#include "viewer/study_control.h"

namespace orvant::velmora::scenes {
namespace {

using engine::SceneObject;

// The switch has no default, so a compiler that checks enumerations can point out a state added
// later. "Unknown" is reached only by a value outside the three cases.
std::string_view StateName(ApplicationState state) {
  switch (state) {
    case ApplicationState::Working:
      return "Working";
    case ApplicationState::Paused:
      return "Paused";
    case ApplicationState::Quitting:
      return "Quitting";
  }
  return "Unknown";
}

// Every VELMORA_ key the store holds, with its value as stored.
std::string SettingsJson(engine::World& world) {
  const SettingsStore* settings = SettingsStore::Instance(world);
  // Without a store the field is an empty object, not null as in the player, study and camera
  // fields, so a reader can look up keys without a null check.
  if (settings == nullptr) return "{}";
  const engine::platform::KeyValueStore& store = settings->Store();
  std::string json = "{";
  bool first = true;
  // The table sets both the order of the output and which keys can appear in it: a stored key that
  // the table doesn't name is not written.
  for (const SettingsChangeName& entry : kSettingsChangeNames) {
    // Keys that were never stored are left out, so a fallback value can't be mistaken for a stored
    // one.
    if (!store.Has_key(entry.name)) continue;
    // The store is not asked for a value's type; it is probed through fallbacks instead. A
    // GetString that hands this marker back means the value is not text, and a GetFloat that hands
    // NaN back means it is not a float either, which leaves an integer.
    constexpr std::string_view kNotText = "\x01";
    std::string value;
    const std::string text = store.GetString(entry.name, kNotText);
    if (text != kNotText) {
      value = engine::host::JsonString(text);
    } else if (std::isnan(store.GetFloat(entry.name, std::numeric_limits<float>::quiet_NaN()))) {
      value = engine::host::JsonNumber(static_cast<double>(store.GetInt(entry.name)));
    } else {
      // The probe above has already shown that this read gives a number, so no fallback is passed.
      value = engine::host::JsonNumber(static_cast<double>(store.GetFloat(entry.name)));
    }
    // The comma goes before every entry but the first written one. With a = 1 stored, b absent and
    // c = "x", the result is {"a":1,"c":"x"}.
    json += (first ? "" : ",") + engine::host::JsonString(entry.name) + ":" + value;
    first = false;
  }
  return json + "}";
}

// The state dump's names of the main level's and the player's enumerations.
std::string_view SpeedStateName(CanvasAnimations::SpeedState state) {
  using Speed = CanvasAnimations::SpeedState;
  switch (state) {
    case Speed::Pause:
      return "Pause";
    case Speed::Play_0_25:
      return "Play_0_25";
    case Speed::Play_0_50:
      return "Play_0_50";
    case Speed::Play_0_75:
      return "Play_0_75";
    case Speed::Play:
      return "Play";
  }
  return "Unknown";
}

std::string_view VisibilityStateName(CanvasAnimations::VisibilityState state) {
  using Visibility = CanvasAnimations::VisibilityState;
  switch (state) {
    case Visibility::Anatomy:
      return "Anatomy";
    case Visibility::Model:
      return "Model";
    case Visibility::Complex:
      return "Complex";
  }
  return "Unknown";
}

// Indexed by the numeric value of OutlookMode, so the order here must match the enumeration's: 0
// gives "Random", 4 "Front", 10 "Right_back". A mode inserted in the middle of the enumeration
// needs its name at the same place.
constexpr std::string_view kOutlookNames[] = {"Random",    "Left",        "Right",     "Top",
                                              "Front",     "Back",        "Bottom",    "Left_front",
                                              "Left_back", "Right_front", "Right_back"};

std::string_view OutlookName(OutlookMode mode) {
  // The unsigned cast turns a negative value into a very large index, so the one comparison below
  // covers both ends of the table; 11 and above also give "Unknown".
  const auto index = static_cast<std::size_t>(mode);
  return index < std::size(kOutlookNames) ? kOutlookNames[index] : "Unknown";
}

// The player: its states and the current model's time (null without a player).
std::string PlayerJson(engine::World& world) {
  using engine::host::JsonBool;
  using engine::host::JsonNumber;
  using engine::host::JsonString;
  const CanvasAnimations* player = CanvasAnimations::Instance(world);
  if (player == nullptr) return "null";
  const ModelsControl* models = ModelsControl::Instance(world);
  // The player can be there while no model is current. The model's values then read false or 0,
  // and the "model" entry of velmora.element tells that case from a model standing at time 0.
  const Model* model = models != nullptr ? models->Current_model() : nullptr;
  std::string json = "{";
  json += "\"active\":" + JsonBool(player->Is_active());
  json += ",\"playing\":" + JsonBool(model != nullptr && model->Is_playing());
  json += ",\"time\":" + JsonNumber(model != nullptr ? model->Real_animation_time() : 0.0);
  json += ",\"total_time\":" + JsonNumber(model != nullptr ? model->Total_animation_time() : 0.0);
  json += ",\"speed\":" + JsonNumber(model != nullptr ? model->Current_animation_speed() : 0.0);
  // The step comes from the player and "speed" from the model, so without a model the speed is 0
  // while the step still names the player's setting.
  json += ",\"speed_step\":" + JsonString(SpeedStateName(player->Speed_state()));
  json += ",\"visibility\":" + JsonString(VisibilityStateName(player->Visibility_state()));
  json += ",\"grid\":" + JsonBool(player->Grid_state() == CanvasAnimations::GridState::Visible);
  json += ",\"hand_trails\":" +
          JsonBool(player->Hands_state() == CanvasAnimations::HandsState::Visible);
  json +=
      ",\"foot_trails\":" + JsonBool(player->Feet_state() == CanvasAnimations::FeetState::Visible);
  return json + "}";
}

// Study mode: whether a sequence plays in the player, its state and time, and
// whether the player offers the study button (null without a study control).
std::string StudyJson(engine::World& world) {
  using engine::host::JsonBool;
  using engine::host::JsonNumber;
  using engine::host::JsonString;
  const StudyControl* study = StudyControl::Instance(world);
  if (study == nullptr) return "null";
  const CanvasAnimations* player = CanvasAnimations::Instance(world);
  const engine::ui::Button* button =
      player != nullptr ? player->study_button.Button.Get() : nullptr;
  // The checks below run from weakest to strongest and each overwrites the one before: if the
  // control reports both playing and tracing, the state is the tracing one. This first value stays
  // when none of the three holds.
  std::string state = "Initialzing";
  if (study->Is_playing()) state = "Playing";
  if (study->Is_paused()) state = "Paused";
  if (study->Is_tracing()) state = "Tracing_by_linear_slider";
  std::string json = "{";
  json += "\"active\":" + JsonBool(study->Has_active_timeline());
  json += ",\"state\":" + JsonString(state);
  json += ",\"time\":" + JsonNumber(study->Real_time());
  json += ",\"total_time\":" + JsonNumber(study->Total_time());
  json +=
      ",\"button_shown\":" + JsonBool(button != nullptr && button->Object().Active_in_hierarchy());
  return json + "}";
}

// The question or message on screen: its text, or null when no dialog shows.
std::string DialogJson(engine::World& world) {
  const auto* dialog = modules::generic::CanvasDialog::Instance(world);
  // A dialog that exists but is not active counts as no dialog.
  if (dialog == nullptr || !dialog->Is_active()) return "null";
  const engine::ui::Text* message = dialog->message_text.Get();
  // A showing dialog without a text component gives an empty message, which stays distinct from
  // the null of no dialog.
  return "{\"message\":" + engine::host::JsonString(message != nullptr ? message->Content() : "") +
         "}";
}

// The chosen element and the model playing it (null without models control).
std::string ElementJson(engine::World& world) {
  using engine::host::JsonBool;
  using engine::host::JsonString;
  const ModelsControl* models = ModelsControl::Instance(world);
  if (models == nullptr) return "null";
  std::string json = "{";
  // Without details these four keys are missing altogether, not null, so a reader must test for
  // their presence.
  if (const ModelFigureSkaterDetails* details = models->Current_model_details()) {
    json += "\"avatar\":" + JsonString(ElementNames::AvatarTypeName(details->Avatar()));
    json += ",\"action\":" + JsonString(ElementNames::ActionText(details->Action()));
    json += ",\"feature\":" + JsonString(ElementNames::FeatureText(details->Feature()));
    json += ",\"spin\":" + JsonString(details->Spin() == FigureSkatingSpin::Clockwise
                                          ? "Clockwise"
                                          : "Counterclockwise");
    // This comma belongs to "model", which is written in either case; when the block is skipped
    // the object starts directly with "model".
    json += ",";
  }
  const Model* model = models->Current_model();
  const engine::Transform* base = model != nullptr ? model->Model_base_transform() : nullptr;
  // The null is bare JSON, while a name goes through JsonString, so a model named "null" would
  // still read as text.
  json += "\"model\":" + (model != nullptr ? JsonString(model->Object().Name()) : "null");
  // Mirroring is read from the sign of the base transform's x scale: -1 gives true, 1 gives false,
  // and a missing model or base gives false.
  json += ",\"mirrored\":" + JsonBool(base != nullptr && base->Local_scale().x < 0.0f);
  return json + "}";
}

// The animation camera: mode, outlook and where it stands (null without one).
std::string CameraJson(engine::World& world) {
  using engine::host::JsonBool;
  using engine::host::JsonNumber;
  using engine::host::JsonString;
  const AnimationCameraControl* camera = AnimationCameraControl::Instance(world);
  if (camera == nullptr) return "null";
  std::string json = "{";
  json += "\"enabled\":" + JsonBool(camera->Camera_is_enabled());
  // Only Free is tested, so any other movement mode is reported as "Bound".
  json += ",\"mode\":" +
          JsonString(camera->Current_movement_mode() == MovementMode::Free ? "Free" : "Bound");
  json += ",\"outlook\":" + JsonString(OutlookName(camera->Current_outlook_mode()));
  json += ",\"yaw\":" + JsonNumber(camera->Yaw());
  json += ",\"pitch\":" + JsonNumber(camera->Pitch());
  json += ",\"distance\":" + JsonNumber(camera->Distance());
  json += ",\"field_of_view\":" + JsonNumber(camera->Field_of_view());
  return json + "}";
}

// The host's state fields, alive as long as the world's kept objects.
class VelmoraStateFields : public engine::InstanceComponent<VelmoraStateFields> {
 public:
  // Keeps just the address of the registry, which the component doesn't own. The fields are added
  // in OnCreated, where World() is used.
  explicit VelmoraStateFields(engine::host::StateRegistry& registry) : registry_(&registry) {}
  void OnCreated() override {
    // The getters run long after this method returns, so they copy this pointer by value. Look up
    // instances inside a getter, not here: a component of one level may be gone once the next is
    // loaded.
    engine::World* world = &World();
    Add("velmora.level", [world] { return engine::host::JsonString(world->Loaded_level()); });
    Add("velmora.application_state", [world] {
      const ApplicationManager* application = ApplicationManager::Instance(*world);
      // "None" means there is no manager; "Unknown" from StateName means there is one with an
      // unlisted state.
      return engine::host::JsonString(application ? StateName(application->Application_state())
                                                  : "None");
    });
    Add("velmora.chain_of_scenes", [world] {
      const ApplicationManager* application = ApplicationManager::Instance(*world);
      std::string json = "[";
      if (application != nullptr) {
        for (std::size_t i = 0; i < application->Chain_of_scenes().size(); ++i) {
          // An index of 0 gets no comma, so a chain of A and B gives ["A","B"]; an empty chain or
          // a missing manager gives [].
          json += (i ? "," : "") + engine::host::JsonString(application->Chain_of_scenes()[i]);
        }
      }
      return json + "]";
    });
    Add("velmora.target_frame_rate",
        [world] { return engine::host::JsonNumber(world->Time().Target_frame_rate()); });
    Add("velmora.settings", [world] { return SettingsJson(*world); });
    Add("velmora.intro.company_logo_shown", [world] {
      const StartRecord* record = FindStartRecord(*world);
      // A missing record reads as 0, the same as a record that holds 0; the two intro fields and
      // the memory dialog field share this rule.
      return engine::host::JsonNumber(record ? record->company_logo_shown : 0);
    });
    Add("velmora.intro.application_logo_shown", [world] {
      const StartRecord* record = FindStartRecord(*world);
      return engine::host::JsonNumber(record ? record->application_logo_shown : 0);
    });
    Add("velmora.memory_dialog_shown", [world] {
      const StartRecord* record = FindStartRecord(*world);
      return engine::host::JsonNumber(record ? record->memory_dialog_shown : 0);
    });
    Add("velmora.screen_mode", [world] {
      const LevelManagerMain* level = LevelManagerMain::Instance(*world);
      return engine::host::JsonString(level ? ScreenModeName(level->Current_screen_mode())
                                            : "None");
    });
    Add("velmora.screen_transition", [world] {
      const LevelManagerMain* level = LevelManagerMain::Instance(*world);
      return engine::host::JsonBool(level != nullptr && level->Animation_in_progress());
    });
    Add("velmora.element", [world] { return ElementJson(*world); });
    Add("velmora.player", [world] { return PlayerJson(*world); });
    Add("velmora.study", [world] { return StudyJson(*world); });
    Add("velmora.dialog", [world] { return DialogJson(*world); });
    Add("velmora.camera", [world] { return CameraJson(*world); });
    // The information window's last flash (the speed step's label, a toggle's state).
    Add("velmora.info", [world] {
      const CanvasInfo* info = CanvasInfo::Instance(*world);
      // Spelled as std::string because the lambda's return type is deduced: a plain literal would
      // differ from the string returned below and not compile.
      if (info == nullptr) return std::string("null");
      return "{\"text\":" + engine::host::JsonString(info->Last_info()) +
             ",\"flashing\":" + engine::host::JsonBool(info->Is_flashing()) + "}";
    });
    // The codes of the languages whose text files were read: empty when the assets were not.
    Add("velmora.localized_languages", [world] {
      using modules::generic::LocalizationManager;
      const LocalizationManager* localization = LocalizationManager::Instance(*world);
      std::string json = "[";
      if (localization != nullptr) {
        for (const modules::generic::LanguageFeatures& features :
             localization->Language_features()) {
          if (!features.Localized_in_the_project) continue;
          // Skipped languages make a loop index useless for placing commas, so the length decides:
          // at 1 the text is only the opening bracket and no code has been written yet.
          json += (json.size() > 1 ? "," : "") +
                  engine::host::JsonString(modules::generic::SystemLanguageCode(features.Language));
        }
      }
      return json + "]";
    });
  }

 private:
  void Add(std::string name, std::function<std::string()> getter) {
    fields_.push_back(registry_->AddStateField(std::move(name), std::move(getter)));
  }
  engine::host::StateRegistry* registry_;
  // Holds what the registry returned for each field, for as long as this component lives; nothing
  // else in the class reads it.
  std::vector<engine::host::StateField> fields_;
};

}  // namespace

// Returns true once the start level is loaded. On failure it returns false and fills in the error
// if the caller passed one; the registration and the state object made before that are not undone
// here.
bool BuildVelmora(engine::host::Host& host, LevelsConfiguration configuration, std::string* error) {
  engine::World& world = host.Running_world();
  // The configuration is a copy, so the caller's stays as it was. The host's renderer replaces
  // whatever was set, while the data folder is taken from the host's options only if the caller
  // left it empty. Both must be settled before the levels are registered with this configuration.
  configuration.renderer = &host.Renderer();
  if (configuration.data_dir.empty()) configuration.data_dir = host.Options().data_dir;
  RegisterVelmoraLevels(world, configuration);
  SceneObject* state = world.CreateObject("Velmora State");
  // Done before the first level load, so that the object and its fields outlast that load and
  // later level changes.
  world.KeepAcrossLevels(state);
  state->AddComponent<VelmoraStateFields>(host.State());
  if (!world.LoadLevelNow(kStartLevel)) {
    if (error != nullptr) *error = "the start level could not be loaded";
    return false;
  }
  return true;
}

}  // namespace orvant::velmora::scenes
