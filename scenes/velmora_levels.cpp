#include "scenes/velmora_levels.h"

#include <algorithm>
#include <fstream>
#include <memory>
#include <sstream>
#include <string_view>
#include <utility>
#include <vector>

#include "app/application_manager.h"
#include "app/canvas_start.h"
#include "app/environment_manager.h"
#include "app/level_manager_main.h"
#include "app/level_manager_start.h"
#include "app/main_level_parts.h"
#include "app/memory_control.h"
#include "app/scenes_manager.h"
#include "camera/animation_camera_builder.h"
#include "camera/animation_camera_control.h"
#include "camera/main_level_camera_sources.h"
#include "camera/recording_camera_control.h"
#include "content/application_versions_setup.h"
#include "content/assets_instantiate_control.h"
#include "content/assets_manager.h"
#include "content/assets_properties.h"
#include "content/content_setup.h"
#include "core/element_names.h"
#include "core/graphics_quality.h"
#include "core/parser.h"
#include "core/settings_configuration.h"
#include "core/settings_control.h"
#include "core/settings_store.h"
#include "drawing/drawing_screen_builder.h"
#include "engine/bundle/bundle_file.h"
#include "engine/bundle/bundle_loader.h"
#include "engine/bundle/instantiate.h"
#include "engine/core/diagnostics.h"
#include "engine/core/scene_object.h"
#include "engine/platform/assets_folder.h"
#include "engine/platform/folders.h"
#include "engine/render/camera.h"
#include "engine/render/material.h"
#include "engine/render/renderer.h"
#include "engine/render/resource_handle.h"
#include "engine/ui/canvas.h"
#include "engine/ui/canvas_scaler.h"
#include "engine/ui/event_system.h"
#include "engine/ui/image.h"
#include "engine/ui/raw_image.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"
#include "engine/ui/ui_system.h"
#include "menu/canvas_main_menu.h"
#include "menu/main_menu_builder.h"
#include "model/anatomy_camera_control.h"
#include "model/canvas_anatomy.h"
#include "model/model_adaptive.h"
#include "model/models_control.h"
#include "model/skater_bundle.h"
#include "presentation/localization_manager.h"
#include "scenes/element_opening.h"
#include "scenes/logo_artwork.h"
#include "ui/action_back_control.h"
#include "ui/canvas_dialog.h"
#include "ui/canvas_fade.h"
#include "ui/canvas_header.h"
#include "ui/canvas_progress.h"
#include "ui/debug_console_builder.h"
#include "ui/device_input_manager.h"
#include "ui/multi_action.h"
#include "ui/overlay_builder.h"
#include "ui/ui_building.h"
#include "ui/ui_style.h"
#include "viewer/canvas_animations.h"
#include "viewer/canvas_info.h"
#include "viewer/main_level_player_hooks.h"
#include "viewer/player_screen_builder.h"
#include "viewer/textures_manager.h"

namespace orvant::velmora::scenes {
namespace {

using engine::SceneObject;
using engine::Vec2;
using engine::Vec4;
using modules::generic::LocalizationManager;
namespace eui = ::velmora::engine::ui;
namespace style = ui_style;
using ui_building::AddImage;
using ui_building::MakeCanvasObject;
using ui_building::Rect;
using ui_building::Stretch;

// A child of `size` centred in its parent, moved by `position`.
SceneObject* Centered(engine::World& world, const char* name, SceneObject* parent, Vec2 size,
                      Vec2 position) {
  return ui_building::Box(world, name, parent, Vec2(0.5f), size, position);
}

// Pixel size of the rasterised marks; drawn at about half of it on a 1080-unit screen.
constexpr int kMarkPixels = 512;
constexpr float kMarkUnits = 440.0f;
// Backdrop of the start and placeholder screens: a little lighter than the fade cover.
constexpr Vec4 kScreenBackdrop{0.045f, 0.055f, 0.075f, 1.0f};

// The record of what the start road did, kept across level loads.
class StartRecordHolder : public engine::InstanceComponent<StartRecordHolder> {
 public:
  StartRecord record;
};

// Gives a texture made for a level back to the renderer with its object.
class OwnedTexture : public engine::Component {
 public:
  explicit OwnedTexture(engine::render::TextureHandle texture) : texture_(std::move(texture)) {}

 private:
  engine::render::TextureHandle texture_;
};

StartRecord& Record(engine::World& world) {
  StartRecordHolder* holder = StartRecordHolder::Instance(world);
  if (holder == nullptr) {
    SceneObject* object = world.CreateObject("Start Record");
    world.KeepAcrossLevels(object);
    holder = object->AddComponent<StartRecordHolder>();
  }
  return holder->record;
}

void AddText(SceneObject* object, std::string content, float size, Vec4 color,
             eui::FontWeight weight) {
  auto* text = object->AddComponent<eui::Text>();
  text->Font_family(std::string(style::kTextFamily));
  text->Font_size(size);
  text->Font_weight(weight);
  text->Color(color);
  text->Alignment(eui::TextAnchor::Middle_center);
  text->Raycast_target(false);
  text->Content(std::move(content));
}

// A picture of the mark under `parent`, when there is a renderer to hold it.
void AddMark(engine::World& world, const LevelsConfiguration& configuration, SceneObject* parent,
             const LogoPicture& picture, Vec2 position, float units) {
  if (configuration.renderer == nullptr) return;
  const engine::render::TextureId texture = configuration.renderer->CreateTexture(
      picture.width, picture.height, engine::render::TextureFormat::Rgba8, picture.pixels.data());
  SceneObject* object = Centered(world, "Mark", parent, Vec2(units), position);
  auto* image = object->AddComponent<eui::RawImage>();
  image->texture = texture;
  image->Raycast_target(false);
  object->AddComponent<OwnedTexture>(
      engine::render::TextureHandle(*configuration.renderer, texture));
}

void BuildUiSystems(engine::World& world, const LevelsConfiguration& configuration) {
  SceneObject* systems = world.CreateObject("UI Systems");
  auto* ui_system = systems->AddComponent<eui::UiSystem>();
  if (configuration.renderer != nullptr) ui_system->SetRenderer(configuration.renderer);
  systems->AddComponent<eui::EventSystem>();
}

// The managers both levels have. ApplicationManager's creation applies its
// frame rate, so it is configured on an inactive object first.
void BuildCommonManagers(engine::World& world, const LevelsConfiguration& configuration) {
  SceneObject* application_object = world.CreateObject("Application Manager");
  application_object->SetActive(false);
  auto* application = application_object->AddComponent<ApplicationManager>();
  application->target_frame_rate = configuration.target_frame_rate;
  application_object->SetActive(true);

  if (SettingsStore::Instance(world) == nullptr) {
    engine::platform::Folders folders(configuration.data_dir);
    SettingsStore::Create(world, folders);
  }
  SceneObject* localization_object = world.CreateObject("Localization Manager");
  if (configuration.localization_folder.empty()) {
    localization_object->AddComponent<LocalizationManager>();
  } else {
    localization_object->AddComponent<LocalizationManager>(configuration.localization_folder);
  }
  world.CreateObject("Scenes Manager")->AddComponent<ScenesManager>();
  BuildUiSystems(world, configuration);
  // The diagnostic channel with its console; the first one is kept across levels.
  BuildDebugManager(world);
}

void BuildStartLevel(engine::World& world, const LevelsConfiguration& configuration) {
  StartRecord& record = Record(world);
  BuildCommonManagers(world, configuration);

  SceneObject* memory_object = world.CreateObject("Memory Control");
  memory_object->SetActive(false);
  auto* memory = memory_object->AddComponent<MemoryControl>();
  memory->imitated_available_memory = configuration.imitated_available_memory;
  memory->min_memory_to_run_application = configuration.min_memory_to_run_application;
  memory->show_dialog_when_low_memory = configuration.show_dialog_when_low_memory;
  memory->free_memory_regular_timespan = configuration.free_memory_regular_timespan;
  memory->waiting_time_when_low_memory = configuration.waiting_time_when_low_memory;
  memory->try_to_free_memory_when_low_memory = configuration.try_to_free_memory_when_low_memory;
  memory_object->SetActive(true);

  // The start screen: a dark backdrop and the panel with the two logos.
  SceneObject* canvas_object = MakeCanvasObject(world, "Canvas Start", 0);
  AddImage(Stretch(world, "Backdrop", canvas_object), kScreenBackdrop, true);
  SceneObject* panel = Stretch(world, "Panel Images", canvas_object);

  SceneObject* company = Stretch(world, "Logo Company", panel);
  AddMark(world, configuration, company, DrawCompanyMark(kMarkPixels), Vec2(0.0f, 110.0f),
          kMarkUnits);
  AddText(Centered(world, "Company Name", company, Vec2(1400.0f, 160.0f), Vec2(0.0f, -230.0f)),
          "O R V A N T", 104.0f, style::kText, eui::FontWeight::Semi_bold);

  SceneObject* application_logo = Stretch(world, "Logo Application", panel);
  AddMark(world, configuration, application_logo, DrawApplicationMark(kMarkPixels),
          Vec2(0.0f, 120.0f), kMarkUnits);
  AddText(Centered(world, "Application Name", application_logo, Vec2(1400.0f, 190.0f),
                   Vec2(0.0f, -235.0f)),
          "Velmora", 150.0f, style::kText, eui::FontWeight::Bold);

  auto* start = canvas_object->AddComponent<CanvasStart>();
  start->panel_images = panel->Weak();
  start->image_logo_company = company->Weak();
  start->image_logo_application = application_logo->Weak();
  start->logo_company_showing_time = configuration.logo_company_showing_time;
  start->logo_application_showing_time = configuration.logo_application_showing_time;
  start->intro_mode = configuration.intro_mode;
  start->on_company_logo_shown.Add([&record] { ++record.company_logo_shown; });
  start->on_application_logo_shown.Add([&record] { ++record.application_logo_shown; });
  canvas_object->SetActive(true);

  BuildFadeCanvas(world, false);
  auto* dialog = BuildDialogCanvas(world);
  dialog->on_show.Add([&record] { ++record.memory_dialog_shown; });
  BuildProgressCanvas(world);

  world.CreateObject("Level Manager Start")->AddComponent<LevelManagerStart>();
}

// Holds the loaded reference models' bundles for as long as the level lives (their
// instances' quality standards name the bundles' materials).
class ReferenceModels : public engine::Component {
 public:
  std::vector<std::shared_ptr<engine::bundle::BundleFile>> files;
};

// Moves the header's band with the layout's header reveal: it keeps its height
// and slides up off the screen as the reveal goes to 0 (full screen), hidden there.
class HeaderBand : public engine::Component, public ScreenLayoutLink {
 public:
  engine::WeakRef<SceneObject> band;

  void ApplyScreenLayout(const ScreenLayout& layout) override {
    SceneObject* object = band.Get();
    if (object == nullptr) return;
    const float height = ScreenLayoutMetrics{}.header;
    const float hidden = height * (1.0f - std::clamp(layout.header, 0.0f, 1.0f));
    eui::RectTransform& rect = Rect(object);
    rect.Anchor_min(Vec2(0.0f, 1.0f - height + hidden));
    rect.Anchor_max(Vec2(1.0f, 1.0f + hidden));
    if (object->Active_self() != (layout.header > 0.0f)) object->SetActive(layout.header > 0.0f);
  }
};

constexpr AvatarType kReferenceAvatars[] = {AvatarType::Dummy, AvatarType::Man, AvatarType::Woman};

// The graphics records of the level's quality files, each naming the trail and
// anatomy materials the skater's trails and anatomy parts copy or colour.
SettingsConfiguration MainLevelSettings() {
  SettingsConfiguration configuration = SettingsConfiguration::WithQualityRecords();
  const auto make = [](const char* shader) {
    return engine::render::Material::Create(shader).material;
  };
  for (GraphicsQuality& record : configuration.graphics_levels) {
    if (!record.Trail_hands_material) record.Trail_hands_material = make("Transparent");
    if (!record.Trail_skates_material) record.Trail_skates_material = make("Transparent");
    if (!record.Study_trails_material) record.Study_trails_material = make("Transparent");
    if (!record.Study_body_material) record.Study_body_material = make("Lit");
    if (!record.Anatomy_axle_material) record.Anatomy_axle_material = make("Unlit");
    if (!record.Anatomy_side_left_material) record.Anatomy_side_left_material = make("Unlit");
    if (!record.Anatomy_side_right_material) record.Anatomy_side_right_material = make("Unlit");
  }
  return configuration;
}

const char* BodySideName(BodySide side) {
  switch (side) {
    case BodySide::Central_axle:
      return "Central_axle";
    case BodySide::Left_side:
      return "Left_side";
    case BodySide::Right_side:
      return "Right_side";
    case BodySide::Body:
      return "Body";
  }
  return "Body";
}

// The stored keys of the colour choices: one per avatar, trail and anatomy side.
void NameColorKeys(AssetsProperties& properties, AssetsManager& assets) {
  for (AvatarGroup& group : assets.avatar_groups) {
    group.Avatar_color_key = std::string(kAvatarColorKeyPrefix) +
                             std::string(ElementNames::AvatarTypeName(group.Avatar_type));
  }
  for (BodyPartColorKit& kit : properties.trail_color_kits) {
    kit.Settings_key =
        std::string(kTrailColorKeyPrefix) + std::string(ElementNames::BodyPartName(kit.Body_part));
  }
  for (AnatomyColorKit& kit : properties.anatomy_color_kits) {
    kit.Settings_key =
        std::string(kAnatomyColorKeyPrefix) + std::string(BodySideName(kit.Body_side));
  }
}

// Each avatar's reference model from the application's content folder, kept
// hidden; every model of the avatar takes its materials from its quality standards.
void LoadReferenceModels(engine::World& world, const LevelsConfiguration& configuration,
                         AssetsManager& assets) {
  if (configuration.app_content_dir.empty()) {
    engine::Log(engine::Severity::Error,
                "Application content folder not configured: no reference models are loaded");
    return;
  }
  if (configuration.renderer == nullptr) {
    engine::Log(engine::Severity::Warning, "No renderer: the reference models are not loaded");
    return;
  }
  std::error_code error;
  if (!std::filesystem::is_directory(configuration.app_content_dir, error)) {
    engine::Log(engine::Severity::Error,
                "Application content folder missing: " + configuration.app_content_dir.string() +
                    " (no reference models are loaded)");
    return;
  }
  SceneObject* holder_object = world.CreateObject("Reference Models");
  auto* holder = holder_object->AddComponent<ReferenceModels>();
  for (const AvatarType avatar : kReferenceAvatars) {
    const std::string name = std::string(ElementNames::AvatarTypeName(avatar)) + "-Standard.glb";
    const std::filesystem::path path = configuration.app_content_dir / name;
    if (!std::filesystem::is_regular_file(path, error)) {
      engine::Log(engine::Severity::Error, "Reference model missing: " + path.string());
      continue;
    }
    engine::bundle::BundleLoadResult loaded = engine::bundle::BundleLoader::LoadFile(path.string());
    if (!loaded.Ok() || loaded.file == nullptr || loaded.file->Default_template() == nullptr) {
      engine::Log(engine::Severity::Error,
                  "Reference model cannot be read: " + path.string() + ": " + loaded.error);
      continue;
    }
    std::shared_ptr<engine::bundle::BundleFile> file = std::move(loaded.file);
    const engine::bundle::Template& source = *file->Default_template();
    SceneObject* root = engine::bundle::Instantiate(source, world, nullptr, *configuration.renderer,
                                                    SkaterExtrasHandler(source));
    auto* model = root != nullptr ? root->GetComponent<ModelAdaptive>() : nullptr;
    AvatarGroup* group = assets.GetAvatarGroup(avatar);
    if (model == nullptr || !model->Is_standard() || group == nullptr ||
        group->Avatar_type != avatar) {
      engine::Log(engine::Severity::Error, "Reference model is not a reference model of " +
                                               std::string(ElementNames::AvatarTypeName(avatar)) +
                                               ": " + path.string());
      if (root != nullptr) world.Destroy(root);
      continue;
    }
    std::size_t empty = 0;
    for (const engine::WeakRef<ModelQualityStandard>& standard : model->Model_standards()) {
      if (const ModelQualityStandard* s = standard.Get()) {
        for (const SpecificRenderer& specific : s->Specific_renderers())
          empty += specific.Opaque_materials.empty() ? 1 : 0;
      }
    }
    if (empty > 0) {
      engine::Log(engine::Severity::Error,
                  "Reference model " + name + ": " + std::to_string(empty) +
                      " renderer entries of its quality standards have no materials; the skin "
                      "of its avatar will not follow the quality");
    }
    // Kept out of sight: only its standards and their materials are used.
    root->Transform().SetParent(&holder_object->Transform(), false);
    root->SetActive(false);
    group->Quality_standard = model->Weak<ModelAdaptive>();
    holder->files.push_back(std::move(file));
    engine::Log(engine::Severity::Message, "Reference model loaded: " + name);
  }
}

// What the main camera carries whoever makes it: the anatomy camera over it, the
// post-processing switch and the viewport of the screen layout (for both cameras).
void AttachMainCameraParts(engine::World& world, engine::render::Camera& camera) {
  if (const auto* settings = SettingsControl::Instance(world)) {
    const int anatomy_layer = settings->Anatomy_layer_ID();
    if (anatomy_layer >= 0 && anatomy_layer < 32)
      camera.Culling_mask(camera.Culling_mask() & ~(1u << anatomy_layer));
  }
  AnatomyCameraControl* anatomy = BuildAnatomyCamera(world, camera);
  SceneObject& object = camera.Object();
  object.AddComponent<CameraPostProcessing>()->camera = camera.Weak<engine::render::Camera>();
  auto* follower = object.AddComponent<CameraViewportFollower>();
  follower->main_camera = camera.Weak<engine::render::Camera>();
  if (anatomy != nullptr) follower->anatomy_camera = anatomy->anatomy_camera;
}

void BuildMainLevel(engine::World& world, const LevelsConfiguration& configuration) {
  Record(world);
  BuildCommonManagers(world, configuration);
  world.CreateObject("Settings Control")->AddComponent<SettingsControl>(MainLevelSettings());
  // The back stack: the back button and the back key run its last action (the
  // player's leaves the player).
  world.CreateObject("Header Back Actions")->AddComponent<modules::generic::BackButtonActions>();
  if (ApplicationManager* application = ApplicationManager::Instance(world)) {
    engine::World* w = &world;
    application->back_key_hooks.main_menu_exists = [w] {
      const auto* actions = modules::generic::BackButtonActions::Instance(*w);
      return actions != nullptr && actions->Actions_count() > 0;
    };
    application->back_key_hooks.header_back = [w] {
      if (auto* actions = modules::generic::BackButtonActions::Instance(*w))
        actions->InvokeLastAction();
    };
  }
  // The gestures of each frame, read by the cameras and screens in their late update.
  world.CreateObject("Device Input Manager")->AddComponent<modules::generic::DeviceInputManager>();

  auto* properties = world.CreateObject("Assets Properties")->AddComponent<AssetsProperties>();
  auto* assets = world.CreateObject("Assets Manager")->AddComponent<AssetsManager>();
  NameColorKeys(*properties, *assets);
  world.CreateObject("Models Control")->AddComponent<ModelsControl>();
  LoadReferenceModels(world, configuration, *assets);
  // The content side: folders, downloads, the catalogue and the instantiation from
  // archives, when the configuration names where the content comes from.
  if (configuration.application != nullptr) {
    const engine::platform::Folders folders(configuration.data_dir);
    SetUpContent(world, *configuration.application, folders.Data_folder());
    SetUpApplicationVersions(world, *configuration.application);
    auto* instantiation =
        world.CreateObject("Assets Instantiate Control")->AddComponent<AssetsInstantiateControl>();
    // An element opened for the player gets its picture strip, recorded the first time.
    instantiation->frames_slider_strip = TexturesManager::FramesSliderStripBinding(world);
  }

  EnvironmentManager* environment = BuildEnvironment(world, configuration.renderer);
  // The animation camera reads the world box and the teleport layer of the
  // environment; the player screen is drawn over it, the anatomy screen and the
  // overlays over the player.
  AnimationCameraControl* camera_control =
      BuildAnimationCamera(world, MainLevelCameraSources(world));
  engine::render::Camera* camera = camera_control->Camera();
  AttachMainCameraParts(world, *camera);
  environment->camera = camera->Weak<engine::render::Camera>();

  // The camera that records an element's picture strip, off screen: the skater
  // alone, without its anatomy overlay.
  {
    SceneObject* recording_object = world.CreateObject("Recording Camera");
    recording_object->SetActive(false);
    auto* recording_camera = recording_object->AddComponent<engine::render::Camera>();
    recording_camera->Field_of_view(30.0f);
    recording_camera->SetEnabled(false);
    auto* recording = recording_object->AddComponent<RecordingCameraControl>();
    recording->main_camera = recording_camera->Weak<engine::render::Camera>();
    if (const SettingsControl* settings = SettingsControl::Instance(world)) {
      const int anatomy_layer = settings->Anatomy_layer_ID();
      if (anatomy_layer >= 0 && anatomy_layer < 32)
        recording->record_model_culling_mask &= ~(1u << anatomy_layer);
    }
    recording_object->SetActive(true);
  }

  PlayerScreen player = BuildPlayerScreen(world);
  BindMainLevelPlayerHooks(player.player->hooks, world);
  player.player->hooks.play_swipe_sound = [w = &world] {
    LevelManagerMain* level = LevelManagerMain::Instance(*w);
    const SettingsControl* settings = SettingsControl::Instance(*w);
    if (level != nullptr && settings != nullptr)
      level->PlayAudioClip(settings->Audio_clip_swipe_screen());
  };
  if (CanvasAnatomy* anatomy = BuildAnatomyCanvas(world)) anatomy->Object().SetActive(false);

  // The header bar: hashtags, back, help and search, and the library's content
  // panel; it follows the layout's header reveal.
  SceneObject* header_canvas =
      MakeCanvasObject(world, "Canvas Header", modules::generic::kSortingHeader);
  modules::generic::CanvasHeader* header =
      modules::generic::BuildCanvasHeader(world, header_canvas, ScreenLayoutMetrics{}.header);
  header_canvas->AddComponent<HeaderBand>()->band = header->panel_header;
  header_canvas->SetActive(true);

  // The main menu below the header band; leaving the player comes back to it.
  CanvasMainMenu* menu = BuildMainMenu(world, ScreenLayoutMetrics{}.header);
  if (modules::generic::ActionBackControl* back = player.player->action_back_control.Get()) {
    engine::WeakRef<CanvasMainMenu> weak_menu = menu->Weak<CanvasMainMenu>();
    back->on_click_back.Add([weak_menu] {
      if (CanvasMainMenu* m = weak_menu.Get()) m->ExitAnimationScene();
    });
  }
  // The menu alone shows until an element is chosen: the player and its
  // information window wait switched off (no player keys under the menu).
  player.player->Object().SetActive(false);
  if (player.info != nullptr) player.info->Object().SetActive(false);

  BuildDialogCanvas(world);
  CanvasProgress* progress = BuildProgressCanvas(world);
  BuildLockScreenCanvas(world);
  // The level opens behind the waiting circles while its fade clears; the
  // application works once the fade is done.
  auto* fade = BuildFadeCanvas(world, true);
  engine::WeakRef<CanvasProgress> weak_progress = progress->Weak<CanvasProgress>();
  engine::World* w = &world;
  fade->on_starting_fade_begin.Add([w, weak_progress] {
    if (ApplicationManager* application = ApplicationManager::Instance(*w)) {
      if (application->Application_state() != ApplicationState::Quitting) {
        application->Application_state(ApplicationState::Paused);
      }
    }
    if (auto* fade_canvas = modules::generic::CanvasFade::Instance(*w)) {
      if (CanvasProgress* p = weak_progress.Get())
        p->ShowCircles(fade_canvas->Basic_sorting_order() + 1);
    }
  });
  fade->on_starting_fade_end.Add([w, weak_progress] {
    if (ApplicationManager* application = ApplicationManager::Instance(*w)) {
      if (application->Application_state() != ApplicationState::Quitting) {
        application->Application_state(ApplicationState::Working);
      }
    }
    if (CanvasProgress* p = weak_progress.Get()) p->Hide();
  });

  SceneObject* manager_object = world.CreateObject("Level Manager Main");
  manager_object->SetActive(false);
  auto* manager = manager_object->AddComponent<LevelManagerMain>();
  manager->starting_screen_mode = ScreenMode::Header;
  manager->post_processing =
      camera->Object().GetComponent<CameraPostProcessing>()->Weak<CameraPostProcessing>();
  manager->audio_source =
      manager_object->AddComponent<LevelAudioSource>()->Weak<LevelAudioSource>();
  manager->theme_styles.push_back({"Background", style::kFadeCover});
  manager_object->SetActive(true);

  // An element given on the command line opens once the level is in place.
  if (configuration.opening_bundle != nullptr) {
    world.CreateObject("Bundle Opening")
        ->AddComponent<BundleOpening>(configuration.opening_bundle,
                                      configuration.opening_bundle_name);
  } else if (!configuration.opening_element.empty()) {
    world.CreateObject("Element Opening")
        ->AddComponent<ElementChoiceOpening>(configuration.opening_element);
  } else if (!configuration.opening_error.empty()) {
    world.CreateObject("Bundle Opening")->AddComponent<BundleOpening>(configuration.opening_error);
  }
  modules::drawing::BuildDrawingModule(world, configuration.data_dir);
}

}  // namespace

const StartRecord* FindStartRecord(engine::World& world) {
  const StartRecordHolder* holder = StartRecordHolder::Instance(world);
  return holder ? &holder->record : nullptr;
}

void RegisterVelmoraLevels(engine::World& world, const LevelsConfiguration& configuration) {
  world.RegisterLevel(kStartLevel,
                      [configuration](engine::World& w) { BuildStartLevel(w, configuration); });
  world.RegisterLevel(kMainLevel,
                      [configuration](engine::World& w) { BuildMainLevel(w, configuration); });
}

}  // namespace orvant::velmora::scenes
