// Pixel tests of the trails on the headless GL context: what a person sees of a
// recorded wrist and ankle trail (the trail grows with the time shown, ankle
// ribbons lie flat on the ice). With VELMORA_PICTURES_DIR set, the pictures are
// also written there as PNG files to look at.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "engine/animation/animator.h"
#include "engine/core/scene_object.h"
#include "engine/core/world.h"
#include "engine/platform/image_codec.h"
#include "engine/render/camera.h"
#include "engine/render/gles/gl_context.h"
#include "engine/render/gles/gles_renderer.h"
#include "engine/render/render_system.h"
#include "model/human_trail_emitter.h"
#include "model/model.h"
#include "model/model_links.h"
#include "tests/support/headless_gl_test.h"

namespace orvant::velmora {
namespace {

namespace engine = ::velmora::engine;
namespace render = ::velmora::engine::render;

using engine::Vec3;
using engine::Vec4;

// The pixel counts the tests compare against belong to this image size; a smaller picture would
// need lower thresholds.
constexpr int kWidth = 320;
constexpr int kHeight = 240;
constexpr float kRecordedSeconds = 2.0f;
// Sampling runs from step 0 to step 60 inclusive, so 61 positions are recorded, 1/30 s apart over
// the two seconds.
constexpr int kSteps = 60;

// Adds no behaviour of its own; it puts a ModelAvatarLink on the skater's object beside the Model.
class AvatarMarker : public engine::Component, public ModelAvatarLink {};

// The wrist colour (1, 0.5, 0) is about (255, 128, 0) in bytes, inside this window with room for
// blended edges. Orange needs b below 60 and Blue needs b above 150, so no pixel counts as both,
// and the black background counts as neither.
bool Orange(render::Rgba8 p) { return p.r > 150 && p.g > 60 && p.g < 180 && p.b < 60; }
bool Blue(render::Rgba8 p) { return p.b > 150 && p.r < 60 && p.g < 60; }

template <class Test>
int Count(const render::Image& image, Test test) {
  int count = 0;
  for (int y = 0; y < image.height; ++y)
    for (int x = 0; x < image.width; ++x) count += test(image.Pixel(x, y)) ? 1 : 0;
  return count;
}

class HumanTrailPixelTest : public ::velmora::test::HeadlessGlTest {
 protected:
  void SetUp() override {
    HeadlessGlTest::SetUp();
    // A skip or fatal failure in the base SetUp returns from that function alone, so it has to be
    // checked here before renderer_ is dereferenced.
    if (IsSkipped() || HasFatalFailure()) return;
    world_ = std::make_unique<engine::World>();
    scope_ = std::make_unique<engine::World::Scope>(*world_);
    system_ = world_->CreateObject("Render System")->AddComponent<render::RenderSystem>(*renderer_);
    system_->Framebuffer_size({kWidth, kHeight});
    camera_ = world_->CreateObject("Camera")->AddComponent<render::Camera>();
    camera_->Clear_mode(render::ClearMode::Solid_color);
    camera_->Background_color(Vec4(0, 0, 0, 1));
    RecordTrails();
  }
  void TearDown() override {
    // Released in order of dependence: the scope was built on the world, and the render system
    // inside the world was given the renderer by reference.
    scope_.reset();
    world_.reset();
    renderer_.reset();
  }

  // An avatar whose left wrist draws a rising half circle and whose right
  // ankle an S on the ice, recorded step by step and turned into the trail.
  void RecordTrails() {
    engine::SceneObject* skater = world_->CreateObject("Avatar");
    // Kept inactive until the base transform and the animator are assigned, so that activation
    // finds the model configured.
    skater->SetActive(false);
    engine::SceneObject* base = world_->CreateObject("Base", skater);
    skater->AddComponent<AvatarMarker>();
    auto* model = skater->AddComponent<Model>();
    model->model_base_transform = base;
    model->animator = skater->AddComponent<engine::animation::Animator>();
    skater->SetActive(true);

    wrist_ = MakeEmitter(*model, BodyPart::LWrist, Vec4(1.0f, 0.5f, 0.0f, 1.0f));
    ankle_ = MakeEmitter(*model, BodyPart::RAnkle, Vec4(0.0f, 0.0f, 1.0f, 1.0f));
    // Both ends are included. At i = 30, s is 0.5, the time is 1 s and the angle is a quarter turn
    // short of the end: the wrist is at (0, 1.2, 0.6) and the ankle at (0, 0.005, 0).
    for (int i = 0; i <= kSteps; ++i) {
      const float s = float(i) / kSteps;
      const float time = s * kRecordedSeconds;
      const float angle = s * engine::kPi;
      wrist_->Transform().Position(
          Vec3(-0.6f * std::cos(angle), 1.0f + 0.4f * s, 0.6f * std::sin(angle)));
      // GenerateTrail is given just the time, so the emitter must already stand at the position
      // meant for that time.
      wrist_->GenerateTrail(time);
      ankle_->Transform().Position(Vec3(0.3f * std::sin(2.0f * angle), 0.005f, 1.6f * s - 0.8f));
      ankle_->GenerateTrail(time);
    }
    for (HumanTrailEmitter* emitter : {wrist_, ankle_}) emitter->ConvertListToArray(true);
  }

  HumanTrailEmitter* MakeEmitter(Model& model, BodyPart part, Vec4 color) {
    engine::SceneObject* joint = world_->CreateObject("Joint", &model.Object());
    auto* emitter = joint->AddComponent<HumanTrailEmitter>(part);
    emitter->visualization_mode = TrailVisualizationMode::Always;
    emitter->Parent_model(&model);
    emitter->CreateTrailHolder(*model.Model_base_transform(), model, part);
    emitter->SetColor(color);
    return emitter;
  }

  // Shows both trails up to the given time, aims the camera, renders one frame and reads it back.
  // The picture name matters only when the folder variable is set.
  render::Image Shoot(Vec3 position, Vec3 target, float time, const char* picture) {
    wrist_->Action_show_trail(time);
    ankle_->Action_show_trail(time);
    camera_->Transform().Position(position);
    const Vec3 direction = glm::normalize(target - position);
    // Looking straight down, the usual up vector is parallel to the view direction and cannot fix
    // the camera's roll, so forward serves as up instead.
    const bool down = std::abs(direction.y) > 0.99f;
    camera_->Transform().LookAt(target, down ? engine::axis::kForward : engine::axis::kUp);
    system_->RenderFrame();
    render::Image image = renderer_->ReadPixels();
    if (const char* folder = std::getenv("VELMORA_PICTURES_DIR")) {
      engine::platform::Image png;
      png.width = image.width;
      png.height = image.height;
      png.channels = 4;
      png.pixels = image.pixels;
      engine::platform::EncodePngFile(png, std::filesystem::path(folder) / picture);
    }
    return image;
  }

  std::unique_ptr<engine::World> world_;
  std::unique_ptr<engine::World::Scope> scope_;
  // These point at components owned by the world and are dangling once world_ is reset.
  render::RenderSystem* system_ = nullptr;
  render::Camera* camera_ = nullptr;
  HumanTrailEmitter* wrist_ = nullptr;
  HumanTrailEmitter* ankle_ = nullptr;
};

TEST_F(HumanTrailPixelTest, TrailGrowsWithTheTimeShown) {
  const Vec3 eye(0.0f, 1.6f, -3.5f);
  const Vec3 target(0.0f, 0.6f, 0.0f);
  const render::Image none = Shoot(eye, target, 0.0f, "trail_time_0.png");
  const render::Image half = Shoot(eye, target, kRecordedSeconds * 0.5f, "trail_time_half.png");
  // 3600 s is far past the 2 s recorded, so the whole trail is shown.
  const render::Image all = Shoot(eye, target, 3600.0f, "trail_time_all.png");
  EXPECT_EQ(Count(none, Orange) + Count(none, Blue), 0);
  const int half_orange = Count(half, Orange);
  const int half_blue = Count(half, Blue);
  EXPECT_GT(half_orange, 20);
  EXPECT_GT(half_blue, 10);
  // Twice the time shows about twice the trail; asking for one and a half times leaves room for
  // perspective and overlap. With 40 pixels at half time, more than 60 are needed.
  EXPECT_GT(Count(all, Orange), half_orange * 3 / 2);
  EXPECT_GT(Count(all, Blue), half_blue * 3 / 2);
}

TEST_F(HumanTrailPixelTest, AnkleRibbonsLieFlatOnTheIce) {
  // From straight above a flat ribbon shows its whole width; one standing on
  // edge would show almost nothing.
  const render::Image top =
      Shoot(Vec3(0.0f, 4.0f, 0.0f), Vec3(0.0f), 3600.0f, "trail_from_above.png");
  // The camera sits at the ankle ribbon's own height, 0.005, and so sees a flat ribbon edge-on.
  const render::Image side =
      Shoot(Vec3(4.0f, 0.005f, 0.0f), Vec3(0.0f, 0.005f, 0.0f), 3600.0f, "trail_from_the_side.png");
  EXPECT_GT(Count(top, Blue), 100);
  EXPECT_LT(Count(side, Blue), Count(top, Blue) / 10);
}

}  // namespace
}  // namespace orvant::velmora
