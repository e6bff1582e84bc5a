#include "apps/velmora/velmora_setup.h"

#include <cmath>
#include <functional>
#include <limits>
#include <string_view>
#include <vector>

#include "app/application_manager.h"
#include "core/settings_changes.h"
#include "core/settings_store.h"
#include "engine/core/instance_component.h"
#include "engine/core/scene_object.h"
#include "engine/host/state_registry.h"
#include "presentation/localization_manager.h"

namespace orvant::velmora::scenes {
namespace {

using engine::SceneObject;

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
  if (settings == nullptr) return "{}";
  const engine::platform::KeyValueStore& store = settings->Store();
  std::string json = "{";
  bool first = true;
  for (const SettingsChangeName& entry : kSettingsChangeNames) {
    if (!store.Has_key(entry.name)) continue;
    constexpr std::string_view kNotText = "\x01";
    std::string value;
    const std::string text = store.GetString(entry.name, kNotText);
    if (text != kNotText) {
      value = engine::host::JsonString(text);
    } else if (std::isnan(store.GetFloat(entry.name, std::numeric_limits<float>::quiet_NaN()))) {
      value = engine::host::JsonNumber(static_cast<double>(store.GetInt(entry.name)));
    } else {
      value = engine::host::JsonNumber(static_cast<double>(store.GetFloat(entry.name)));
    }
    json += (first ? "" : ",") + engine::host::JsonString(entry.name) + ":" + value;
    first = false;
  }
  return json + "}";
}

// The host's state fields, alive as long as the world's kept objects.
class VelmoraStateFields : public engine::InstanceComponent<VelmoraStateFields> {
 public:
  explicit VelmoraStateFields(engine::host::StateRegistry& registry) : registry_(&registry) {}
  void OnCreated() override {
    engine::World* world = &World();
    Add("velmora.level", [world] { return engine::host::JsonString(world->Loaded_level()); });
    Add("velmora.application_state", [world] {
      const ApplicationManager* application = ApplicationManager::Instance(*world);
      return engine::host::JsonString(application ? StateName(application->Application_state())
                                                  : "None");
    });
    Add("velmora.chain_of_scenes", [world] {
      const ApplicationManager* application = ApplicationManager::Instance(*world);
      std::string json = "[";
      if (application != nullptr) {
        for (std::size_t i = 0; i < application->Chain_of_scenes().size(); ++i) {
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
    // The codes of the languages whose text files were read: empty when the assets were not.
    Add("velmora.localized_languages", [world] {
      using modules::generic::LocalizationManager;
      const LocalizationManager* localization = LocalizationManager::Instance(*world);
      std::string json = "[";
      if (localization != nullptr) {
        for (const modules::generic::LanguageFeatures& features :
             localization->Language_features()) {
          if (!features.Localized_in_the_project) continue;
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
  std::vector<engine::host::StateField> fields_;
};

}  // namespace

bool BuildVelmora(engine::host::Host& host, LevelsConfiguration configuration, std::string* error) {
  engine::World& world = host.Running_world();
  configuration.renderer = &host.Renderer();
  if (configuration.data_dir.empty()) configuration.data_dir = host.Options().data_dir;
  RegisterVelmoraLevels(world, configuration);
  SceneObject* state = world.CreateObject("Velmora State");
  world.KeepAcrossLevels(state);
  state->AddComponent<VelmoraStateFields>(host.State());
  if (!world.LoadLevelNow(kStartLevel)) {
    if (error != nullptr) *error = "the start level could not be loaded";
    return false;
  }
  return true;
}

}  // namespace orvant::velmora::scenes
