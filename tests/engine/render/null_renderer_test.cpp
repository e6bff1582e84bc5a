/*
 * Exercises the renderer that records instead of drawing, along with the owners built on top of
 * it. Views go in between BeginFrame and EndFrame and can be inspected afterwards, with culling
 * already applied to their recorded contents. Resources are followed through live counts and a
 * count of destroy calls, which is how the handle tests prove that a mesh, texture or target is
 * given back exactly once. Shared meshes add a keyed layer in which the last user's release
 * destroys the mesh.
 */
#include "engine/render/null_renderer.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "engine/render/primitive_meshes.h"
#include "engine/render/resource_handle.h"
#include "engine/render/shared_meshes.h"

namespace velmora::engine::render {
namespace {

TEST(NullRenderer, CullingMaskSelectsLayers) {
  NullRenderer renderer;
  const MeshId cube = renderer.CreateMesh(MakeCube());
  auto material = Material::Create("Unlit").material;
  DrawList list;
  // Layers 0 and 31 are the two ends of a 32-bit mask, and 5 is an ordinary one in between that
  // the line shares.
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
  // Bit n of the mask selects layer n. The mask 1u << 5 keeps the mesh and the line on layer 5,
  // while 1u | (1u << 31) keeps the meshes on layers 0 and 31 and drops the line.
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
  // The records outlive EndFrame, and the view whose mask selects nothing still counts as a view.
  EXPECT_EQ(renderer.Views().size(), 4u);
  EXPECT_EQ(renderer.Last_frame_stats().views, 4u);
}

TEST(NullRenderer, ResourcesAreTrackedAndReleased) {
  NullRenderer renderer;
  const MeshId mesh = renderer.CreateMesh(MakeCube(2.0f));
  // An edge of 2 around the origin puts the far corner at 1 on each axis.
  EXPECT_EQ(renderer.MeshBounds(mesh).max, Vec3(1.0f));
  const TextureId texture = renderer.CreateTexture(4, 2, TextureFormat::R8, nullptr);
  const RenderTargetId target = renderer.CreateRenderTarget(32, 16);
  EXPECT_NE(mesh, MeshId::Null);
  EXPECT_NE(texture, TextureId::Null);
  EXPECT_NE(target, RenderTargetId::Window);
  EXPECT_EQ(renderer.Live_textures(), 2u);  // the target's colour texture counts
  EXPECT_EQ(renderer.TextureSize(renderer.RenderTargetTexture(target)), IVec2(32, 16));

  renderer.BeginFrame({64, 48});
  ViewDesc view;
  view.target = target;
  view.clear_color = Vec4(1, 0, 0, 1);
  // The draw list is empty, so the pixels read below come from the clear alone.
  renderer.RenderView(view, {});
  renderer.EndFrame();
  const Image image = renderer.ReadPixels(target);
  EXPECT_EQ(image.width, 32);
  // (31, 15) is the last pixel of a 32 by 16 image, so the clear has reached the far corner.
  EXPECT_EQ(image.Pixel(31, 15), (Rgba8{255, 0, 0, 255}));
  // Without an argument the window is read, and its size is the one given to BeginFrame.
  EXPECT_EQ(renderer.ReadPixels().width, 64);

  renderer.DestroyRenderTarget(target);
  renderer.DestroyTexture(texture);
  renderer.DestroyMesh(mesh);
  EXPECT_EQ(renderer.Live_meshes(), 0u);
  EXPECT_EQ(renderer.Live_textures(), 0u);
  EXPECT_EQ(renderer.Live_render_targets(), 0u);
}

TEST(ResourceHandle, GivesItsResourceBackOnceWhenItDies) {
  NullRenderer renderer;
  {
    MeshHandle mesh(renderer, renderer.CreateMesh(MakeCube()));
    TextureHandle texture(renderer, renderer.CreateTexture(2, 2, TextureFormat::R8, nullptr));
    RenderTargetHandle target(renderer, renderer.CreateRenderTarget(8, 8));
    EXPECT_TRUE(mesh);
    EXPECT_EQ(mesh.Owner(), &renderer);
    EXPECT_EQ(renderer.Live_handles(), 3);
    EXPECT_EQ(renderer.Live_textures(), 2u);  // the target's colour texture goes with it
  }
  // Four resources die here with three calls, because the target's colour texture goes without a
  // destroy call of its own.
  EXPECT_EQ(renderer.Destroy_calls(), 3u);
  EXPECT_EQ(renderer.Live_meshes(), 0u);
  EXPECT_EQ(renderer.Live_textures(), 0u);
  EXPECT_EQ(renderer.Live_render_targets(), 0u);
  EXPECT_EQ(renderer.Live_handles(), 0);

  MeshHandle empty(renderer, MeshId::Null);  // a null id owns nothing
  EXPECT_FALSE(empty);
  // Resetting an empty handle makes no destroy call, so the count stays at 3.
  empty.Reset();
  EXPECT_EQ(renderer.Destroy_calls(), 3u);
}

TEST(ResourceHandle, MovesTransferOwnership) {
  NullRenderer renderer;
  MeshHandle first(renderer, renderer.CreateMesh(MakeCube()));
  const MeshId id = first.Get();
  MeshHandle second(std::move(first));
  EXPECT_FALSE(first);  // NOLINT(bugprone-use-after-move): moved-from is empty by contract
  EXPECT_EQ(second.Get(), id);
  // The id now belongs to the second handle; a destroy call here would pull the mesh out from
  // under it.
  first.Reset();
  EXPECT_EQ(renderer.Destroy_calls(), 0u);

  // Assigning over a handle gives its old resource back first.
  MeshHandle third(renderer, renderer.CreateMesh(MakeCube()));
  // The mesh that the third handle was created with is destroyed, and the one moved in survives,
  // which leaves one live mesh.
  third = std::move(second);
  EXPECT_EQ(renderer.Destroy_calls(), 1u);
  EXPECT_EQ(third.Get(), id);
  EXPECT_EQ(renderer.Live_meshes(), 1u);

  std::vector<MeshHandle> kept;
  for (int i = 0; i < 8; ++i)
    kept.emplace_back(renderer, renderer.CreateMesh(MakeCube()));  // grows: moves
  // Still the single call from the assignment above: handles relocated as the vector grew gave
  // nothing back.
  EXPECT_EQ(renderer.Destroy_calls(), 1u);
  kept.clear();
  third.Reset();
  // One call from the assignment, eight from the cleared vector and one from the reset make 10.
  EXPECT_EQ(renderer.Destroy_calls(), 10u);
  EXPECT_EQ(renderer.Live_meshes(), 0u);
  EXPECT_EQ(renderer.Live_handles(), 0);
}

#ifndef NDEBUG
// The check is an assert, which NDEBUG compiles out, hence the guard. The unique_ptr lets the
// renderer be destroyed while the handle is still alive; as plain locals they would die in reverse
// order, handle first. The last argument is matched against the text the dying process prints.
TEST(ResourceHandleDeathTest, RendererMustOutliveItsHandles) {
  EXPECT_DEATH(
      {
        auto renderer = std::make_unique<NullRenderer>();
        MeshHandle mesh(*renderer, renderer->CreateMesh(MakeCube()));
        renderer.reset();
      },
      "live_handles_ == 0");
}
#endif

TEST(SharedMeshes, OneMeshAKeyWhileAnyUserHoldsIt) {
  NullRenderer renderer;
  // Declared after the renderer, like the pointers below, so that whatever is still held at the
  // end of the test is destroyed while the renderer exists.
  SharedMeshes shared(renderer);
  int made = 0;
  // Counting the calls shows whether a key was served from the existing mesh or built again.
  auto make = [&made] {
    ++made;
    return MakeSphere(0.5f, 12, 8);
  };
  std::shared_ptr<const MeshHandle> a = shared.Get("sphere", make);
  std::shared_ptr<const MeshHandle> b = shared.Get("sphere", make);
  std::shared_ptr<const MeshHandle> cube = shared.Get("cube", [] { return MakeCube(); });
  // This compares the pointers themselves, so both users hold one handle and not two equal meshes.
  EXPECT_EQ(a, b);
  EXPECT_EQ(made, 1);
  EXPECT_EQ(renderer.Live_meshes(), 2u);
  a.reset();
  EXPECT_EQ(renderer.Live_meshes(), 2u);
  b.reset();  // the last user of the sphere gives it back
  EXPECT_EQ(renderer.Live_meshes(), 1u);
  EXPECT_EQ(shared.Live_count(), 1u);
  EXPECT_NE(shared.Get("sphere", make), nullptr);
  // The sphere's key had expired with its last user, so asking again runs the factory a second
  // time.
  EXPECT_EQ(made, 2);
}

}  // namespace
}  // namespace velmora::engine::render
