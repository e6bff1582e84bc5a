/*
 * Checks the quads that images and raw images put into the scene's draw list. Each test builds
 * elements, runs a frame and reads the vertices back through one reference, which shows the new
 * contents after each later frame. Positions are in window pixels with y running down, and
 * vertices 0, 1 and 2 of a quad are its top-left, top-right and bottom-right corners.
 */
#include "engine/ui/image.h"

#include <gtest/gtest.h>

#include "engine/ui/canvas_group.h"
#include "engine/ui/raw_image.h"
#include "tests/engine/ui/ui_test_scene.h"

namespace velmora::engine::ui {
namespace {

using testing::UiScene;

TEST(ImageGeometry, SlicedKeepsBordersAndGroupsMultiplyAlpha) {
  UiScene scene;
  Image* panel = scene.ImageElement("panel", nullptr, Vec2(0.0f),
                                    Vec2(200.0f, 100.0f));  // x 300..500, y 250..350
  panel->type = ImageType::Sliced;
  panel->sprite.texture = render::TextureId{7};
  panel->sprite.pixel_size = Vec2(32.0f, 32.0f);
  panel->sprite.border = Vec4(8.0f, 4.0f, 8.0f, 4.0f);  // left, bottom, right, top
  panel->Color(Vec4(1.0f, 1.0f, 1.0f, 0.8f));
  auto* outer = scene.canvas->Object().AddComponent<CanvasGroup>();
  outer->Alpha(0.5f);
  panel->Object().AddComponent<CanvasGroup>()->Alpha(0.5f);
  scene.Frame();

  const render::UiDrawList& list = scene.ui->Draw_list();
  // Three columns by three rows of cells, each with its own four vertices and six indices, so 36
  // vertices and 54 indices.
  ASSERT_EQ(list.vertices.size(), 9u * 4u);
  ASSERT_EQ(list.commands.size(), 1u);  // one texture, one clip: one batch
  EXPECT_EQ(list.commands[0].texture, render::TextureId{7});
  EXPECT_EQ(list.commands[0].index_count, 54u);
  // The top-left cell is exactly the border, the centre cell stretches.
  const render::UiVertex* top_left = &list.vertices[6 * 4];  // rows run bottom to top
  EXPECT_EQ(top_left[0].position, Vec2(300.0f, 250.0f));
  EXPECT_EQ(top_left[2].position, Vec2(308.0f, 254.0f));
  // Border pixels over sprite pixels: 8 / 32 = 0.25 across and 4 / 32 = 0.125 down, so the corner
  // is drawn unscaled.
  EXPECT_FLOAT_EQ(top_left[2].uv.x, 8.0f / 32.0f);
  EXPECT_FLOAT_EQ(top_left[2].uv.y, 4.0f / 32.0f);
  const render::UiVertex* centre = &list.vertices[4 * 4];
  EXPECT_EQ(centre[0].position, Vec2(308.0f, 254.0f));
  EXPECT_EQ(centre[2].position, Vec2(492.0f, 346.0f));
  // Colour alpha times both groups: 0.8 × 0.5 × 0.5 = 0.2.
  for (const render::UiVertex& v : list.vertices) EXPECT_FLOAT_EQ(v.color.a, 0.8f * 0.25f);

  // Filled: a horizontal half covers the left half with the left half of the uv.
  panel->type = ImageType::Filled;
  panel->fill_amount = 0.5f;
  scene.Frame();
  ASSERT_EQ(list.vertices.size(), 4u);
  EXPECT_EQ(list.vertices[1].position, Vec2(400.0f, 250.0f));
  EXPECT_FLOAT_EQ(list.vertices[1].uv.x, 0.5f);

  // A fully transparent group draws nothing.
  outer->Alpha(0.0f);
  scene.Frame();
  EXPECT_TRUE(list.vertices.empty());
}

TEST(ImageGeometry, RawImageSamplesItsUvRectAndSnapsToPixels) {
  UiScene scene;
  auto* raw = scene.Element("view", nullptr, Vec2(0.4f, 0.3f), Vec2(100.0f, 50.0f))
                  ->AddComponent<RawImage>();
  raw->texture = render::TextureId{3};
  // x, y, width and height in uv, so the far corner is 0.25 + 0.5 = 0.75 and 0.5 + 0.5 = 1.
  raw->uv_rect = Vec4(0.25f, 0.5f, 0.5f, 0.5f);
  scene.Frame();
  const render::UiDrawList& list = scene.ui->Draw_list();
  ASSERT_EQ(list.vertices.size(), 4u);
  EXPECT_EQ(list.vertices[0].position, Vec2(350.0f, 275.0f));  // 350.4, 274.7 snapped
  EXPECT_EQ(list.vertices[0].uv, Vec2(0.25f, 0.5f));
  EXPECT_EQ(list.vertices[2].uv, Vec2(0.75f, 1.0f));
  scene.canvas->Pixel_perfect(false);
  scene.Frame();
  EXPECT_NEAR(list.vertices[0].position.x, 350.4f, 1e-3f);
}

}  // namespace
}  // namespace velmora::engine::ui
