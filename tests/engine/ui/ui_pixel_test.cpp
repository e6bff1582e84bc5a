// Draws a button with a label on the headless GL context and checks what a
// person would see: the label inside the button, and crisp glyphs.

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/render/gles/gl_context.h"
#include "engine/render/gles/gles_renderer.h"
#include "engine/render/render_system.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"
#include "engine/ui/ui_system.h"
#include "tests/support/test_environment.h"

namespace velmora::engine::ui {
namespace {

constexpr IVec2 kWindow{400, 200};
const Vec4 kButtonColor{0.1f, 0.2f, 0.6f, 1.0f};

struct InkStats {
  int inked = 0;    // pixels the label changed
  int full = 0;     // of those, nearly full coverage
  int outside = 0;  // inked pixels outside the button rect
  IVec2 min{10000};
  IVec2 max{-1};
};

// Renders the label "Axel Lutz" on a button centred in the window; `offset`
// moves the button by a fraction of a pixel.
InkStats RenderButton(render::Renderer& renderer, bool pixel_perfect, float offset) {
  World world;
  world.Input().window_size = kWindow;
  SceneObject* systems = world.CreateObject("Systems");
  systems->AddComponent<render::RenderSystem>(renderer);
  systems->AddComponent<UiSystem>();
  SceneObject* canvas_object = world.CreateObject("Canvas");
  canvas_object->AddComponent<Canvas>()->Pixel_perfect(pixel_perfect);

  SceneObject* button_object = world.CreateObject("Button", canvas_object);
  auto* background = button_object->AddComponent<Image>();
  background->Color(kButtonColor);
  button_object->AddComponent<Button>();
  RectTransform& button_rect = background->Rect_transform();
  button_rect.Size_delta(Vec2(240.0f, 64.0f));  // x 80..320, y 68..132 from the top
  button_rect.Anchored_position(Vec2(offset, offset));

  SceneObject* label_object = world.CreateObject("Label", button_object);
  auto* label = label_object->AddComponent<Text>();
  label->Rect_transform().StretchToParent();
  label->Content("Axel Lutz");
  label->Font_size(28.0f);
  label->Color(Vec4(1.0f));
  label->Alignment(TextAnchor::Middle_center);

  world.Frame(1.0f / 60.0f);
  const render::Image image = renderer.ReadPixels();
  InkStats stats;
  if (image.width != kWindow.x || image.height != kWindow.y) return stats;
  const float background_red = kButtonColor.r * 255.0f;
  for (int y = 0; y < image.height; ++y) {
    for (int x = 0; x < image.width; ++x) {
      const render::Rgba8 p = image.Pixel(x, y);
      // White over the button's blue: red rises from the background's with coverage.
      const float coverage = (static_cast<float>(p.r) - background_red) / (255.0f - background_red);
      if (coverage < 0.08f) continue;
      ++stats.inked;
      if (coverage > 0.92f) ++stats.full;
      if (x < 80 || x >= 320 || y < 68 || y >= 132) ++stats.outside;
      stats.min = glm::min(stats.min, IVec2(x, y));
      stats.max = glm::max(stats.max, IVec2(x, y));
    }
  }
  return stats;
}

TEST(UiPixels, ButtonLabelLandsInsideTheButtonAndIsCrisp) {
  std::string error;
  std::unique_ptr<render::GlContext> context = render::CreateHeadlessGlContext(&error);
  if (!context) VELMORA_REQUIREMENT_MISSING("no headless GL context: " << error);
  render::GlesRendererOptions options;
  options.offscreen_window = true;
  std::unique_ptr<render::GlesRenderer> renderer = render::GlesRenderer::Create(options, &error);
  if (!renderer) VELMORA_REQUIREMENT_MISSING("no GLES renderer: " << error);

  const InkStats crisp = RenderButton(*renderer, true, 0.37f);
  ASSERT_GT(crisp.inked, 200) << "the label drew nothing";
  EXPECT_EQ(crisp.outside, 0);
  // Centred: the ink's middle is near the button's middle (200, 100).
  EXPECT_NEAR((crisp.min.x + crisp.max.x) * 0.5f, 200.0f, 6.0f);
  EXPECT_NEAR((crisp.min.y + crisp.max.y) * 0.5f, 100.0f, 6.0f);
  EXPECT_GT(crisp.max.x - crisp.min.x, 100);  // a word and a half, not a dot
  // Glyph cores are fully covered pixels: a large share of the ink.
  const float crisp_share = static_cast<float>(crisp.full) / static_cast<float>(crisp.inked);
  EXPECT_GT(crisp_share, 0.4f);

  // The same label resampled half a pixel off the grid is visibly softer.
  const InkStats soft = RenderButton(*renderer, false, 0.5f);
  ASSERT_GT(soft.inked, 200);
  const float soft_share = static_cast<float>(soft.full) / static_cast<float>(soft.inked);
  RecordProperty("crisp_full_share", std::to_string(crisp_share));
  RecordProperty("soft_full_share", std::to_string(soft_share));
  EXPECT_LT(soft_share, crisp_share * 0.8f) << "crisp " << crisp_share << ", soft " << soft_share;
}

}  // namespace
}  // namespace velmora::engine::ui
