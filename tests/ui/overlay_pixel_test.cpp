// Draws the dialog and the progress overlay on the headless GL context, saves
// them as PNG files under the temporary folder for a person to look at, and
// checks what that person would see: a window brighter than the dimmed
// backdrop with its message and buttons inside, and a ring of accent dots
// around the percentage.

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "engine/platform/image_codec.h"
#include "engine/render/camera.h"
#include "engine/render/gles/gl_context.h"
#include "engine/render/gles/gles_renderer.h"
#include "engine/render/render_system.h"
#include "engine/ui/text.h"
#include "engine/ui/ui_system.h"
#include "presentation/localization_manager.h"
#include "tests/support/headless_gl_test.h"
#include "ui/canvas_dialog.h"
#include "ui/canvas_progress.h"
#include "ui/overlay_builder.h"
#include "ui/ui_style.h"

namespace orvant::velmora {
namespace {

namespace engine = ::velmora::engine;
using modules::generic::DialogLocalizedKit;

constexpr engine::IVec2 kWindow{1280, 720};

struct Picture {
  engine::render::Image image;
  engine::Vec4 At(int x, int y) const { return image.PixelColor(x, y); }
  // Pixels in a box whose colour is far from `base`.
  int Differing(int x0, int y0, int x1, int y1, engine::Vec4 base, float threshold = 0.25f) const {
    int n = 0;
    for (int y = y0; y < y1; ++y) {
      for (int x = x0; x < x1; ++x) {
        const engine::Vec4 c = At(x, y);
        if (std::abs(c.r - base.r) + std::abs(c.g - base.g) + std::abs(c.b - base.b) > threshold)
          ++n;
      }
    }
    return n;
  }
};

class OverlayPixels : public ::velmora::test::HeadlessGlTest {
 protected:
  // A World with a dark 3D view (a camera clearing to a mid grey-blue) under the overlays.
  std::unique_ptr<engine::World> MakeWorld() {
    auto world = std::make_unique<engine::World>();
    world->Input().window_size = kWindow;
    engine::SceneObject* systems = world->CreateObject("Systems");
    systems->AddComponent<engine::render::RenderSystem>(*renderer_);
    systems->AddComponent<engine::ui::UiSystem>();
    auto* camera = world->CreateObject("Camera")->AddComponent<engine::render::Camera>();
    camera->Clear_mode(engine::render::ClearMode::Solid_color);
    camera->Background_color(engine::Vec4(0.35f, 0.45f, 0.55f, 1.0f));
    modules::generic::LocalizationTable table;
    table.Parse(
        modules::generic::SystemLanguage::English,
        "pixel.message = The device has little free memory.\\nThe application may run slowly.\n"
        "pixel.first = Continue\n"
        "pixel.second = Quit\n"
        "pixel.cancel = Cancel\n"
        "pixel.dont_ask = Don't ask again\n");
    world->CreateObject("Localization")
        ->AddComponent<modules::generic::LocalizationManager>(std::move(table));
    return world;
  }

  Picture Render(engine::World& world, const char* file) {
    world.Frame(1.0f / 60.0f);
    world.Frame(1.0f / 60.0f);
    Picture picture{renderer_->ReadPixels()};
    engine::platform::Image png;
    png.width = picture.image.width;
    png.height = picture.image.height;
    png.channels = 4;
    png.pixels = picture.image.pixels;
    const std::filesystem::path path = std::filesystem::temp_directory_path() / file;
    engine::platform::EncodePngFile(png, path);
    RecordProperty("picture", path.string());
    return picture;
  }
};

TEST_F(OverlayPixels, DialogWindowStandsOutWithItsMessageAndTwoButtons) {
  auto world = MakeWorld();
  modules::generic::CanvasDialog* dialog = BuildDialogCanvas(*world);
  dialog->Show(
      DialogLocalizedKit{{"pixel.message"}, {"pixel.first"}, {"pixel.second"}, {}}, [] {}, [] {});
  const Picture p = Render(*world, "velmora_dialog.png");
  ASSERT_EQ(p.image.width, kWindow.x);

  // Two message lines: the two-line window, 1400×640 reference units less the
  // shadow margin, at 720/1080 of a unit per pixel, centred.
  const float scale = static_cast<float>(kWindow.y) / ui_style::kReferenceResolution.y;
  const int half_w =
      static_cast<int>((0.5f * ui_style::kShadowTwoLines.x - ui_style::kShadowMargin) * scale);
  const int half_h =
      static_cast<int>((0.5f * ui_style::kShadowTwoLines.y - ui_style::kShadowMargin) * scale);
  const int cx = kWindow.x / 2;
  const int cy = kWindow.y / 2;
  const engine::Vec4 corner = p.At(5, 5);                 // dimmed 3D view
  const engine::Vec4 window = p.At(cx - half_w + 6, cy);  // the window's plain left margin
  EXPECT_LT(corner.b, 0.3f) << "the backdrop dims the view";
  EXPECT_NEAR(window.r, ui_style::kWindow.r, 0.03f);
  // Message text in the upper part of the window, buttons in the lower part.
  EXPECT_GT(p.Differing(cx - half_w, cy - half_h, cx + half_w, cy - half_h / 4, window), 300);
  const int buttons_top =
      cy + half_h - static_cast<int>((ui_style::kWindowPadding + ui_style::kButtonsHeight) * scale);
  const int primary = p.Differing(cx - half_w, buttons_top, cx, cy + half_h, window);
  const int secondary = p.Differing(cx, buttons_top, cx + half_w, cy + half_h, window, 0.05f);
  EXPECT_GT(primary, 3000) << "the blue first button";
  EXPECT_GT(secondary, 3000) << "the grey second button";
  // Nothing of the window outside its box.
  EXPECT_EQ(p.Differing(0, 0, cx - half_w - 20, kWindow.y, corner, 0.05f), 0);
}

TEST_F(OverlayPixels, CheckedBoxShowsItsTickInsideTheWindow) {
  auto world = MakeWorld();
  modules::generic::CanvasDialog* dialog = BuildDialogCanvas(*world);
  dialog->Show(
      DialogLocalizedKit{{"pixel.message"}, {"pixel.first"}, {"pixel.second"}, {}}, [] {}, [] {});
  dialog->ShowCheckox(true, {"pixel.dont_ask"});
  const Picture p = Render(*world, "velmora_dialog_checkbox.png");
  EXPECT_EQ(dialog->checkbox_text->Content(), "Don't ask again");
  ASSERT_EQ(p.image.width, kWindow.x);
  int tick = 0;
  for (int y = 0; y < kWindow.y; ++y) {
    for (int x = 0; x < kWindow.x; ++x) {
      const engine::Vec4 c = p.At(x, y);
      if (c.b > 0.8f && c.g > 0.55f && c.r < 0.45f) ++tick;  // the accent blue
    }
  }
  EXPECT_GT(tick, 100);
}

TEST_F(OverlayPixels, ProgressShowsAccentDotsAroundThePercentageAndAButton) {
  auto world = MakeWorld();
  CanvasProgress* progress = BuildProgressCanvas(*world);
  progress->Show(modules::generic::LocalizedTextReference{"pixel.cancel"}, [] {});
  progress->UpdateProgress(64.0f, false);
  progress->UpdateMessage("Downloading 3 of 7 elements");
  const Picture p = Render(*world, "velmora_progress.png");
  ASSERT_EQ(p.image.width, kWindow.x);

  const float scale = static_cast<float>(kWindow.y) / ui_style::kReferenceResolution.y;
  const int cx = kWindow.x / 2;
  const int ring_cy = kWindow.y / 2 - static_cast<int>(ui_style::kCirclesPosition.y * scale);
  const int r = static_cast<int>((ui_style::kCirclesRadius + ui_style::kCircleSize) * scale);
  int accent = 0;
  for (int y = ring_cy - r; y < ring_cy + r; ++y) {
    for (int x = cx - r; x < cx + r; ++x) {
      const engine::Vec4 c = p.At(x, y);
      if (c.b > c.r + 0.2f) ++accent;  // the blue of the dots
    }
  }
  EXPECT_GT(accent, 150);
  const engine::Vec4 backdrop = p.At(5, 5);
  const int inner = static_cast<int>(ui_style::kCirclesRadius * 0.6f * scale);
  EXPECT_GT(p.Differing(cx - inner, ring_cy - inner / 2, cx + inner, ring_cy + inner / 2, backdrop),
            200)
      << "the percentage inside the ring";
  const int message_y = kWindow.y / 2 + static_cast<int>(250.0f * scale);
  EXPECT_GT(p.Differing(cx - 300, message_y - 20, cx + 300, message_y + 20, backdrop), 150)
      << "the message";
}

}  // namespace
}  // namespace orvant::velmora
