// The main level in a World of its own with a renderer that draws nothing: it
// builds with the application content the studio makes here, every avatar's
// reference model gives the element's skin the materials of the quality, and the
// colour choices come back after a restart with the same data folder.

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <string>

#include "app/environment_manager.h"
#include "app/level_manager_main.h"
#include "content/assets_manager.h"
#include "content/assets_properties.h"
#include "core/settings_control.h"
#include "engine/bundle/bundle_file.h"
#include "engine/bundle/bundle_loader.h"
#include "engine/core/diagnostics.h"
#include "engine/core/scene_object.h"
#include "engine/core/world.h"
#include "engine/render/null_renderer.h"
#include "engine/render/render_system.h"
#include "model/anatomy_camera_control.h"
#include "model/canvas_anatomy.h"
#include "model/model_figure_skater.h"
#include "model/models_control.h"
#include "model/skater_bundle.h"
#include "scenes/velmora_levels.h"
#include "tools/studio/app_content.h"
#include "tools/studio/avatar.h"
#include "tools/studio/element.h"
#include "tools/studio/jump_bundle.h"
#include "tools/studio/jump_synthesis.h"

namespace orvant::velmora::scenes {
namespace {

namespace fs = std::filesystem;
namespace bundle = ::velmora::engine::bundle;
namespace studio = ::velmora::studio;
constexpr float kDt = 1.0f / 60.0f;

// The reference models of the three avatars, written once for the whole suite.
const fs::path& AppContent() {
  static const fs::path folder = [] {
    const fs::path dir =
        fs::temp_directory_path() / ("velmora_app_content_" + std::to_string(::getpid()));
    fs::create_directories(dir);
    for (const studio::AppContentBundle& item : studio::AllAppContentBundles()) {
      if (item.kind != studio::BundleKind::Standard) continue;
      const std::vector<uint8_t> bytes =
          studio::WriteAppContentGlb(studio::BuildAvatar(item.avatar), item.kind);
      std::ofstream(dir / studio::AppContentFilename(item), std::ios::binary)
          .write(reinterpret_cast<const char*>(bytes.data()),
                 static_cast<std::streamsize>(bytes.size()));
    }
    return dir;
  }();
  return folder;
}

class MainLevel : public ::testing::Test {
 protected:
  MainLevel()
      : dir_(fs::temp_directory_path() /
             ("velmora_main_level_" + std::to_string(::getpid()) + "_" +
              ::testing::UnitTest::GetInstance()->current_test_info()->name())) {
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    configuration_.data_dir = dir_;
    configuration_.app_content_dir = AppContent();
    configuration_.renderer = &renderer_;
  }
  ~MainLevel() override { fs::remove_all(dir_); }

  // A fresh world with the main level loaded and its first frames run.
  std::unique_ptr<engine::World> OpenMain() {
    auto world = std::make_unique<engine::World>();
    // As the host keeps it: across the level loads.
    engine::SceneObject* render = world->CreateObject("Render System");
    render->AddComponent<engine::render::RenderSystem>(renderer_);
    world->KeepAcrossLevels(render);
    RegisterVelmoraLevels(*world, configuration_);
    EXPECT_TRUE(world->LoadLevelNow(kMainLevel));
    for (int i = 0; i < 3; ++i) world->Frame(kDt);
    return world;
  }

  fs::path dir_;
  engine::render::NullRenderer renderer_;
  LevelsConfiguration configuration_;
};

TEST_F(MainLevel, OpensWithItsManagersAndEveryAvatarsReferenceModel) {
  std::unique_ptr<engine::World> world = OpenMain();
  ASSERT_NE(LevelManagerMain::Instance(*world), nullptr);
  ASSERT_NE(SettingsControl::Instance(*world), nullptr);
  ASSERT_NE(ModelsControl::Instance(*world), nullptr);
  ASSERT_NE(AssetsProperties::Instance(*world), nullptr);
  EnvironmentManager* environment = EnvironmentManager::Instance(*world);
  ASSERT_NE(environment, nullptr);
  EXPECT_NE(environment->Ice_surface_collider(), nullptr);
  // The fixed camera and the anatomy camera draw the collapsed window's view.
  AnatomyCameraControl* anatomy = AnatomyCameraControl::Instance(*world);
  ASSERT_NE(anatomy, nullptr);
  ASSERT_NE(anatomy->Main_camera(), nullptr);
  ASSERT_NE(anatomy->Anatomy_camera(), nullptr);
  const engine::Vec4 viewport =
      LevelManagerMain::Instance(*world)->Current_screen_layout().viewport;
  EXPECT_LT(viewport.z * viewport.w, 1.0f);
  EXPECT_EQ(anatomy->Main_camera()->Viewport_rect(), viewport);
  EXPECT_EQ(anatomy->Anatomy_camera()->Viewport_rect(), viewport);
  EXPECT_NE(CanvasAnatomy::Instance(*world), nullptr);
  EXPECT_EQ(LevelManagerMain::Instance(*world)->Tutorial_on_start(),
            TutorialStartDecision::Activated);
  // Every graphics record names the trail and anatomy materials.
  for (const GraphicsQuality& record : SettingsControl::Instance(*world)->Graphics_levels()) {
    EXPECT_NE(record.Trail_hands_material, nullptr);
    EXPECT_NE(record.Anatomy_side_left_material, nullptr);
  }
  AssetsManager* assets = AssetsManager::Instance(*world);
  ASSERT_NE(assets, nullptr);
  for (const AvatarType avatar : {AvatarType::Dummy, AvatarType::Man, AvatarType::Woman}) {
    const ModelAdaptive* standard = assets->GetModelStandard(avatar);
    ASSERT_NE(standard, nullptr) << static_cast<int>(avatar);
    EXPECT_TRUE(standard->Is_standard());
    EXPECT_EQ(standard->Avatar_type(), avatar);
    EXPECT_GE(standard->Model_standards().size(), 3u);
    EXPECT_FALSE(standard->Object().Active_in_hierarchy());  // kept out of sight
    // Each quality names the materials of every skin renderer (the bundle's
    // quality materials, which no mesh of the bundle draws with).
    for (const auto& quality : standard->Model_standards()) {
      ASSERT_NE(quality.Get(), nullptr);
      for (const SpecificRenderer& specific : quality.Get()->Specific_renderers()) {
        EXPECT_FALSE(specific.Opaque_materials.empty())
            << "the reference model's quality materials were not loaded";
      }
    }
  }
}

TEST_F(MainLevel, OpensWithAClearLineWhenTheContentFolderOrAFileIsMissing) {
  {
    engine::CaptureSink log;
    configuration_.app_content_dir = dir_ / "no such folder";
    std::unique_ptr<engine::World> world = OpenMain();
    EXPECT_NE(LevelManagerMain::Instance(*world), nullptr);
    EXPECT_TRUE(log.Contains(engine::Severity::Error, "Application content folder missing"));
    EXPECT_EQ(AssetsManager::Instance(*world)->GetModelStandard(AvatarType::Man), nullptr);
  }
  {
    engine::CaptureSink log;
    const fs::path partial = dir_ / "partial";
    fs::create_directories(partial);
    fs::copy_file(AppContent() / "Man-Standard.glb", partial / "Man-Standard.glb");
    std::ofstream(partial / "Woman-Standard.glb") << "not a bundle";
    configuration_.app_content_dir = partial;
    std::unique_ptr<engine::World> world = OpenMain();
    AssetsManager* assets = AssetsManager::Instance(*world);
    EXPECT_NE(assets->GetModelStandard(AvatarType::Man), nullptr);
    EXPECT_EQ(assets->GetModelStandard(AvatarType::Dummy), nullptr);
    EXPECT_EQ(assets->GetModelStandard(AvatarType::Woman), nullptr);
    EXPECT_TRUE(log.Contains(engine::Severity::Error, "Reference model missing"));
    EXPECT_TRUE(log.Contains(engine::Severity::Error, "Dummy-Standard.glb"));
    EXPECT_TRUE(log.Contains(engine::Severity::Error, "Reference model cannot be read"));
  }
}

// An element of the catalogue takes its skin from its avatar's reference model:
// another quality, other materials; the avatar colour recolours them.
TEST_F(MainLevel, QualityChangeChangesTheElementsSkin) {
  std::unique_ptr<engine::World> world = OpenMain();
  const auto element = studio::ParseElementKey("Man-Flip-2");
  ASSERT_TRUE(element);
  const studio::Avatar avatar = studio::BuildAvatar(element->avatar);
  bundle::BundleLoadResult loaded = bundle::BundleLoader::LoadBytes(
      studio::WriteJumpGlb(avatar, studio::SynthesizeJump(avatar, *element)));
  ASSERT_TRUE(loaded.Ok()) << loaded.error;
  const bundle::Template& source = *loaded.file->Default_template();
  ModelsControl* models = ModelsControl::Instance(*world);
  models->model_extras_handler = SkaterExtrasHandler(source);
  engine::SceneObject* object = models->InstantiateModel(&source);
  models->model_extras_handler = nullptr;
  ASSERT_NE(object, nullptr);
  auto* skater = object->GetComponent<ModelFigureSkater>();
  ASSERT_NE(skater, nullptr);
  ASSERT_TRUE(skater->Has_standard());
  world->Frame(kDt);

  // Each skin renderer's materials, by renderer name.
  using Skin = std::map<std::string, std::vector<std::shared_ptr<engine::render::Material>>>;
  const auto skin = [&] {
    Skin materials;
    for (const auto& slot : skater->renderers) {
      if (const engine::render::MeshRenderer* renderer = slot.Get())
        materials[renderer->Object().Name()] = renderer->Materials();
    }
    return materials;
  };
  // The materials the current standard names for each renderer.
  const auto standard_skin = [&] {
    Skin materials;
    for (const SpecificRenderer& specific :
         skater->Current_quality_standard()->Specific_renderers()) {
      materials[specific.Specific_renderer.Get()->Object().Name()] = specific.Opaque_materials;
    }
    return materials;
  };
  SettingsControl* settings = SettingsControl::Instance(*world);
  for (const GraphicsQualityLevel quality :
       {GraphicsQualityLevel::High, GraphicsQualityLevel::Low}) {
    settings->Graphics_quality(quality);
    skater->SetQuality(quality, VisibilityType::Model, false);
    ASSERT_NE(skater->Current_quality_standard(), nullptr);
    EXPECT_EQ(skater->Current_quality_standard()->Graphics_quality(), quality);
  }
  const Skin low = skin();
  ASSERT_EQ(low.size(), 3u);  // the body and both skates
  for (const auto& [name, materials] : low) EXPECT_FALSE(materials.empty()) << name;
  EXPECT_EQ(low, standard_skin());
  settings->Graphics_quality(GraphicsQualityLevel::High);
  skater->SetQuality(GraphicsQualityLevel::High, VisibilityType::Model, false);
  const Skin high = skin();
  EXPECT_EQ(high, standard_skin());
  EXPECT_NE(high, low);

  // The avatar colour recolours the shared materials of the standard.
  const engine::Vec4 color(0.9f, 0.1f, 0.2f, 1.0f);
  skater->SetColor(color);
  EXPECT_EQ(high.at("Body").front()->Color(), color);
}

// The avatar, trail and anatomy colours chosen in one run are there in the next.
TEST_F(MainLevel, ColourChoicesSurviveARestart) {
  {
    std::unique_ptr<engine::World> world = OpenMain();
    AssetsManager* assets = AssetsManager::Instance(*world);
    AssetsProperties* properties = AssetsProperties::Instance(*world);
    ModelsControl* models = ModelsControl::Instance(*world);
    assets->SetAvatarColor(AvatarType::Man, 3);
    properties->SetTrailColor(BodyPart::LWrist, 2);
    properties->SetAnatomyColor(BodySide::Right_side, 4);
    // As the screens do right after the user's change.
    models->SaveAvatarSettings();
    models->SaveTrailSettings();
    models->SaveAnatomySettings();
    world->BroadcastQuit();
  }
  std::ifstream file(dir_ / "config" / "settings.kv");
  std::stringstream text;
  text << file.rdbuf();
  EXPECT_NE(text.str().find("VELMORA_Avatar_color_Man 3"), std::string::npos) << text.str();
  EXPECT_NE(text.str().find("VELMORA_Trail_color_LWrist 2"), std::string::npos);
  EXPECT_NE(text.str().find("VELMORA_Anatomy_color_Right_side 4"), std::string::npos);

  std::unique_ptr<engine::World> world = OpenMain();
  AssetsManager* assets = AssetsManager::Instance(*world);
  AssetsProperties* properties = AssetsProperties::Instance(*world);
  EXPECT_EQ(assets->GetAvatarGroup(AvatarType::Man)->Avatar_color_index, 3);
  EXPECT_EQ(assets->GetAvatarGroup(AvatarType::Woman)->Avatar_color_index, 0);
  EXPECT_EQ(properties->GetTrailColorKit(BodyPart::LWrist)->Color_index, 2);
  EXPECT_EQ(properties->GetAnatomyColorKit(BodySide::Right_side)->Color_index, 4);
}

}  // namespace
}  // namespace orvant::velmora::scenes
