// The drawing's strokes on the real stroke layer, drawn headless over a plain
// picture: what a person sees of each element kind, an erased gap, and the
// bare picture again once everything is undone.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <vector>

#include "drawing/drawing_presenter.h"
#include "drawing_test_support.h"
#include "engine/core/world.h"
#include "engine/platform/image_codec.h"
#include "engine/render/camera.h"
#include "engine/render/render_system.h"
#include "engine/render/stroke_layer.h"
#include "tests/support/headless_gl_test.h"

namespace orvant::velmora::modules::drawing {
namespace {

namespace engine = ::velmora::engine;
namespace render = ::velmora::engine::render;

const render::Rgba8 kBackground{51, 51, 51, 255};

bool Near(render::Rgba8 pixel, Vec4 color, int tolerance = 40) {
  return std::abs(pixel.r - static_cast<int>(color.r * 255.0f)) <= tolerance &&
         std::abs(pixel.g - static_cast<int>(color.g * 255.0f)) <= tolerance &&
         std::abs(pixel.b - static_cast<int>(color.b * 255.0f)) <= tolerance;
}

// Both window shapes: the plane's unit spans the shorter side, so the same
// drawing fits either way.
class DrawingStrokesPicture : public ::velmora::test::HeadlessGlTest,
                              public ::testing::WithParamInterface<Vec2> {
 protected:
  void SetUp() override {
    HeadlessGlTest::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    camera_.viewport = GetParam();
    world_ = std::make_unique<engine::World>();
    system_ = world_->CreateObject("Render System")->AddComponent<render::RenderSystem>(*renderer_);
    system_->Framebuffer_size(::velmora::engine::IVec2(GetParam()));
    auto* camera = world_->CreateObject("Camera")->AddComponent<render::Camera>();
    camera->Clear_mode(render::ClearMode::Solid_color);
    camera->Background_color(Vec4(0.2f, 0.2f, 0.2f, 1.0f));
  }
  void TearDown() override {
    world_.reset();
    renderer_.reset();
  }

  // One stroke renderer per element, as the drawing controller keeps them.
  render::Image Picture(const DrawingBoard& board) {
    for (std::size_t i = 0; i < board.Drawing_elements().size(); ++i) {
      if (i == renderers_.size()) {
        renderers_.push_back(
            world_->CreateObject("Strokes")->AddComponent<render::StrokeRenderer>());
      }
      PresentElementStrokes(*board.Drawing_elements()[i], board.Camera(), *renderers_[i]);
    }
    system_->RenderFrame();
    return renderer_->ReadPixels();
  }
  // The pixel of a plane point, the drawing narrowed to fit the portrait window too.
  Vec2 P(float x, float y) const { return camera_.WorldToScreenPoint(Vec3(0.75f * x, y, 0.0f)); }
  // The picture's pixel at a plane point.
  render::Rgba8 At(const render::Image& image, float x, float y) const {
    const Vec2 pixel = P(x, y);
    return image.Pixel(static_cast<int>(pixel.x), image.height - 1 - static_cast<int>(pixel.y));
  }

  DrawingCamera camera_;
  std::unique_ptr<engine::World> world_;
  render::RenderSystem* system_ = nullptr;
  std::vector<render::StrokeRenderer*> renderers_;
};

TEST_P(DrawingStrokesPicture, EveryKindShowsAnErasedGapStaysBareAndUndoClearsThePicture) {
  DrawingBoard board(DrawingTuning{}, camera_);
  board.StartDrawingMode();
  DrawingProcess process(board);
  const auto draw = [&](DrawingElementType type, Vec4 color, Vec2 from,
                        std::initializer_list<Vec2> drag) {
    board.Current_element_color(color);
    process.ChooseTool(type);
    Gesture(process, from, drag);
  };
  const Vec4 yellow{1.0f, 0.85f, 0.1f, 1.0f};
  const Vec4 cyan{0.2f, 0.9f, 1.0f, 1.0f};
  const Vec4 red{1.0f, 0.3f, 0.3f, 1.0f};
  board.Current_virtual_scale_element(2.0f);
  draw(DrawingElementType::Line, yellow, P(-0.6f, 0.35f), {P(-0.3f, 0.35f)});
  draw(DrawingElementType::Arrow, yellow, P(-0.6f, 0.1f), {P(-0.3f, 0.1f)});
  draw(DrawingElementType::Angle_measured, cyan, P(-0.1f, 0.1f), {P(-0.1f, 0.35f)});
  draw(DrawingElementType::Rectangle, red, P(0.3f, 0.4f), {P(0.55f, 0.25f)});
  draw(DrawingElementType::Ellipse, red, P(0.45f, -0.1f), {P(0.6f, -0.1f)});
  draw(DrawingElementType::Curve, cyan, P(-0.6f, -0.3f),
       {P(-0.5f, -0.3f), P(-0.4f, -0.3f), P(-0.3f, -0.3f), P(-0.2f, -0.3f), P(-0.1f, -0.3f)});
  draw(DrawingElementType::Eraser, cyan, P(-0.35f, -0.2f), {P(-0.35f, -0.4f)});
  board.DeselectAllDrawingElements();

  const render::Image drawn = Picture(board);
  ASSERT_EQ(drawn.width, static_cast<int>(GetParam().x));
  EXPECT_TRUE(Near(At(drawn, -0.45f, 0.35f), yellow));      // the line
  EXPECT_TRUE(Near(At(drawn, -0.45f, 0.1f), yellow));       // the arrow's shaft
  EXPECT_TRUE(Near(At(drawn, -0.1f, 0.25f), cyan));         // the angle's first ray
  EXPECT_TRUE(Near(At(drawn, 0.425f, 0.4f), red));          // the rectangle's top edge
  EXPECT_TRUE(Near(At(drawn, 0.55f, 0.25f), red));          // and its right-bottom corner
  EXPECT_TRUE(Near(At(drawn, 0.6f, -0.1f), red));           // the ellipse's end of its main axis
  EXPECT_TRUE(Near(At(drawn, -0.55f, -0.3f), cyan));        // the curve
  EXPECT_TRUE(Near(At(drawn, -0.35f, -0.3f), Vec4(0.2f)));  // erased
  EXPECT_TRUE(Near(At(drawn, 0.0f, -0.2f), Vec4(0.2f)));    // nothing drawn there
  // A picture to look at, in the test's temporary folder.
  ::velmora::engine::platform::Image png;
  png.width = drawn.width;
  png.height = drawn.height;
  png.pixels = drawn.pixels;
  EXPECT_TRUE(::velmora::engine::platform::EncodePngFile(
      png, std::filesystem::path(::testing::TempDir()) /
               ("velmora_drawing_strokes_" + std::to_string(drawn.width) + "x" +
                std::to_string(drawn.height) + ".png")));

  while (board.Command_queue()->Is_undo_possible()) process.Undo();
  const render::Image bare = Picture(board);
  for (int y = 0; y < bare.height; y += 7) {
    for (int x = 0; x < bare.width; x += 7) {
      ASSERT_EQ(bare.Pixel(x, y), kBackground) << x << "," << y;
    }
  }
  while (board.Command_queue()->Is_redo_possible()) process.Redo();
  const render::Image redone = Picture(board);
  EXPECT_EQ(redone.pixels, drawn.pixels);
}

INSTANTIATE_TEST_SUITE_P(WindowShapes, DrawingStrokesPicture,
                         ::testing::Values(Vec2(1280.0f, 720.0f), Vec2(720.0f, 1280.0f)));

}  // namespace
}  // namespace orvant::velmora::modules::drawing
