// Pixel tests on the headless GL context: they check what a person would see
// (where things are, which side is brighter), not exact bytes.

#include "engine/render/gles/gles_renderer.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "engine/render/gles/gl_context.h"
#include "engine/render/primitive_meshes.h"

namespace velmora::engine::render {
namespace {

constexpr int kWidth = 160;
constexpr int kHeight = 120;

class GlesRendererTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    context_ = CreateHeadlessGlContext(&context_error_).release();
  }
  static void TearDownTestSuite() {
    delete context_;
    context_ = nullptr;
  }
  void SetUp() override {
    if (context_ == nullptr) GTEST_SKIP() << "no headless GL: " << context_error_;
    ASSERT_TRUE(context_->MakeCurrent());
    std::string error;
    renderer_ = GlesRenderer::Create({.offscreen_window = true}, &error);
    ASSERT_NE(renderer_, nullptr) << error;
  }
  void TearDown() override { renderer_.reset(); }

  // Camera at `position` looking at `target`, 60 degrees vertical field of view.
  static ViewDesc Camera(Vec3 position, Vec3 target, float aspect = float(kWidth) / kHeight) {
    ViewDesc view;
    view.view = ViewMatrix(position, LookRotation(target - position));
    view.projection = PerspectiveProjection(60.0f, aspect, 0.1f, 100.0f);
    view.clear_color = Vec4(0, 0, 0, 1);
    return view;
  }

  Image Render(const ViewDesc& view, const DrawList& list) {
    renderer_->BeginFrame({kWidth, kHeight});
    renderer_->RenderView(view, list);
    renderer_->EndFrame();
    return renderer_->ReadPixels();
  }

  DrawItem Item(MeshId mesh, const Material& material, Mat4 world) {
    DrawItem item;
    item.mesh = mesh;
    item.material = &material;
    item.world = world;
    return item;
  }

  static bool Lit(Rgba8 p) { return p.r + p.g + p.b > 30; }

  // Centre of the pixels that are not background, in image pixels; {-1,-1} when none.
  static Vec2 Centroid(const Image& image) {
    Vec2 sum(0.0f);
    int count = 0;
    for (int y = 0; y < image.height; ++y) {
      for (int x = 0; x < image.width; ++x) {
        if (Lit(image.Pixel(x, y))) {
          sum += Vec2(x, y);
          ++count;
        }
      }
    }
    return count == 0 ? Vec2(-1.0f) : sum / float(count);
  }
  static int CountLit(const Image& image) {
    int count = 0;
    for (int y = 0; y < image.height; ++y)
      for (int x = 0; x < image.width; ++x) count += Lit(image.Pixel(x, y)) ? 1 : 0;
    return count;
  }
  static float Brightness(const Image& image, int x, int y) {
    const Vec4 c = image.PixelColor(x, y);
    return (c.r + c.g + c.b) / 3.0f;
  }

  static inline GlContext* context_ = nullptr;
  static inline std::string context_error_;
  std::unique_ptr<GlesRenderer> renderer_;
};

TEST_F(GlesRendererTest, GlBoundaryPutsWorldAxesWhereAPersonExpects) {
  const MeshId cube = renderer_->CreateMesh(MakeCube(0.5f));
  auto material = Material::Create("Unlit").material;
  // Camera at the origin looking along +Z: +X must appear right, +Y up.
  struct Case {
    Vec3 position;
    int horizontal;  // -1 left half, +1 right half, 0 centre
    int vertical;    // -1 lower half, +1 upper half, 0 centre
    bool visible;
  };
  const Case cases[] = {
      {{1.5f, 0, 5}, +1, 0, true},  {{-1.5f, 0, 5}, -1, 0, true},
      {{0, 1.2f, 5}, 0, +1, true},  {{0, -1.2f, 5}, 0, -1, true},
      {{0, 0, -5}, 0, 0, false},    {{1.5f, 1.2f, -5}, 0, 0, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.position.x << "," << c.position.y << "," << c.position.z);
    DrawList list;
    list.meshes.push_back(Item(cube, *material, glm::translate(Mat4(1.0f), c.position)));
    const Image image = Render(Camera(Vec3(0), Vec3(0, 0, 1)), list);
    const Vec2 centre = Centroid(image);
    if (!c.visible) {
      EXPECT_EQ(CountLit(image), 0);
      continue;
    }
    ASSERT_GT(CountLit(image), 0);
    const float dx = centre.x - kWidth / 2.0f;
    const float dy = kHeight / 2.0f - centre.y;  // image rows run top first
    // Away from the centre by more than 20 pixels on the expected side, or centred.
    EXPECT_TRUE(c.horizontal != 0 ? dx * c.horizontal > 20.0f : std::abs(dx) < 2.0f) << dx;
    EXPECT_TRUE(c.vertical != 0 ? dy * c.vertical > 20.0f : std::abs(dy) < 2.0f) << dy;
  }
}

}  // namespace
}  // namespace velmora::engine::render
