#include "samples/engine_tour/engine_tour.h"

#include <gtest/gtest.h>

#include "engine/host/headless_host.h"
#include "engine/render/renderer.h"
#include "tests/support/test_environment.h"

namespace velmora::engine::samples {
namespace {

struct Region {
  float x0, y0, x1, y1;  // fractions of the picture, top-left origin
};

// Counts the pixels of `region` for which `match` holds.
template <class Match>
int Count(const render::Image& image, Region region, Match match) {
  int count = 0;
  for (int y = static_cast<int>(region.y0 * image.height);
       y < static_cast<int>(region.y1 * image.height); ++y) {
    for (int x = static_cast<int>(region.x0 * image.width);
         x < static_cast<int>(region.x1 * image.width); ++x) {
      if (match(image.Pixel(x, y))) ++count;
    }
  }
  return count;
}

int Area(const render::Image& image, Region r) {
  return Count(image, r, [](render::Rgba8) { return true; });
}

// The mannequin is warm beige (red at least blue, even in its shade); sky, floor
// and panel are blue-grey (blue exceeds red by 15 or more), the UI's text bluish
// or pure white.
bool FigureColoured(render::Rgba8 p) {
  const bool white = p.r > 225 && p.g > 225 && p.b > 225;
  return p.r > 45 && p.r + 6 >= p.b && !white;
}

constexpr int kFrames = 66;
constexpr float kDt = 1.0f / 60.0f;
static_assert(kFrames * kDt > kFadeSeconds, "the picture is taken after the fade");

class EngineTourPicture : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    host::HostOptions options;
    options.headless = true;
    options.size = IVec2(1280, 720);
    options.frames = kFrames;
    options.fixed_dt = kDt;
    std::string error;
    auto host = host::HeadlessHost::Create(options, &error);
    if (host == nullptr) {
      skip_reason_ = new std::string(error);
      return;
    }
    ASSERT_TRUE(host->Load(EngineTourSetup(), &error)) << error;
    int frames = 0;
    while (host->RunFrame()) ++frames;
    picture_ = new render::Image(host->Renderer().ReadPixels());
    ASSERT_TRUE(host->Finish(&error)) << error;
    EXPECT_EQ(frames + 1, kFrames);  // RunFrame is false on the last one
  }
  static void TearDownTestSuite() {
    delete picture_;
    delete skip_reason_;
  }
  void SetUp() override {
    if (skip_reason_ != nullptr) VELMORA_REQUIREMENT_MISSING("no headless GL: " << *skip_reason_);
    ASSERT_NE(picture_, nullptr);
    ASSERT_EQ(picture_->width, 1280);
    ASSERT_EQ(picture_->height, 720);
  }
  static render::Image* picture_;
  static std::string* skip_reason_;
};
render::Image* EngineTourPicture::picture_ = nullptr;
std::string* EngineTourPicture::skip_reason_ = nullptr;

TEST_F(EngineTourPicture, FadeHasFinished) {
  const Region all{0.0f, 0.0f, 1.0f, 1.0f};
  const int dark = Count(*picture_, all, [](render::Rgba8 p) { return p.r + p.g + p.b < 30; });
  // Only the panel is near black; the scene (70% of the picture) is sky and lit floor.
  EXPECT_LT(dark, Area(*picture_, all) * 0.4);
  const int bright =
      Count(*picture_, {0.0f, 0.0f, 0.7f, 1.0f}, [](render::Rgba8 p) { return p.b > 120; });
  EXPECT_GT(bright, Area(*picture_, {0.0f, 0.0f, 0.7f, 1.0f}) / 3);
}

TEST_F(EngineTourPicture, FigureStandsInTheSceneAreaNotUnderThePanel) {
  const Region scene_middle{0.15f, 0.1f, 0.55f, 0.95f};
  const int figure = Count(*picture_, scene_middle, FigureColoured);
  // A standing figure at this distance covers several percent of that region.
  EXPECT_GT(figure, Area(*picture_, scene_middle) / 50);
  EXPECT_EQ(Count(*picture_, {0.0f, 0.0f, 0.1f, 1.0f}, FigureColoured), 0)
      << "figure at the far left";
  EXPECT_EQ(Count(*picture_, {0.7f, 0.0f, 1.0f, 1.0f}, FigureColoured), 0)
      << "figure under the panel";
}

TEST_F(EngineTourPicture, PanelFillsTheRightWithItsBackground) {
  // The panel's bottom margin holds no control: all background.
  const Region panel_foot{0.72f, 0.975f, 0.98f, 0.995f};
  const auto near_panel = [](render::Rgba8 p) {
    const auto close = [](uint8_t v, float c) { return std::abs(v - c * 255.0f) <= 4.0f; };
    return close(p.r, kPanelColor[0]) && close(p.g, kPanelColor[1]) && close(p.b, kPanelColor[2]);
  };
  EXPECT_EQ(Count(*picture_, panel_foot, near_panel), Area(*picture_, panel_foot));
  // Left of the panel's edge is the scene, not the panel.
  EXPECT_EQ(Count(*picture_, {0.6f, 0.5f, 0.69f, 0.99f}, near_panel), 0);
  // The button shows as a blue block where the layout puts it.
  const Vec2 button = TourButtonCenter(IVec2(1280, 720));
  const render::Rgba8 b =
      picture_->Pixel(static_cast<int>(button.x) + 60, static_cast<int>(button.y));
  EXPECT_GT(b.b, b.r + 60) << int(b.r) << "," << int(b.g) << "," << int(b.b);
}

}  // namespace
}  // namespace velmora::engine::samples
