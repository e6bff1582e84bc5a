/*
 * Runs whole frames and reads the UI system's draw list to check what a frame produces. One test
 * adds a null renderer that counts draws and texture updates, and follows a label from new glyphs
 * to the atlas texture and the drawn list. The other gives images made-up texture ids as markers,
 * to see in which order canvases add their commands and that a disabled one drops out.
 */
#include "engine/ui/ui_system.h"

#include <gtest/gtest.h>

#include "engine/render/null_renderer.h"
#include "engine/render/render_system.h"
#include "engine/ui/text.h"
#include "tests/engine/ui/ui_test_scene.h"

namespace velmora::engine::ui {
namespace {

using testing::UiScene;

TEST(UiSystem, DrawsOncePerFrameThroughTheRenderSystemAndUploadsOnlyNewGlyphs) {
  render::NullRenderer renderer;
  UiScene scene;
  // The UI system is not handed the renderer; sharing a world with the render system has to be
  // enough.
  scene.world.CreateObject("Render")->AddComponent<render::RenderSystem>(renderer);
  auto* text =
      scene.Element("label", nullptr, Vec2(0.0f), Vec2(300.0f, 40.0f))->AddComponent<Text>();
  text->Content("Axel");
  scene.Frame();
  EXPECT_EQ(renderer.Ui_lists_drawn(), 1u);
  const render::UiDrawList& list = scene.ui->Draw_list();
  ASSERT_FALSE(list.commands.empty());
  const render::TextureId atlas = list.commands.back().texture;
  ASSERT_NE(atlas, render::TextureId::Null);
  EXPECT_EQ(renderer.TextureSize(atlas), IVec2(scene.ui->Atlas().Page_size()));
  EXPECT_EQ(list.target_size, IVec2(800, 600));

  // Nothing new to rasterise: no uploads.
  const size_t updates = renderer.Texture_updates();
  scene.Frames(2);
  // One frame ran before the baseline and two after it.
  EXPECT_EQ(renderer.Frames(), 3u);
  EXPECT_EQ(renderer.Ui_lists_drawn(), 1u);  // counted per frame: once, not twice
  EXPECT_EQ(renderer.Texture_updates(), updates);
  // New letters are rasterised and uploaded once.
  text->Content("Axel Rittberger");
  scene.Frame();
  // "Rittberger" brings several new letters, yet they go up in a single texture update.
  EXPECT_EQ(renderer.Texture_updates(), updates + 1);
  scene.Frame();
  EXPECT_EQ(renderer.Texture_updates(), updates + 1);
}

TEST(UiSystem, CanvasesDrawInAscendingSortingOrder) {
  UiScene scene;
  // The canvases are created in the order 0, 3, -2, so the expected 10, 20, 30 can come only from
  // sorting.
  Canvas* top = scene.MakeCanvas("Top", 3);
  Canvas* bottom = scene.MakeCanvas("Bottom", -2);
  scene.ImageElement("top image", &top->Object(), Vec2(0.0f), Vec2(10.0f))->sprite.texture =
      render::TextureId{30};
  scene.ImageElement("middle image", nullptr, Vec2(0.0f), Vec2(10.0f))->sprite.texture =
      render::TextureId{20};
  scene.ImageElement("bottom image", &bottom->Object(), Vec2(0.0f), Vec2(10.0f))->sprite.texture =
      render::TextureId{10};
  scene.Frame();
  const render::UiDrawList& list = scene.ui->Draw_list();
  ASSERT_EQ(list.commands.size(), 3u);
  EXPECT_EQ(list.commands[0].texture, render::TextureId{10});
  EXPECT_EQ(list.commands[1].texture, render::TextureId{20});
  EXPECT_EQ(list.commands[2].texture, render::TextureId{30});
  // A disabled canvas is neither drawn nor hit.
  top->SetEnabled(false);
  scene.Frame();
  // The list is a reference to the UI system's own, so it shows the new frame without being
  // fetched again.
  EXPECT_EQ(list.commands.size(), 2u);
  // The images all lie at the window's centre; with the top canvas off, the hit must go to order 0
  // and not to -2.
  EXPECT_EQ(scene.ui->Raycast(Vec2(400.0f, 300.0f)).canvas, scene.canvas);
}

}  // namespace
}  // namespace velmora::engine::ui
