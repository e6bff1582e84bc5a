// A text element's overlay on the UI's text, measured with the UI's fonts.

#include <gtest/gtest.h>

#include "drawing/drawing_element_text.h"
#include "drawing/drawing_presenter.h"
#include "drawing_test_support.h"
#include "engine/ui/text.h"
#include "tests/engine/ui/ui_test_scene.h"

namespace orvant::velmora::modules::drawing {
namespace {

namespace ui = ::velmora::engine::ui;

// Types a phrase into a text element and checks its overlay twice: first as the numbers the
// element computes, then as the UI label those numbers are written to. The board gets the scene's
// glyph measure before the element is made, so the frame and the expected width come from the same
// fonts.
TEST(DrawingTextPresenter, PlacesTheTypedTextOverThePictureWithTheFontsMeasure) {
  ui::testing::UiScene scene;
  BoardFixture fixture;
  fixture.board.Glyph_measure(UiGlyphMeasure(*scene.ui));
  const Vec2 wide = fixture.board.Glyph_measure()(U'W', 44);
  const Vec2 narrow = fixture.board.Glyph_measure()(U'i', 44);
  EXPECT_GT(wide.x, narrow.x);
  EXPECT_GT(narrow.x, 0.0f);

  DrawingProcess process(fixture.board);
  process.ChooseTool(DrawingElementType::Text);
  Gesture(process, Pixel(-0.2f, 0.1f), {Pixel(0.0f, 0.0f)});
  auto& text = dynamic_cast<DrawingElementText&>(*fixture.board.Drawing_elements()[0]);
  text.OnValueChanged("Free leg");
  ASSERT_TRUE(text.OnEndEdit("Free leg"));
  const std::vector<OverlayText> overlays = text.OverlayTexts(fixture.board.Camera());
  ASSERT_EQ(overlays.size(), 1u);
  // The frame fits the measured text: 1.5 × (10 + the glyphs' widths); the glyphs keep
  // 5 pixels off its outline.
  float glyphs = 0.0f;
  // The eight characters, space included, are measured one by one at size 44, so the frame's width
  // has to be a plain sum without kerning.
  for (const char c : std::string("Free leg")) glyphs += fixture.board.Glyph_measure()(c, 44).x;
  EXPECT_NEAR(text.Text_area().size.x, 1.5f * (10.0f + glyphs), 1e-3f);
  EXPECT_NEAR(overlays[0].size.x, text.Text_area().size.x - 10.0f, 1e-3f);

  ui::Text* label =
      scene.Element("Text Area", nullptr, Vec2(0.0f), Vec2(10.0f))->AddComponent<ui::Text>();
  ui::RectTransform& rect = ui::RequireRectTransform(label->Object());
  PresentOverlayText(overlays[0], *label, rect);
  EXPECT_EQ(label->Content(), "Free leg");
  EXPECT_FLOAT_EQ(label->Font_size(), 44.0f);
  EXPECT_EQ(rect.Anchored_position(), overlays[0].anchored_position);
  // Left-top just inside the frame's left-top corner.
  EXPECT_NEAR(rect.Anchored_position().x, Pixel(-0.2f, 0.1f).x + 5.0f, 1e-3f);
  // Screen y grows upwards and the anchored position is the label's lower-left corner, so its top
  // edge is position plus height. The frame's corner is at pixel (496, 432), which puts the
  // label's left-top at (501, 427).
  EXPECT_NEAR(rect.Anchored_position().y + overlays[0].size.y, Pixel(-0.2f, 0.1f).y - 5.0f, 1e-3f);
}

}  // namespace
}  // namespace orvant::velmora::modules::drawing
