/*
 * Checks the text component in a scene that runs whole frames: when it shapes again, where its
 * glyph quads land, and how caret positions and byte offsets map onto each other. Shaping is
 * observed through a counter, compared before and after a change followed by a frame. Quads are
 * read from the UI system's draw list once a frame has filled it. The last test also resolves an
 * icon, first by name and then by code point.
 */
#include "engine/ui/text.h"

#include <gtest/gtest.h>

#include <cmath>

#include "engine/ui/icon.h"
#include "tests/engine/ui/ui_test_scene.h"

namespace velmora::engine::ui {
namespace {

using testing::UiScene;

TEST(TextComponent, MeasuresInUnitsAndShapesOnlyWhenSomethingChanged) {
  UiScene scene;
  auto* text =
      scene.Element("label", nullptr, Vec2(0.3f, 0.0f), Vec2(300.0f, 40.0f))->AddComponent<Text>();
  text->Content("Salchow");
  text->Font_size(20.0f);
  const float narrow = text->PreferredWidth();
  text->Content("Salchow and toe loop");
  // 20 characters against 7, so the longer text must be more than twice as wide.
  EXPECT_GT(text->PreferredWidth(), narrow * 2.0f);
  EXPECT_NEAR(text->PreferredWidth(), scene.ui->MeasureText("Salchow and toe loop", Font{}, 20).x,
              0.01f);

  scene.Frame();
  // Read after a frame, so shaping caused by the measurements above is already in the baseline;
  // only differences from it count.
  const int shaped = text->Layout_count();
  scene.Frames(3);
  EXPECT_EQ(text->Layout_count(), shaped);  // nothing changed: no re-shaping
  text->Color(Vec4(1.0f, 0.0f, 0.0f, 1.0f));
  scene.Frame();
  EXPECT_EQ(text->Layout_count(), shaped);  // colour is not layout
  text->Content("Axel");
  scene.Frame();
  EXPECT_EQ(text->Layout_count(), shaped + 1);
  // The width shrinks from 300 to 100, so the text has a new box to be laid out in, though its
  // content is the same.
  text->Rect_transform().Size_delta(Vec2(100.0f, 40.0f));
  scene.Frame();
  EXPECT_EQ(text->Layout_count(), shaped + 2);

  // A canvas scale of 2 lays out at twice the pixels but the same units.
  const float units = text->PreferredWidth();
  scene.canvas->Object().Transform().Local_scale(Vec3(2.0f));  // as a scaler would
  EXPECT_NEAR(text->PreferredWidth(), units, units * 0.03f);
}

TEST(TextComponent, GlyphQuadsLandOnWholePixelsEvenAtAFractionalPosition) {
  UiScene scene;
  // The canvas centre is (400, 300), so the label's left edge falls at 400.37 - 150.5 = 249.87,
  // well off the pixel grid.
  auto* text = scene.Element("label", nullptr, Vec2(0.37f, 0.21f), Vec2(301.0f, 41.0f))
                   ->AddComponent<Text>();
  text->Content("Lutz Flip");
  text->Font_size(18.0f);
  text->Alignment(TextAnchor::Middle_center);
  scene.Frame();
  const render::UiDrawList& list = scene.ui->Draw_list();
  ASSERT_EQ(list.vertices.size(), 8u * 4u);  // eight visible glyphs, the space draws nothing
  for (const render::UiVertex& v : list.vertices) {
    EXPECT_EQ(v.position.x, std::round(v.position.x));
    EXPECT_EQ(v.position.y, std::round(v.position.y));
  }
  // Glyph texels map one to one onto pixels.
  const float page = static_cast<float>(scene.ui->Atlas().Page_size());
  // Vertices 0 and 2 are opposite corners of the first quad, so their differences are its width
  // and height.
  const render::UiVertex& a = list.vertices[0];
  const render::UiVertex& c = list.vertices[2];
  EXPECT_NEAR((c.position.x - a.position.x), (c.uv.x - a.uv.x) * page, 1e-3f);
  EXPECT_NEAR((c.position.y - a.position.y), (c.uv.y - a.uv.y) * page, 1e-3f);
}

TEST(TextComponent, CaretPositionsAreInLocalUnitsAndIconsResolve) {
  UiScene scene;
  auto* text =
      scene.Element("label", nullptr, Vec2(0.0f), Vec2(400.0f, 100.0f))->AddComponent<Text>();
  text->Content("ab\ncd");
  text->Font_size(20.0f);
  const Rect rect = text->Rect_transform().Rect();
  const Vec2 start = text->CaretLocalPosition(0);
  EXPECT_NEAR(start.x, rect.x, 1e-3f);
  EXPECT_NEAR(start.y, rect.y + rect.height, 1e-3f);  // top of the first line
  EXPECT_GT(text->CaretLocalPosition(1).x, start.x);
  // Byte 2 is the newline, so byte 3 is the first of the second line. Y points up, hence the
  // minus.
  EXPECT_NEAR(text->CaretLocalPosition(3).y, start.y - text->Line_height(), 1e-3f);
  // Two units below the caret's top is inside the second line, and half a unit to the right is
  // still nearer to byte 4 than to the end.
  EXPECT_EQ(text->ByteAtLocalPoint(text->CaretLocalPosition(4) + Vec2(0.5f, -2.0f)), 4u);

  auto* icon =
      scene.Element("icon", nullptr, Vec2(0.0f, 200.0f), Vec2(40.0f, 40.0f))->AddComponent<Icon>();
  icon->Name("play_arrow");
  ASSERT_EQ(icon->Layout().glyphs.size(), 1u);
  icon->Code_point(0xE037);
  ASSERT_EQ(icon->Layout().glyphs.size(), 1u);
  // Glyph 0 is a font's slot for missing characters, so any other index means the code point was
  // found.
  EXPECT_NE(icon->Layout().glyphs[0].glyph, 0u);
}

}  // namespace
}  // namespace velmora::engine::ui
