/*
 * Checks how a trail of strips reaches the renderer in two forms: flat strips packed into one
 * mesh, and strips under the default alignment sent as separate line items. The fixture puts a
 * render system, a camera and a four-strip trail in a world whose renderer records what it is
 * given. Tests change the trail, run a frame and read the recorded view, so a change can be
 * checked only after another Frame() call. Build and live-mesh counts tell a mesh refilled in
 * place from a new one.
 */
#include "engine/render/trail_renderer.h"

#include <gtest/gtest.h>

#include "engine/core/scene_object.h"
#include "engine/core/transform.h"
#include "engine/core/world.h"
#include "engine/render/camera.h"
#include "engine/render/null_renderer.h"
#include "engine/render/render_system.h"

namespace velmora::engine::render {
namespace {

class TrailRendererTest : public ::testing::Test {
 protected:
  void SetUp() override {
    system_ = world_.CreateObject("Render System")->AddComponent<RenderSystem>(renderer_);
    system_->Framebuffer_size({64, 64});
    world_.CreateObject("Camera")->AddComponent<Camera>();
    trail_ = world_.CreateObject("Trail")->AddComponent<TrailRenderer>();
    // Strips lie end to end along x: strip i runs from i to i + 1, so the mesh bounds reveal which
    // strips went in.
    for (int i = 0; i < 4; ++i) {
      const float x = static_cast<float>(i);
      trail_->AddStrip({Vec3(x, 0.0f, 0.0f), Vec3(x + 1.0f, 0.0f, 0.0f), 0.1f, 0.1f, true});
    }
  }
  const NullRenderer::RecordedView& Frame() {
    world_.Frame(1.0f / 60.0f);
    return *renderer_.Last_view();
  }

  NullRenderer renderer_;  // outlives the world and the trail's mesh
  World world_;
  RenderSystem* system_ = nullptr;
  TrailRenderer* trail_ = nullptr;
};

TEST_F(TrailRendererTest, FlatStripsAreOneMeshRebuiltInPlaceOnlyWhenTheyChange) {
  trail_->Alignment(LineAlignment::Flat);
  const auto& first = Frame();
  ASSERT_EQ(first.meshes.size(), 1u);
  EXPECT_EQ(first.lines, 0u);
  const MeshId mesh = first.meshes[0].mesh;
  EXPECT_TRUE(first.meshes[0].double_sided);
  EXPECT_FALSE(first.meshes[0].cast_shadows);
  EXPECT_EQ(trail_->Mesh_builds(), 1);
  // Strip 3 ends at 3 + 1 = 4.
  EXPECT_FLOAT_EQ(renderer_.MeshBounds(mesh).max.x, 4.0f);

  Frame();                      // unchanged: nothing rebuilt
  trail_->SetVisible(2, true);  // already shown: no change
  Frame();
  EXPECT_EQ(trail_->Mesh_builds(), 1);

  // Hiding the last two strips rebuilds the same mesh, not a new one.
  trail_->SetVisible(3, false);
  trail_->SetVisible(2, false);
  const auto& hidden = Frame();
  // Both hides fall between two frames and share one build: the count goes from 1 to 2, not 3.
  EXPECT_EQ(trail_->Mesh_builds(), 2);
  ASSERT_EQ(hidden.meshes.size(), 1u);
  EXPECT_EQ(hidden.meshes[0].mesh, mesh);
  // Strips 0 and 1 remain, and strip 1 ends at x = 2.
  EXPECT_FLOAT_EQ(renderer_.MeshBounds(mesh).max.x, 2.0f);
  EXPECT_EQ(renderer_.Live_meshes(), 1u);

  // Nothing visible: nothing drawn.
  trail_->SetVisible(0, false);
  trail_->SetVisible(1, false);
  EXPECT_TRUE(Frame().meshes.empty());

  // The mesh goes back with the component.
  world_.Destroy(&trail_->Object());
  world_.Frame(1.0f / 60.0f);
  EXPECT_EQ(renderer_.Live_meshes(), 0u);
}

TEST_F(TrailRendererTest, ViewStripsAreLineItemsOfTheVisibleOnes) {
  trail_->SetVisible(1, false);
  trail_->SetPoints(2, Vec3(5.0f), Vec3(6.0f));
  const auto& view = Frame();
  EXPECT_TRUE(view.meshes.empty());
  EXPECT_EQ(view.lines, 3u);
  const DrawList& draws = system_->Last_draw_list();
  ASSERT_EQ(draws.lines.size(), 3u);
  // With strip 1 hidden the items are strips 0, 2 and 3, so the moved strip 2 sits at index 1.
  EXPECT_EQ(draws.lines[1].points[0], Vec3(5.0f));
  EXPECT_EQ(draws.lines[1].points[1], Vec3(6.0f));
  EXPECT_EQ(draws.lines[1].material, trail_->Material().get());

  trail_->SetEnabled(false);  // leaves the render system
  EXPECT_EQ(Frame().lines, 0u);
}

}  // namespace
}  // namespace velmora::engine::render
