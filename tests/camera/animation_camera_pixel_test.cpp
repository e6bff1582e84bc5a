// What the animation camera shows of a skater, drawn with the GL renderer: in the
// air the whole skater is in the picture, away from its edges, at a sensible size.
// VELMORA_PICTURES_DIR keeps the pictures.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "camera/animation_camera_control.h"
#include "engine/platform/image_codec.h"
#include "engine/render/gles/gles_renderer.h"
#include "tests/camera/camera_test_level.h"
#include "tests/support/headless_gl_test.h"
#include "tools/studio/element.h"
#include "tools/studio/jump_kind.h"
#include "tools/studio/jump_synthesis.h"

namespace orvant::velmora {
namespace {

namespace render = ::velmora::engine::render;
namespace studio = ::velmora::studio;
using test::CameraTestLevel;
using test::kFrame;

// Inclusive pixel bounds. They start inside out, so the first pixel added sets all four sides, and
// a `max_x` still at -1 means that none was added.
struct Box {
  int min_x = 1 << 30, min_y = 1 << 30, max_x = -1, max_y = -1;
  bool Empty() const { return max_x < 0; }
};

// Pixels that differ from the picture without the skater.
Box Difference(const render::Image& with, const render::Image& without) {
  Box box;
  // Only the size of `with` is walked, so `without` must be at least as large.
  for (int y = 0; y < with.height; ++y) {
    for (int x = 0; x < with.width; ++x) {
      const render::Rgba8 a = with.Pixel(x, y);
      const render::Rgba8 b = without.Pixel(x, y);
      // Alpha is left out. The threshold is on the sum of the three channels: differences of 8, 8
      // and 8 give 24 and are ignored, 9, 8 and 8 give 25 and count.
      const int difference = std::abs(a.r - b.r) + std::abs(a.g - b.g) + std::abs(a.b - b.b);
      if (difference <= 24) continue;
      box.min_x = std::min(box.min_x, x);
      box.max_x = std::max(box.max_x, x);
      box.min_y = std::min(box.min_y, y);
      box.max_y = std::max(box.max_y, y);
    }
  }
  return box;
}

// Does nothing unless the environment variable is set, so an ordinary run writes no files.
void Keep(const render::Image& image, const std::string& name) {
  const char* folder = std::getenv("VELMORA_PICTURES_DIR");
  if (!folder) return;
  ::velmora::engine::platform::Image png;
  png.width = image.width;
  png.height = image.height;
  png.channels = 4;
  png.pixels = image.pixels;
  ::velmora::engine::platform::EncodePngFile(png, std::filesystem::path(folder) / name);
}

class AnimationCameraPixels : public ::velmora::test::HeadlessGlTest {
 protected:
  // The level draws with `renderer_` and must go first. A failed ASSERT leaves the test body early
  // with `level_` still set, so the order is kept here too.
  void TearDown() override {
    level_.reset();
    renderer_.reset();
  }
  std::unique_ptr<CameraTestLevel> level_;
};

TEST_F(AnimationCameraPixels, TheSkaterInTheAirIsWhollyInThePicture) {
  const char* keys[] = {"Man-Lutz-3", "Woman-Axel-2", "Dummy-ToeLoop-4"};
  const ::velmora::engine::IVec2 sizes[] = {{1280, 720}, {720, 1280}};
  for (const char* key : keys) {
    level_ = std::make_unique<CameraTestLevel>(renderer_.get());
    CameraTestLevel& level = *level_;
    ModelAdaptive* model = level.AddStudioModel(key);
    ASSERT_NE(model, nullptr) << key;
    level.Frames(1);
    model->GoToAnimationRealTime(0.0f, ModelAnimationState::Paused);
    model->Play();
    level.Frames(1);
    level.StartBound(OutlookMode::Left);
    const auto element = studio::ParseElementKey(key);
    const studio::JumpTiming timing =
        studio::PlannedTiming(studio::JumpKindFor(element->action, element->feature));
    const float mid_air = 0.5f * (timing.take_off + timing.landing);
    // Stops at the frame nearest to mid-air: for 1.0 s, once the time reaches about 0.992 s. The
    // cap of 1200 frames, 20 s, ends the wait if the animation does not advance.
    for (int frame = 0; frame < 1200 && model->Real_animation_time() + 0.5f * kFrame < mid_air;
         ++frame) {
      level.Frames(1);
    }
    model->Pause();
    for (const ::velmora::engine::IVec2 size : sizes) {
      level.render_system->Framebuffer_size(size);
      level.render_system->RenderFrame();
      const render::Image with = renderer_->ReadPixels();
      // No world frame runs between the two renders, so camera and pose stay as they were and the
      // model is what differs. It must be active again before the next size is drawn.
      model->Object().SetActive(false);
      level.render_system->RenderFrame();
      const render::Image without = renderer_->ReadPixels();
      model->Object().SetActive(true);
      const std::string shape = size.x > size.y ? "landscape" : "portrait";
      Keep(with, std::string("animation_camera_") + key + "_" + shape + ".png");

      const Box box = Difference(with, without);
      // An empty box would pass all four margin checks below, so it has to be ruled out first.
      ASSERT_FALSE(box.Empty()) << key << " " << shape;
      const int margin = 2;
      EXPECT_GE(box.min_x, margin) << key << " " << shape;
      EXPECT_GE(box.min_y, margin) << key << " " << shape;
      // With a width of 1280 the last column allowed is 1277, which leaves two clear columns, as
      // on the left.
      EXPECT_LT(box.max_x, size.x - margin) << key << " " << shape;
      EXPECT_LT(box.max_y, size.y - margin) << key << " " << shape;
      // Both end rows count, hence the 1: rows 200 to 415 of 720 are 216 rows, a share of 0.3.
      const float height = float(box.max_y - box.min_y + 1) / float(size.y);
      EXPECT_GE(height, 0.25f) << key << " " << shape;
      EXPECT_LE(height, 0.8f) << key << " " << shape;
    }
    // Assigning the next level over this one would build it while the old one still existed on the
    // same renderer.
    level_.reset();
  }
}

}  // namespace
}  // namespace orvant::velmora
