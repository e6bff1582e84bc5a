#pragma once

// A World with what the application versions meet in the main level: the UI systems, the
// texts, the fade, dialog and progress overlays, a settings store in a throw-away folder,
// and (on demand) the content managers and the versions themselves.

#include <sys/stat.h>

#include <filesystem>
#include <string>
#include <vector>

#include "content/application_versions_setup.h"
#include "content/content_setup.h"
#include "content/downloading_manager.h"
#include "core/settings_store.h"
#include "engine/core/scene_object.h"
#include "engine/platform/http_client.h"
#include "engine/ui/button.h"
#include "engine/ui/event_system.h"
#include "engine/ui/text.h"
#include "engine/ui/ui_system.h"
#include "presentation/localization_manager.h"
#include "tests/content/download_test_support.h"
#include "ui/canvas_dialog.h"
#include "ui/canvas_progress.h"
#include "ui/overlay_builder.h"

namespace orvant::velmora::testing {

class VersionsApp {
 public:
  // `root` holds the data folder ("data") and the settings ("config/settings.kv").
  explicit VersionsApp(const std::filesystem::path& root) : root_(root) {
    engine::SceneObject* systems = world.CreateObject("UI Systems");
    systems->AddComponent<::velmora::engine::ui::UiSystem>();
    systems->AddComponent<::velmora::engine::ui::EventSystem>();
    world.CreateObject("Localization")
        ->AddComponent<modules::generic::LocalizationManager>(std::string(VELMORA_SOURCE_DIR) +
                                                              "/assets/localization");
    BuildFadeCanvas(world, false);
    dialog = BuildDialogCanvas(world);
    BuildProgressCanvas(world);
    std::filesystem::create_directories(root / "config");
    store = SettingsStore::Create(world, root / "config" / std::string(SettingsStore::kFileName));
  }

  std::filesystem::path Data() const { return root_ / "data"; }

  // The content managers on the data folder, reading nothing before the first frame.
  ContentSetup Content(ContentSetupOptions options = {}) {
    options.check_on_start = false;
    content = SetUpContent(world, configuration, Data(), std::move(options));
    content.downloads->http_client = &client;
    return content;
  }
  ApplicationVersionsManager* Versions(ApplicationVersionsOptions options) {
    versions = SetUpApplicationVersions(world, configuration, std::move(options));
    return versions.manager;
  }
  void UseLocation(const std::string& url) {
    ProtectedRemoteLocationData location;
    location.URL = ProtectedText::Protect(url);
    configuration.remote_content_locations.push_back(std::move(location));
  }

  bool Frames(const std::function<bool()>& done, double seconds = 10.0) {
    return RunFramesUntil(world, done, seconds);
  }
  void RunFrames(int count) {
    for (int i = 0; i < count; ++i) world.Frame(1.0f / 60.0f);
  }
  std::string Message() const { return dialog->message_text->Content(); }
  int Shown_buttons() const {
    int shown = 0;
    for (const auto& frame : dialog->action_images) shown += frame->Active_self() ? 1 : 0;
    return shown;
  }
  void Press(int button) {
    ASSERT_TRUE(dialog->Is_active());
    dialog->action_images[static_cast<std::size_t>(button)]
        ->GetComponentInChildren<::velmora::engine::ui::Button>(true)
        ->On_click()
        .Invoke();
  }

  std::filesystem::path root_;
  ::velmora::engine::platform::HttpClient client;
  ::velmora::engine::World world;
  ::velmora::engine::World::Scope scope{world};
  ApplicationConfiguration configuration;
  modules::generic::CanvasDialog* dialog = nullptr;
  SettingsStore* store = nullptr;
  ContentSetup content;
  ApplicationVersions versions;
};

// Makes a served tree readable the way the content server wants it.
inline void OpenTree(const std::filesystem::path& tree) {
  for (auto it = std::filesystem::recursive_directory_iterator(tree);
       it != std::filesystem::recursive_directory_iterator(); ++it)
    ::chmod(it->path().c_str(), it->is_directory() ? 0755 : 0644);
}

}  // namespace orvant::velmora::testing
