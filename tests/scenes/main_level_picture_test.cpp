// The main level drawn with the GL renderer, opened on a skater bundle from a
// fresh data folder (so the quality detection runs while the skater opens), as
// `velmora FILE.glb` does: the skater is lit and shaded (its top's pixels vary in
// brightness across the body) and, at each quality whose record has shadows, its
// shadow darkens the ice; Low, whose record has none, casts none.
// VELMORA_PICTURES_DIR keeps the pictures.

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "core/settings_control.h"
#include "engine/bundle/bundle_file.h"
#include "engine/bundle/bundle_loader.h"
#include "engine/core/scene_object.h"
#include "engine/core/world.h"
#include "engine/platform/image_codec.h"
#include "engine/render/render_system.h"
#include "model/model_adaptive.h"
#include "model/models_control.h"
#include "scenes/velmora_levels.h"
#include "tests/support/headless_gl_test.h"
#include "tools/studio/app_content.h"
#include "tools/studio/avatar.h"
#include "tools/studio/element.h"
#include "tools/studio/jump_bundle.h"
#include "tools/studio/jump_synthesis.h"

namespace orvant::velmora::scenes {
namespace {

namespace fs = std::filesystem;
namespace bundle = ::velmora::engine::bundle;
namespace render = ::velmora::engine::render;
namespace studio = ::velmora::studio;
constexpr float kDt = 1.0f / 60.0f;
constexpr engine::IVec2 kWindow{640, 360};

void Keep(const render::Image& image, const std::string& name) {
  const char* folder = std::getenv("VELMORA_PICTURES_DIR");
  if (!folder) return;
  ::velmora::engine::platform::Image png;
  png.width = image.width;
  png.height = image.height;
  png.channels = 4;
  png.pixels = image.pixels;
  ::velmora::engine::platform::EncodePngFile(png, fs::path(folder) / name);
}

int Luminance(render::Rgba8 c) { return (299 * c.r + 587 * c.g + 114 * c.b) / 1000; }

// The brightness (blue channel) of the pixels of the man's dark blue top, in order:
// blue well above red and green, unlike the paler sky and the white ice.
std::vector<int> TopBrightness(const render::Image& image) {
  std::vector<int> values;
  for (int y = 0; y < image.height; ++y) {
    for (int x = 0; x < image.width; ++x) {
      const render::Rgba8 c = image.Pixel(x, y);
      if (c.b > 40 && 2 * c.g < c.b && 5 * c.r < 2 * c.b) values.push_back(c.b);
    }
  }
  std::sort(values.begin(), values.end());
  return values;
}

// Pixels that the shadows make darker: brighter in `unshadowed`.
int ShadowedPixels(const render::Image& shadowed, const render::Image& unshadowed) {
  int count = 0;
  for (int y = 0; y < shadowed.height; ++y) {
    for (int x = 0; x < shadowed.width; ++x) {
      if (Luminance(unshadowed.Pixel(x, y)) - Luminance(shadowed.Pixel(x, y)) > 20) ++count;
    }
  }
  return count;
}

class MainLevelPicture : public ::velmora::test::HeadlessGlTest {
 protected:
  void SetUp() override {
    HeadlessGlTest::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    dir_ = fs::temp_directory_path() /
           ("velmora_main_level_picture_" + std::to_string(::getpid()) + "_" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir_);
    fs::create_directories(dir_ / "content");
    for (const studio::AppContentBundle& item : studio::AllAppContentBundles()) {
      if (item.kind != studio::BundleKind::Standard) continue;
      const std::vector<uint8_t> bytes =
          studio::WriteAppContentGlb(studio::BuildAvatar(item.avatar), item.kind);
      std::ofstream(dir_ / "content" / studio::AppContentFilename(item), std::ios::binary)
          .write(reinterpret_cast<const char*>(bytes.data()),
                 static_cast<std::streamsize>(bytes.size()));
    }
    const auto element = studio::ParseElementKey("Man-Lutz-3");
    ASSERT_TRUE(element);
    const studio::Avatar avatar = studio::BuildAvatar(element->avatar);
    bundle::BundleLoadResult loaded = bundle::BundleLoader::LoadBytes(
        studio::WriteJumpGlb(avatar, studio::SynthesizeJump(avatar, *element)));
    ASSERT_TRUE(loaded.Ok()) << loaded.error;
    configuration_.renderer = renderer_.get();
    configuration_.data_dir = dir_ / "data";
    configuration_.app_content_dir = dir_ / "content";
    configuration_.opening_bundle = std::move(loaded.file);
    configuration_.opening_bundle_name = "Man-Lutz-3";

    world_ = std::make_unique<engine::World>();
    world_->Input().window_size = kWindow;
    engine::SceneObject* render = world_->CreateObject("Render System");
    system_ = render->AddComponent<render::RenderSystem>(*renderer_);
    world_->KeepAcrossLevels(render);
    RegisterVelmoraLevels(*world_, configuration_);
    ASSERT_TRUE(world_->LoadLevelNow(kMainLevel));
    // The skater opens and the quality detection runs its frames meanwhile.
    for (int i = 0; i < 90; ++i) world_->Frame(kDt);
  }
  void TearDown() override {
    world_.reset();
    renderer_.reset();
    if (!dir_.empty()) fs::remove_all(dir_);
  }

  ModelAdaptive* Skater() const {
    ModelsControl* models = ModelsControl::Instance(*world_);
    return models != nullptr ? dynamic_cast<ModelAdaptive*>(models->Current_model()) : nullptr;
  }

  // The picture at `quality` as the settings apply it.
  render::Image Shoot(GraphicsQualityLevel quality) {
    SettingsControl::Instance(*world_)->Graphics_quality(quality);
    if (ModelAdaptive* skater = Skater()) skater->SetQuality(quality, VisibilityType::Model, false);
    world_->Frame(kDt);
    world_->Frame(kDt);
    return renderer_->ReadPixels();
  }

  // The same picture with every shadow off.
  render::Image ShootUnshadowed() {
    const bool enabled = system_->Settings().shadows.enabled;
    system_->Settings().shadows.enabled = false;
    world_->Frame(kDt);
    render::Image image = renderer_->ReadPixels();
    system_->Settings().shadows.enabled = enabled;
    return image;
  }

  fs::path dir_;
  LevelsConfiguration configuration_;
  std::unique_ptr<engine::World> world_;
  render::RenderSystem* system_ = nullptr;
};

TEST_F(MainLevelPicture, TheSkaterIsShadedAndCastsItsShadowOnTheIceWhereTheQualityHasShadows) {
  ASSERT_NE(Skater(), nullptr);
  ASSERT_TRUE(Skater()->Object().Active_in_hierarchy());
  struct Case {
    GraphicsQualityLevel quality;
    const char* name;
    bool shadows;
  };
  for (const Case& c : {Case{GraphicsQualityLevel::High, "high", true},
                        Case{GraphicsQualityLevel::Medium, "medium", true},
                        Case{GraphicsQualityLevel::Low, "low", false}}) {
    SCOPED_TRACE(c.name);
    const render::Image picture = Shoot(c.quality);
    Keep(picture, std::string("main_level_") + c.name + ".png");
    // Lit and shaded: the top's brightest pixels well above its darkest ones
    // (an unlit or ambient-only top is one flat colour).
    const std::vector<int> top = TopBrightness(picture);
    ASSERT_GE(top.size(), 300u);
    const int dark = top[top.size() / 10];
    const int bright = top[top.size() * 9 / 10];
    EXPECT_GE(bright * 10, dark * 13) << "top brightness " << dark << " to " << bright;

    const render::Image unshadowed = ShootUnshadowed();
    Keep(unshadowed, std::string("main_level_") + c.name + "_unshadowed.png");
    const int shadowed = ShadowedPixels(picture, unshadowed);
    if (c.shadows) {
      EXPECT_GE(shadowed, 400) << "pixels the shadow darkens";
    } else {
      EXPECT_LT(shadowed, 20) << "pixels the shadow darkens";
    }
  }
}

}  // namespace
}  // namespace orvant::velmora::scenes
