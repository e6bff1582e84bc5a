// Pixel tests of the stroke layer on the headless GL context: strokes over a
// cleared picture, under the UI, with smoothed edges.

#include <gtest/gtest.h>

#include "engine/core/world.h"
#include "engine/render/camera.h"
#include "engine/render/render_system.h"
#include "engine/render/stroke_layer.h"
#include "tests/support/headless_gl_test.h"

namespace velmora::engine::render {
namespace {

constexpr int kWidth = 160;
constexpr int kHeight = 120;

StrokePath Line(std::vector<Vec2> points, float width, Vec4 color) {
  StrokePath path;
  path.points = std::move(points);
  path.width = width;
  path.color = color;
  return path;
}

// Image row (top first) of the pixel row whose centre is at `y` pixels above the
// bottom edge minus one half.
int Row(int gl_row) { return kHeight - 1 - gl_row; }

bool Near(Rgba8 pixel, Rgba8 expected, int tolerance = 12) {
  return std::abs(pixel.r - expected.r) <= tolerance &&
         std::abs(pixel.g - expected.g) <= tolerance && std::abs(pixel.b - expected.b) <= tolerance;
}

class StrokePictureTest : public test::HeadlessGlTest {
 protected:
  void SetUp() override {
    HeadlessGlTest::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    world_ = std::make_unique<World>();
    system_ = world_->CreateObject("Render System")->AddComponent<RenderSystem>(*renderer_);
    system_->Framebuffer_size({kWidth, kHeight});
    Camera* camera = world_->CreateObject("Camera")->AddComponent<Camera>();
    camera->Clear_mode(ClearMode::Solid_color);
    camera->Background_color(Vec4(0, 0, 0.4f, 1));
  }
  void TearDown() override {
    world_.reset();  // its resources go back to the renderer first
    renderer_.reset();
  }

  StrokeRenderer* Add(int32_t key, std::vector<StrokePath> paths,
                      std::shared_ptr<Material> material = nullptr) {
    auto* stroke = world_->CreateObject("stroke")->AddComponent<StrokeRenderer>();
    stroke->Order_key(key);
    stroke->Paths(std::move(paths));
    stroke->Material(std::move(material));
    return stroke;
  }

  std::unique_ptr<World> world_;
  RenderSystem* system_ = nullptr;
};

const Rgba8 kBackground{0, 0, 102, 255};
const Rgba8 kRed{255, 0, 0, 255};
const Rgba8 kGreen{0, 255, 0, 255};

TEST_F(StrokePictureTest, StrokesCoverTheSceneUnderTheUiWithSmoothEdges) {
  // Created first but keyed above: drawn over the red line.
  Add(1, {Line({{80.5f, 20}, {80.5f, 100}}, 6.0f, Vec4(0, 1, 0, 1))});
  // Centred between pixel rows so that its edges fall on pixel centres: the
  // rows there are half covered.
  Add(0, {Line({{20, 60.5f}, {140, 60.5f}}, 6.0f, Vec4(1, 0, 0, 1)),
          Line({{10, 10}, {60, 40}}, 3.0f, Vec4(1, 0, 0, 1))});
  auto tint = Material::Create("Unlit").material;
  tint->SetColor("_Color", Vec4(0, 0, 1, 1));
  StrokePath triangle;
  triangle.points = {{120, 90}, {150, 90}, {135, 112}};
  triangle.filled = true;
  Add(2, {triangle}, tint);

  // A white UI panel over a stretch of the red line.
  UiDrawList ui;
  ui.target_size = {kWidth, kHeight};
  const float top = static_cast<float>(Row(70)), bottom = static_cast<float>(Row(50));
  ui.vertices = {{{100, top}, {0, 0}, Vec4(1)},
                 {{118, top}, {0, 0}, Vec4(1)},
                 {{118, bottom}, {0, 0}, Vec4(1)},
                 {{100, bottom}, {0, 0}, Vec4(1)}};
  ui.indices = {0, 1, 2, 0, 2, 3};
  ui.commands.push_back({TextureId::Null, 0, 6, false, {}});
  system_->AddOverlayPass(0, [&](Renderer& renderer) { renderer.DrawUi(ui); });

  system_->RenderFrame();
  const Image image = renderer_->ReadPixels();
  ASSERT_EQ(image.width, kWidth);
  const int line = Row(60);
  EXPECT_TRUE(Near(image.Pixel(40, line), kRed));
  EXPECT_TRUE(Near(image.Pixel(40, Row(58)), kRed));
  EXPECT_TRUE(Near(image.Pixel(40, Row(62)), kRed));
  // Half covered edge rows: half red over the background.
  for (int row : {Row(57), Row(63)}) {
    const Rgba8 edge = image.Pixel(40, row);
    EXPECT_TRUE(Near(edge, {128, 0, 51, 255}, 16)) << int(edge.r) << " " << int(edge.b);
  }
  EXPECT_TRUE(Near(image.Pixel(40, Row(56)), kBackground));
  EXPECT_TRUE(Near(image.Pixel(40, Row(64)), kBackground));
  // Butt caps end at x = 20 and 140: the pixels either side.
  EXPECT_TRUE(Near(image.Pixel(19, line), kBackground));
  EXPECT_TRUE(Near(image.Pixel(20, line), kRed));
  EXPECT_TRUE(Near(image.Pixel(139, line), kRed));
  EXPECT_TRUE(Near(image.Pixel(140, line), kBackground));
  // Order key: green over red where they cross; the UI over both.
  EXPECT_TRUE(Near(image.Pixel(80, line), kGreen));
  EXPECT_TRUE(Near(image.Pixel(110, line), {255, 255, 255, 255}));
  EXPECT_TRUE(Near(image.Pixel(121, line), kRed));
  // The material tints the fill.
  EXPECT_TRUE(Near(image.Pixel(135, Row(97)), {0, 0, 255, 255}));
  EXPECT_TRUE(Near(image.Pixel(118, Row(97)), kBackground));

  // The slanted line has a smooth edge: across it the red falls off through
  // intermediate values rather than stepping from full to none.
  int full = 0, partial = 0;
  for (int x = 15; x < 55; ++x) {
    const float centre_y = 10.0f + (x + 0.5f - 10.0f) * 0.6f;
    for (int gl_row = static_cast<int>(centre_y) - 5; gl_row <= centre_y + 5; ++gl_row) {
      const int r = image.Pixel(x, Row(gl_row)).r;
      full += r > 240 ? 1 : 0;
      partial += r > 30 && r < 220 ? 1 : 0;
    }
  }
  EXPECT_GT(full, 40);
  EXPECT_GT(partial, 40);
  // The two plain renderers are one draw, the tinted fill another.
  EXPECT_EQ(system_->Stroke_layer().Batch().commands.size(), 2u);
}

TEST_F(StrokePictureTest, StrokesInARenderTargetReadBackUpright) {
  const RenderTargetId target = renderer_->CreateRenderTarget(64, 48);
  StrokeDrawList list;
  TessellateStroke(Line({{4, 40}, {60, 40}}, 4.0f, Vec4(1, 0, 0, 1)), list.geometry);
  list.commands.push_back({nullptr, 0, static_cast<uint32_t>(list.geometry.indices.size())});
  renderer_->BeginFrame({kWidth, kHeight});
  ViewDesc view;
  view.target = target;
  view.clear_color = Vec4(0, 0, 0, 1);
  renderer_->RenderView(view, DrawList{});
  renderer_->DrawStrokes(list, target);
  renderer_->EndFrame();
  const Image picture = renderer_->ReadPixels(target);
  ASSERT_EQ(picture.height, 48);
  EXPECT_TRUE(Near(picture.Pixel(30, 47 - 40), kRed));  // 40 up from the bottom: near the top
  EXPECT_TRUE(Near(picture.Pixel(30, 40), {0, 0, 0, 255}));
  renderer_->DestroyRenderTarget(target);
}

}  // namespace
}  // namespace velmora::engine::render
