// Draws study mode on the headless GL context in a landscape and a portrait
// window: a studio skater as the sequence's skater seen by the study camera, an
// illustration panel with its picture and texts at the top of the view between
// the player's bars. Saves the pictures (under VELMORA_PICTURES_DIR, else the
// temporary folder) for a person to look at, and checks what that person would
// see: the panel's text and picture between the bars, the skater below it.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "content/assets_instantiate_control.h"
#include "content/assets_manager.h"
#include "engine/bundle/bundle_file.h"
#include "engine/bundle/bundle_loader.h"
#include "engine/bundle/instantiate.h"
#include "engine/platform/image_codec.h"
#include "engine/render/camera.h"
#include "engine/render/light.h"
#include "engine/render/render_system.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/ui_system.h"
#include "model/models_control.h"
#include "model/skater_bundle.h"
#include "tests/support/headless_gl_test.h"
#include "tests/viewer/study_test_glb.h"
#include "ui/multi_action.h"
#include "viewer/canvas_animations.h"
#include "viewer/player_screen_builder.h"
#include "viewer/study_control.h"
#include "viewer/study_sequence.h"
#include "viewer/study_timeline.h"

namespace orvant::velmora {
namespace {

namespace bundle = ::velmora::engine::bundle;
namespace render = ::velmora::engine::render;
namespace studio = ::velmora::studio;
using engine::Vec3;
using engine::Vec4;
using study_test::Value;

constexpr Vec4 kSky{0.55f, 0.66f, 0.78f, 1.0f};
constexpr float kFrame = 1.0f / 60.0f;

struct Picture {
  render::Image image;
  int Differing(int x0, int y0, int x1, int y1, Vec4 base, float threshold = 0.2f) const {
    int n = 0;
    for (int y = y0; y < y1; ++y) {
      for (int x = x0; x < x1; ++x) {
        const Vec4 c = image.PixelColor(x, y);
        if (std::abs(c.r - base.r) + std::abs(c.g - base.g) + std::abs(c.b - base.b) > threshold)
          ++n;
      }
    }
    return n;
  }
  Vec4 At(int x, int y) const { return image.PixelColor(x, y); }
};

class StudyModePixels : public ::velmora::test::HeadlessGlTest {
 protected:
  void TearDown() override {
    scope_.reset();
    world_.reset();
    skater_.reset();
    study_.reset();
    renderer_.reset();
  }

  std::unique_ptr<bundle::BundleFile> Load(const std::vector<std::uint8_t>& bytes) {
    bundle::BundleLoadResult loaded = bundle::BundleLoader::LoadBytes(bytes);
    EXPECT_TRUE(loaded.Ok()) << loaded.error;
    return std::move(loaded.file);
  }

  // The player in the collapsed window with the Dummy's Lutz, then study mode
  // 2 s into its sequence, paused.
  Picture Shoot(engine::IVec2 size, const char* name) {
    world_ = std::make_unique<engine::World>();
    scope_ = std::make_unique<engine::World::Scope>(*world_);
    world_->Input().window_size = size;
    engine::SceneObject* systems = world_->CreateObject("Systems");
    systems->AddComponent<render::RenderSystem>(*renderer_)->Framebuffer_size(size);
    systems->AddComponent<engine::ui::UiSystem>()->SetRenderer(renderer_.get());
    auto* light = world_->CreateObject("Light")->AddComponent<render::Light>();
    light->Type(render::LightType::Directional);
    light->Intensity(1.0f);
    light->Transform().LookAt(Vec3(1.0f, -1.0f, 0.5f), Vec3(0.0f, 1.0f, 0.0f));

    auto* control = world_->CreateObject("Models Control")->AddComponent<ModelsControl>();
    auto* assets = world_->CreateObject("Assets Manager")->AddComponent<AssetsManager>();
    world_->CreateObject("Back")->AddComponent<modules::generic::BackButtonActions>();
    const auto element = studio::ParseElementKey("Dummy-Lutz-1");
    const studio::Avatar avatar = studio::BuildAvatar(element->avatar);
    skater_ = Load(studio::WriteJumpGlb(avatar, studio::SynthesizeJump(avatar, *element)));
    const bundle::Template& source = *skater_->Default_template();
    control->model_extras_handler = SkaterExtrasHandler(source);
    EXPECT_NE(control->InstantiateModel(&source), nullptr);

    PlayerScreen built = BuildPlayerScreen(*world_);
    CanvasAnimations* player = built.player;
    player->hooks.current_screen_mode = [] { return ScreenMode::Collapsed_window; };
    world_->Frame(kFrame);
    // The collapsed window as the main level lays it out, for the bars and the view.
    const ScreenLayout layout =
        ScreenLayoutFor(ScreenMode::Collapsed_window, player->Screen_layout_metrics());
    player->ApplyScreenLayout(layout);
    player->ActivatePlayer();

    // The sequence, part of the level: seen from the skater's left, a little above.
    std::map<std::string, Value> extras = study_test::StudyExtras(6.0);
    const double distance = 7.5;
    extras["camera"] = study_test::Arr({study_test::CameraKey(
        0.0, study_test::Vec(distance, 1.4, 0.0), study_test::Vec(0.0, 0.9, 0.0), 30.0)});
    extras["panels"] = study_test::Arr({study_test::Panel(
        0.0, 6.0, "Take-off: back outside edge",
        "The left skate glides backward on its outside edge; the right toe pick plants behind.",
        0)});
    study_ = Load(study_test::StudioStudyGlb(std::move(extras)));
    StudyControl* study = StudyControl::Instance(*world_);
    engine::SceneObject* root =
        bundle::Instantiate(*study_->Default_template(), *world_, &study->Object(), *renderer_);
    StudyTimeline* timeline = BuildStudyTimeline(*root, *study_->Default_template(),
                                                 modules::generic::SystemLanguage::English)
                                  .timeline;
    EXPECT_NE(timeline, nullptr);
    if (timeline == nullptr) return {};
    render::Camera* camera = timeline->study_camera.Get();
    camera->Clear_mode(render::ClearMode::Solid_color);
    camera->Background_color(kSky);
    root->SetActive(false);
    ModelElement* entry =
        assets->GetModelElement(AvatarType::Dummy, FigureSkatingAction::Lutz,
                                FigureSkatingFeature::Jump_1_Turn, FigureSkatingOption::Study);
    EXPECT_NE(entry, nullptr);
    entry->Is_asset_bundle = false;
    player->OnClickStudy(nullptr);
    EXPECT_TRUE(player->Study_is_active());
    study->ApplyScreenLayout(layout);
    // The take-off, 2 s in, where the studio's jump leaves the ice at the origin.
    for (int i = 0; i < 120; ++i) world_->Frame(kFrame);
    player->OnClickPlayOrPause(nullptr);
    for (int i = 0; i < 10; ++i) world_->Frame(kFrame);
    Picture picture{renderer_->ReadPixels()};
    Save(picture.image, name);
    return picture;
  }

  void Save(const render::Image& image, const std::string& name) {
    engine::platform::Image png;
    png.width = image.width;
    png.height = image.height;
    png.channels = 4;
    png.pixels = image.pixels;
    const char* folder = std::getenv("VELMORA_PICTURES_DIR");
    const std::filesystem::path path =
        (folder ? std::filesystem::path(folder) : std::filesystem::temp_directory_path()) / name;
    engine::platform::EncodePngFile(png, path);
    RecordProperty("picture", path.string());
  }

  std::unique_ptr<bundle::BundleFile> skater_;
  std::unique_ptr<bundle::BundleFile> study_;
  std::unique_ptr<engine::World> world_;
  std::unique_ptr<engine::World::Scope> scope_;
};

TEST_F(StudyModePixels, LandscapePanelStandsBetweenTheBarsAboveTheSkater) {
  const Picture p = Shoot({1280, 720}, "velmora_study_1280x720.png");
  ASSERT_EQ(p.image.width, 1280);
  // The panel: dark, across the top of the view between the slider bar (7 %)
  // and the main bar (8 %), with light text and its picture on it.
  const Vec4 panel = p.At(1000, 185);  // an empty corner of the panel
  EXPECT_LT(panel.r + panel.g + panel.b, 0.6f) << "the panel, not the sky";
  EXPECT_GT(p.Differing(100, 25, 1170, 200, panel, 0.6f), 3000) << "texts and picture";
  EXPECT_GT(p.Differing(300, 230, 980, 700, kSky), 3000) << "the skater below the panel";
  EXPECT_LT(p.Differing(300, 230, 980, 700, kSky), 120000) << "framed, not filling the view";
  // The bars keep their place on both sides: their own dark colour.
  for (int x : {5, 1275}) {
    const Vec4 bar = p.At(x, 700);
    EXPECT_LT(bar.r + bar.g + bar.b, 0.8f) << x;
  }
}

TEST_F(StudyModePixels, PortraitPanelSpansTheTopAboveTheSkater) {
  const Picture p = Shoot({720, 1280}, "velmora_study_720x1280.png");
  ASSERT_EQ(p.image.width, 720);
  const Vec4 panel = p.At(100, 480);  // under the picture, left in the panel
  EXPECT_LT(panel.r + panel.g + panel.b, 0.6f) << "the panel, not the sky";
  EXPECT_GT(p.Differing(20, 40, 700, 490, panel, 0.6f), 3000) << "texts and picture";
  EXPECT_GT(p.Differing(0, 530, 720, 1040, kSky), 3000) << "the skater below the panel";
}

}  // namespace
}  // namespace orvant::velmora
