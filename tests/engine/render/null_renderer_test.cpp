#include "engine/render/null_renderer.h"

#include <gtest/gtest.h>

#include "engine/render/primitive_meshes.h"

namespace velmora::engine::render {
namespace {

TEST(NullRenderer, CullingMaskSelectsLayers) {
  NullRenderer renderer;
  const MeshId cube = renderer.CreateMesh(MakeCube());
  auto material = Material::Create("Unlit").material;
  DrawList list;
  for (int layer : {0, 5, 31}) {
    DrawItem item;
    item.mesh = cube;
    item.material = material.get();
    item.layer = layer;
    list.meshes.push_back(item);
  }
  LineItem line;
  line.layer = 5;
  list.lines.push_back(line);

  struct Case {
    uint32_t mask;
    size_t meshes;
    size_t lines;
  };
  const Case cases[] = {{0xffffffffu, 3, 1}, {0u, 0, 0}, {1u << 5, 1, 1}, {1u | (1u << 31), 2, 0}};
  renderer.BeginFrame({64, 64});
  for (const Case& c : cases) {
    ViewDesc view;
    view.culling_mask = c.mask;
    renderer.RenderView(view, list);
    EXPECT_EQ(renderer.Last_view()->meshes.size(), c.meshes) << c.mask;
    EXPECT_EQ(renderer.Last_view()->lines, c.lines) << c.mask;
  }
  renderer.EndFrame();
  EXPECT_EQ(renderer.Views().size(), 4u);
  EXPECT_EQ(renderer.Last_frame_stats().views, 4u);
}

TEST(NullRenderer, ResourcesAreTrackedAndReleased) {
  NullRenderer renderer;
  const MeshId mesh = renderer.CreateMesh(MakeCube(2.0f));
  EXPECT_EQ(renderer.MeshBounds(mesh).max, Vec3(1.0f));
  const TextureId texture = renderer.CreateTexture(4, 2, TextureFormat::R8, nullptr);
  const RenderTargetId target = renderer.CreateRenderTarget(32, 16);
  EXPECT_NE(mesh, 0u);
  EXPECT_NE(texture, 0u);
  EXPECT_NE(target, 0u);
  EXPECT_EQ(renderer.Live_textures(), 2u);  // the target's colour texture counts
  EXPECT_EQ(renderer.TextureSize(renderer.RenderTargetTexture(target)), IVec2(32, 16));

  renderer.BeginFrame({64, 48});
  ViewDesc view;
  view.target = target;
  view.clear_color = Vec4(1, 0, 0, 1);
  renderer.RenderView(view, {});
  renderer.EndFrame();
  const Image image = renderer.ReadPixels(target);
  EXPECT_EQ(image.width, 32);
  EXPECT_EQ(image.Pixel(31, 15), (Rgba8{255, 0, 0, 255}));
  EXPECT_EQ(renderer.ReadPixels().width, 64);

  renderer.DestroyRenderTarget(target);
  renderer.DestroyTexture(texture);
  renderer.DestroyMesh(mesh);
  EXPECT_EQ(renderer.Live_meshes(), 0u);
  EXPECT_EQ(renderer.Live_textures(), 0u);
  EXPECT_EQ(renderer.Live_render_targets(), 0u);
}

}  // namespace
}  // namespace velmora::engine::render
