// Draws the player screen over a studio skater on the headless GL context in a
// landscape and a portrait window, saves the pictures (under
// VELMORA_PICTURES_DIR, else the temporary folder) for a person to look at, and
// checks what that person would see: the bars where the layout puts them,
// their icons drawn, and the skater in the free part of the view.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "camera/recording_camera_control.h"
#include "content/folders_manager.h"
#include "engine/bundle/bundle_file.h"
#include "engine/bundle/bundle_loader.h"
#include "engine/platform/image_codec.h"
#include "engine/render/camera.h"
#include "engine/render/light.h"
#include "engine/render/render_system.h"
#include "engine/ui/ui_system.h"
#include "model/model.h"
#include "model/models_control.h"
#include "model/skater_bundle.h"
#include "tests/support/headless_gl_test.h"
#include "tools/studio/avatar.h"
#include "tools/studio/element.h"
#include "tools/studio/jump_bundle.h"
#include "tools/studio/jump_synthesis.h"
#include "ui/overlay_builder.h"
#include "viewer/canvas_animations.h"
#include "viewer/canvas_info.h"
#include "viewer/player_screen_builder.h"
#include "viewer/textures_manager.h"

namespace orvant::velmora {
namespace {

namespace bundle = ::velmora::engine::bundle;
namespace render = ::velmora::engine::render;
namespace studio = ::velmora::studio;
using engine::Vec3;
using engine::Vec4;

constexpr Vec4 kSky{0.55f, 0.66f, 0.78f, 1.0f};

struct Picture {
  render::Image image;
  // Pixels of the box (top-left origin) whose colour is far from `base`.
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

class PlayerScreenPixels : public ::velmora::test::HeadlessGlTest {
 protected:
  void TearDown() override {
    scope_.reset();
    world_.reset();
    file_.reset();
    renderer_.reset();
    if (!data_.empty()) std::filesystem::remove_all(data_);
  }

  // The skater at the origin seen from its left, the player's bars in the
  // collapsed window, and a speed flash half way.
  Picture Shoot(engine::IVec2 size, const char* name, bool expanded_with_strip = false) {
    world_ = std::make_unique<engine::World>();
    scope_ = std::make_unique<engine::World::Scope>(*world_);
    world_->Input().window_size = size;
    engine::SceneObject* systems = world_->CreateObject("Systems");
    systems->AddComponent<render::RenderSystem>(*renderer_)->Framebuffer_size(size);
    systems->AddComponent<engine::ui::UiSystem>()->SetRenderer(renderer_.get());
    auto* camera = world_->CreateObject("Camera")->AddComponent<render::Camera>();
    camera->Clear_mode(render::ClearMode::Solid_color);
    camera->Background_color(kSky);
    camera->Field_of_view(size.x >= size.y ? 30.0f : 50.0f);
    auto* light = world_->CreateObject("Light")->AddComponent<render::Light>();
    light->Type(render::LightType::Directional);
    light->Intensity(1.0f);
    light->Transform().LookAt(Vec3(1.0f, -1.0f, 0.5f), Vec3(0.0f, 1.0f, 0.0f));

    auto* control = world_->CreateObject("Models Control")->AddComponent<ModelsControl>();
    const auto element = studio::ParseElementKey("Woman-Flip-2");
    EXPECT_TRUE(element.has_value());
    const studio::Avatar avatar = studio::BuildAvatar(element->avatar);
    bundle::BundleLoadResult loaded = bundle::BundleLoader::LoadBytes(
        studio::WriteJumpGlb(avatar, studio::SynthesizeJump(avatar, *element)));
    EXPECT_TRUE(loaded.Ok()) << loaded.error;
    file_ = std::move(loaded.file);
    const bundle::Template& source = *file_->Default_template();
    control->model_extras_handler = SkaterExtrasHandler(source);
    EXPECT_NE(control->InstantiateModel(&source), nullptr);

    // Framed from its left at the height of its centre, wherever the jump stands.
    world_->Frame(1.0f / 60.0f);
    if (Model* model = control->Current_model()) {
      const Vec3 center = model->Model_center_transform()
                              ? model->Model_center_transform()->Position()
                              : model->Transform().Position();
      camera->Transform().Position(center + Vec3(-8.0f, 0.6f, 0.0f));
      camera->Transform().LookAt(center, Vec3(0.0f, 1.0f, 0.0f));
    }
    PlayerScreen built = BuildPlayerScreen(*world_);
    player_ = built.player;
    const ScreenMode mode =
        expanded_with_strip ? ScreenMode::Expanded_window : ScreenMode::Collapsed_window;
    player_->hooks.current_screen_mode = [mode] { return mode; };
    world_->Frame(1.0f / 60.0f);
    ScreenLayout layout;
    layout.header = 0.0f;
    layout.bars = 1.0f;
    layout.curtain = 1.0f;
    if (expanded_with_strip) {
      // The strip recorded on the device, then read back into the player.
      data_ = std::filesystem::temp_directory_path() /
              ("velmora_player_strip_" + std::to_string(size.x) + "x" + std::to_string(size.y));
      std::filesystem::remove_all(data_);
      auto* folders = world_->CreateObject("Folders")->AddComponent<FoldersManager>();
      folders->persistent_data_folder = data_;
      engine::SceneObject* rig = world_->CreateObject("Recording Camera");
      auto* recording_camera = rig->AddComponent<render::Camera>();
      recording_camera->Clear_mode(render::ClearMode::Solid_color);
      recording_camera->Background_color(Vec4(0.80f, 0.86f, 0.92f, 1.0f));
      rig->AddComponent<RecordingCameraControl>()->main_camera = recording_camera;
      BuildProgressCanvas(*world_);
      bool done = false;
      built.textures->OpenFramesSliderTexture(*control->Current_model(), {}, {},
                                              [&done] { done = true; });
      for (int i = 0; i < 300 && !done; ++i) {
        world_->Frame(1.0f / 60.0f);
        // Half way: the progress overlay over the player, for a person to look at.
        if (i == 22) Save(renderer_->ReadPixels(), std::string("progress_") + name);
      }
      EXPECT_TRUE(done);
      EXPECT_TRUE(player_->Has_frames_slider());
      layout.additional = 1.0f;
      layout.frames = 1.0f;
      Model* model = control->Current_model();
      model->GoToAnimationRealTime(1.2f, ModelAnimationState::Paused);
      world_->Frame(1.0f / 60.0f);
      const Vec3 center = model->Model_center_transform()->Position();
      camera->Transform().Position(center + Vec3(-8.0f, 0.6f, 0.0f));
      camera->Transform().LookAt(center, Vec3(0.0f, 1.0f, 0.0f));
    }
    player_->ApplyScreenLayout(layout);
    if (expanded_with_strip) player_->UpdateUIFrameSlider();
    player_->RepaintItems();
    for (int i = 0; i < 20; ++i) world_->Frame(1.0f / 60.0f);
    player_->OnClickSpeed(nullptr);
    player_->OnClickSpeed(nullptr);
    for (int i = 0; i < 30; ++i) world_->Frame(1.0f / 60.0f);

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

  std::filesystem::path data_;
  std::unique_ptr<bundle::BundleFile> file_;
  std::unique_ptr<engine::World> world_;
  std::unique_ptr<engine::World::Scope> scope_;
  CanvasAnimations* player_ = nullptr;
};

TEST_F(PlayerScreenPixels, LandscapeBarsStandAtBothSidesOfTheSkater) {
  const Picture p = Shoot({1280, 720}, "velmora_player_1280x720.png");
  ASSERT_EQ(p.image.width, 1280);
  const Vec4 bar = p.At(1270, 5);  // the main bar's top right corner, between cells
  EXPECT_LT(bar.r + bar.g + bar.b, 0.8f) << "a dark bar, not the sky";
  // The slider bar (7 % of the width) and the main bar (8 %) carry their
  // times and icons; the sky between them holds the skater.
  EXPECT_GT(p.Differing(0, 0, 85, 720, kSky), 40000);
  EXPECT_GT(p.Differing(1180, 0, 1280, 720, kSky), 40000);
  EXPECT_GT(p.Differing(1180, 0, 1280, 720, bar, 0.3f), 1500) << "the icons";
  EXPECT_GT(p.Differing(400, 100, 880, 700, kSky), 3000) << "the skater";
}

TEST_F(PlayerScreenPixels, PortraitBarsLieAlongTheBottom) {
  const Picture p = Shoot({720, 1280}, "velmora_player_720x1280.png");
  ASSERT_EQ(p.image.width, 720);
  // Main bar (8 % of the height) and slider bar (7 %) at the bottom.
  const Vec4 bottom = p.At(2, 1277);
  EXPECT_LT(bottom.r + bottom.g + bottom.b, 0.8f);
  EXPECT_GT(p.Differing(0, 1100, 720, 1280, kSky), 100000);
  EXPECT_GT(p.Differing(0, 1100, 720, 1280, bottom, 0.3f), 2500) << "icons and times";
  EXPECT_LT(p.Differing(0, 0, 720, 80, kSky), 200) << "the top of the view is clear";
  EXPECT_GT(p.Differing(100, 200, 620, 1050, kSky), 3000) << "the skater";
}

TEST_F(PlayerScreenPixels, ExpandedLandscapeShowsTheStripBesideTheView) {
  const Picture p = Shoot({1280, 720}, "velmora_player_strip_1280x720.png", true);
  ASSERT_EQ(p.image.width, 1280);
  // The frames bar (15 % of the width) left of the additional buttons holds
  // the pictures of the skater on their light background.
  const Vec4 background{0.80f, 0.86f, 0.92f, 1.0f};
  EXPECT_GT(p.Differing(1000, 0, 1060, 720, Vec4(0.06f, 0.07f, 0.09f, 1.0f), 0.6f), 20000)
      << "light pictures in the dark bar";
  EXPECT_GT(p.Differing(960, 200, 1080, 520, background, 0.25f), 500) << "the skater in them";
}

TEST_F(PlayerScreenPixels, ExpandedPortraitShowsTheStripAlongTheBars) {
  const Picture p = Shoot({720, 1280}, "velmora_player_strip_720x1280.png", true);
  ASSERT_EQ(p.image.width, 720);
  EXPECT_GT(p.Differing(0, 700, 720, 1280, Vec4(0.06f, 0.07f, 0.09f, 1.0f), 0.6f), 20000);
}

}  // namespace
}  // namespace orvant::velmora
