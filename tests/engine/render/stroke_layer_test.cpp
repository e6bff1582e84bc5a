/*
 * Tests how stroke renderers are merged into one ordered batch and submitted once per frame.
 * Renderers sort by order key and then by age, and neighbours in that order that share a material
 * join into one draw command. Tessellated geometry is kept per renderer and the merged batch is
 * kept across frames, so an unchanged frame reuses both, and the renderer recognises the batch by
 * its revision. Counters for tessellations, batch builds and uploads make that caching visible.
 */
#include "engine/render/stroke_layer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/world.h"
#include "engine/render/camera.h"
#include "engine/render/null_renderer.h"
#include "engine/render/render_system.h"

namespace velmora::engine::render {
namespace {

// One two-point section a path, each `width` wide; `y` tells the renderers apart.
std::vector<StrokePath> Sections(int count, float y, float width = 4.0f) {
  std::vector<StrokePath> paths;
  for (int i = 0; i < count; ++i) {
    StrokePath path;
    // Sections start 10 apart and are 8 long, so they stay separate along x; each rises by 3 from
    // its base height.
    path.points = {{10.0f * i, y}, {10.0f * i + 8.0f, y + 3.0f}};
    path.width = width;
    paths.push_back(path);
  }
  return paths;
}

// Sets up a world with a render system, a camera and two materials, and numbers the stroke
// renderers as they are added so that their geometry can be traced back to them.
class StrokeLayerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    system_ = world_.CreateObject("Render System")->AddComponent<RenderSystem>(renderer_);
    system_->Framebuffer_size({320, 240});
    world_.CreateObject("Camera")->AddComponent<Camera>();
    // Both materials use the same shader, so any split between them shows that batching goes by
    // material and not by shader.
    red_ = Material::Create("Unlit").material;
    blue_ = Material::Create("Unlit").material;
  }

  // Adds a renderer whose sections lie at 10 times its creation number: the third one added is at
  // y = 30. A null material is allowed.
  StrokeRenderer* Add(const char* name, int32_t key, std::shared_ptr<Material> material,
                      int sections = 1) {
    auto* stroke = world_.CreateObject(name)->AddComponent<StrokeRenderer>();
    stroke->Order_key(key);
    stroke->Material(std::move(material));
    // Each renderer's sections lie at a height of their own, to tell them apart.
    stroke->Paths(Sections(sections, 10.0f * static_cast<float>(++added_)));
    return stroke;
  }

  // Runs one frame and returns its stroke record, expecting exactly one. The record belongs to
  // that frame, so copy what must be compared with a later one.
  const NullRenderer::RecordedStrokes& Frame() {
    world_.Frame(1.0f / 60.0f);
    EXPECT_EQ(renderer_.Strokes().size(), 1u);
    // The function returns a reference, so an empty static record stands in when nothing was drawn
    // and the caller's checks fail without touching an empty list.
    static const NullRenderer::RecordedStrokes kNone;
    return renderer_.Strokes().empty() ? kNone : renderer_.Strokes().front();
  }

  World world_;
  NullRenderer renderer_;
  RenderSystem* system_ = nullptr;
  std::shared_ptr<Material> red_, blue_;
  int added_ = 0;
};

TEST_F(StrokeLayerTest, RenderersBatchByMaterialInOrderKeyOrder) {
  // Created interleaved; the keys put every blue one above every red one.
  Add("blue 1", 20, blue_, 2);
  Add("red 1", 3, red_, 1);
  Add("blue 2", 10, blue_, 3);
  Add("red 2", 1, red_, 4);
  Add("red 3", 3, red_, 5);  // equal key: after "red 1", its elder
  const auto& strokes = Frame();
  ASSERT_EQ(strokes.commands.size(), 2u);
  EXPECT_EQ(strokes.commands[0].material, red_.get());
  EXPECT_EQ(strokes.commands[1].material, blue_.get());
  // Six indices a two-point section.
  EXPECT_EQ(strokes.commands[0].first_index, 0u);
  // Red has 1 + 4 + 5 = 10 sections and so indices 0 to 59; blue follows at 60 with its 5
  // sections.
  EXPECT_EQ(strokes.commands[0].index_count, 6u * (1 + 4 + 5));
  EXPECT_EQ(strokes.commands[1].first_index, 6u * (1 + 4 + 5));
  EXPECT_EQ(strokes.commands[1].index_count, 6u * (2 + 3));
  EXPECT_EQ(strokes.vertices, 4u * 15);
  EXPECT_EQ(renderer_.Last_frame_stats().draw_calls, 2u);

  // The batch lists the renderers bottom to top: red 2 (key 1), red 1 (key 3),
  // red 3 (key 3, younger), blue 2 (key 10), blue 1 (key 20).
  const StrokeGeometry& batch = system_->Stroke_layer().Batch().geometry;
  const int added[] = {4, 2, 5, 3, 1};  // creation number: the height of its sections
  const int sections[] = {4, 1, 5, 3, 2};
  size_t index = 0;
  for (int r = 0; r < 5; ++r) {
    for (int s = 0; s < sections[r]; ++s, index += 6) {
      // The first index of each section leads to a vertex near its start. Renderers lie 10 apart
      // in height, so a tolerance of 4 cannot confuse two of them.
      const Vec2 p = batch.vertices[batch.indices[index]].position;
      EXPECT_NEAR(p.y, 10.0f * added[r], 4.0f) << "renderer " << r << " section " << s;
    }
  }
  // The walk must end exactly at the last index, 15 sections times 6, with nothing left over.
  EXPECT_EQ(index, batch.indices.size());
}

TEST_F(StrokeLayerTest, InterleavedMaterialsSplitTheDrawsToKeepTheOrder) {
  Add("red low", 1, red_);
  Add("blue middle", 2, blue_);
  Add("red high", 3, red_);
  Add("plain top", 4, nullptr);
  Add("plain top too", 5, nullptr);
  const auto& strokes = Frame();
  // The two red ones cannot merge, since joining them would move one across the blue. The last two
  // are neighbours without a material, so they share a command of 2 x 6 indices.
  ASSERT_EQ(strokes.commands.size(), 4u);
  EXPECT_EQ(strokes.commands[0].material, red_.get());
  EXPECT_EQ(strokes.commands[1].material, blue_.get());
  EXPECT_EQ(strokes.commands[2].material, red_.get());
  EXPECT_EQ(strokes.commands[3].material, nullptr);
  EXPECT_EQ(strokes.commands[3].index_count, 12u);
}

TEST_F(StrokeLayerTest, UnchangedFramesReuseTheBatchAndAChangeRetessellatesOnlyItsRenderer) {
  std::vector<StrokeRenderer*> strokes;
  for (int i = 0; i < 5; ++i) strokes.push_back(Add("stroke", i, nullptr, 10));
  Frame();
  const StrokeLayer& layer = system_->Stroke_layer();
  // Baselines are taken after the first frame, which has paid for the initial build and upload.
  const int builds = layer.Batch_builds();
  const size_t uploads = renderer_.Stroke_uploads();
  const uint64_t revision = renderer_.Strokes().front().revision;
  EXPECT_NE(revision, 0u);
  for (int frame = 0; frame < 3; ++frame) {
    EXPECT_EQ(Frame().revision, revision);
  }
  EXPECT_EQ(layer.Batch_builds(), builds);
  EXPECT_EQ(renderer_.Stroke_uploads(), uploads);
  for (StrokeRenderer* stroke : strokes) EXPECT_EQ(stroke->Tessellations(), 1);

  strokes[2]->Paths(Sections(20, 2.0f));
  strokes[2]->Paths(Sections(30, 2.0f));  // twice in a frame: tessellated once
  const auto& changed = Frame();
  EXPECT_NE(changed.revision, revision);
  // Four untouched renderers keep 10 sections each and the changed one has 30: 6 x 70 = 420
  // indices.
  EXPECT_EQ(changed.indices, 6u * (4 * 10 + 30));
  EXPECT_EQ(layer.Batch_builds(), builds + 1);
  EXPECT_EQ(renderer_.Stroke_uploads(), uploads + 1);
  for (int i = 0; i < 5; ++i) EXPECT_EQ(strokes[i]->Tessellations(), i == 2 ? 2 : 1);

  // Reordering and changing material rebuild the batch without tessellating.
  strokes[0]->Order_key(100);
  // The key moves it to the top, but no renderer has a material yet, so one command is enough.
  EXPECT_EQ(Frame().commands.size(), 1u);
  strokes[0]->Material(blue_);
  // Now blue and on top, it needs a command of its own after the other four.
  EXPECT_EQ(Frame().commands.size(), 2u);
  // Three rebuilds since the baseline: new paths, new key and new material.
  EXPECT_EQ(layer.Batch_builds(), builds + 3);
  EXPECT_EQ(strokes[0]->Tessellations(), 1);
  // Setting what is already set changes nothing.
  strokes[0]->Order_key(100);
  strokes[0]->Material(blue_);
  Frame();
  EXPECT_EQ(layer.Batch_builds(), builds + 3);
}

TEST_F(StrokeLayerTest, DisabledDestroyedAndEmptyRenderersAreNotDrawn) {
  StrokeRenderer* a = Add("a", 0, nullptr, 2);
  StrokeRenderer* b = Add("b", 0, nullptr, 3);
  StrokeRenderer* c = Add("c", 0, nullptr, 4);
  // Sections of 2, 3 and 4 add up to 9; taking out b leaves 6, and losing a as well leaves 4.
  EXPECT_EQ(Frame().indices, 6u * 9);
  b->SetEnabled(false);
  EXPECT_EQ(Frame().indices, 6u * 6);
  b->SetEnabled(true);
  EXPECT_EQ(Frame().indices, 6u * 9);
  b->Object().SetActive(false);
  EXPECT_EQ(Frame().indices, 6u * 6);
  world_.Destroy(&a->Object());  // not drawn from the frame its destruction is asked
  EXPECT_EQ(Frame().indices, 6u * 4);
  // Only c remains, since a has been destroyed and b is still inactive.
  EXPECT_EQ(system_->Stroke_layer().Enlisted_count(), 1u);
  c->Clear();
  // The world is run directly here because the Frame helper expects a stroke draw.
  world_.Frame(1.0f / 60.0f);
  EXPECT_TRUE(renderer_.Strokes().empty()) << "nothing to draw: no draw";
  c->Paths(Sections(1, 0.0f, 0.0f));  // zero width
  world_.Frame(1.0f / 60.0f);
  EXPECT_TRUE(renderer_.Strokes().empty());
}

TEST_F(StrokeLayerTest, StrokesDrawAfterTheCamerasAndBeforeTheOverlays) {
  Add("stroke", 0, nullptr);
  std::vector<std::string> seen;
  system_->AddOverlayPass(0, [&](Renderer&) {
    // The counts are read when the overlay runs, so they show that both the camera's view and the
    // strokes were already submitted.
    seen.push_back("overlay after " + std::to_string(renderer_.Views().size()) + " views and " +
                   std::to_string(renderer_.Strokes().size()) + " strokes");
  });
  world_.Frame(1.0f / 60.0f);
  EXPECT_EQ(seen, std::vector<std::string>{"overlay after 1 views and 1 strokes"});
}

TEST_F(StrokeLayerTest, RenderersEnabledBeforeTheRenderSystemJoinIt) {
  // A world of its own, because the fixture's already has a render system and these renderers must
  // exist before one does.
  World world;
  auto* early = world.CreateObject("early")->AddComponent<StrokeRenderer>();
  early->Paths(Sections(2, 0.0f));
  auto* off = world.CreateObject("off")->AddComponent<StrokeRenderer>();
  off->Paths(Sections(2, 0.0f));
  off->SetEnabled(false);
  NullRenderer renderer;
  RenderSystem* system = world.CreateObject("Render System")->AddComponent<RenderSystem>(renderer);
  system->Framebuffer_size({64, 64});
  world.Frame(1.0f / 60.0f);
  ASSERT_EQ(renderer.Strokes().size(), 1u);
  // Two sections of six indices, all from the enabled renderer; the disabled one has paths too but
  // adds nothing.
  EXPECT_EQ(renderer.Strokes().front().indices, 12u);
  EXPECT_EQ(system->Stroke_layer().Enlisted_count(), 1u);
}

}  // namespace
}  // namespace velmora::engine::render
