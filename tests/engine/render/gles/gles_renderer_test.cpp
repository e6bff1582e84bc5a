// Pixel tests on the headless GL context: they check what a person would see
// (where things are, which side is brighter), not exact bytes.

#include "engine/render/gles/gles_renderer.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "engine/render/gles/gl_context.h"
#include "engine/render/primitive_meshes.h"
#include "tests/support/headless_gl_test.h"

namespace velmora::engine::render {
namespace {

// Fixed pixel offsets in the tests, such as 20 or 70, are chosen for this window size and need new
// values if it changes.
constexpr int kWidth = 160;
constexpr int kHeight = 120;

// Shares the steps of drawing one frame and the measurements taken on the picture read back. The
// helpers that look for lit pixels assume a black background, which Camera() sets by default.
class GlesRendererTest : public test::HeadlessGlTest {
 protected:
  // The renderer goes here, before the fixture's destructors run, and not at some point among
  // them.
  void TearDown() override { renderer_.reset(); }

  // Camera at `position` looking at `target`, 60 degrees vertical field of view.
  static ViewDesc Camera(Vec3 position, Vec3 target, float aspect = float(kWidth) / kHeight) {
    ViewDesc view;
    // Only the direction between the two points counts, so they must not coincide.
    view.view = ViewMatrix(position, LookRotation(target - position));
    // 60 degrees over 120 rows gives 60 / tan(30), about 104 pixels for one unit at distance 1 and
    // 26 at distance 4. The sample offsets in the tests follow from this.
    view.projection = PerspectiveProjection(60.0f, aspect, 0.1f, 100.0f);
    view.clear_color = Vec4(0, 0, 0, 1);
    return view;
  }

  // Draws one view as a whole frame and returns the window's picture, read after EndFrame. Tests
  // that need UI or several views in a frame make these calls themselves.
  Image Render(const ViewDesc& view, const DrawList& list) {
    renderer_->BeginFrame({kWidth, kHeight});
    renderer_->RenderView(view, list);
    renderer_->EndFrame();
    return renderer_->ReadPixels();
  }

  DrawItem Item(MeshId mesh, const Material& material, Mat4 world) {
    DrawItem item;
    item.mesh = mesh;
    // Only the address is kept, so the material must outlive every render of the list. Callers
    // hold it in a local for the whole test; a temporary passed here would dangle.
    item.material = &material;
    item.world = world;
    return item;
  }

  // The sum runs to 765, and up to 30 still counts as background: (10,10,10) is dark, (11,10,10)
  // is lit.
  static bool Lit(Rgba8 p) { return p.r + p.g + p.b > 30; }

  // Centre of the pixels that are not background, in image pixels; {-1,-1} when none.
  static Vec2 Centroid(const Image& image) {
    Vec2 sum(0.0f);
    int count = 0;
    for (int y = 0; y < image.height; ++y) {
      for (int x = 0; x < image.width; ++x) {
        if (Lit(image.Pixel(x, y))) {
          sum += Vec2(x, y);
          ++count;
        }
      }
    }
    // Avoids a division by zero for an empty picture; no real centroid can be negative.
    return count == 0 ? Vec2(-1.0f) : sum / float(count);
  }
  static int CountLit(const Image& image) {
    int count = 0;
    for (int y = 0; y < image.height; ++y)
      for (int x = 0; x < image.width; ++x) count += Lit(image.Pixel(x, y)) ? 1 : 0;
    return count;
  }
  static float Brightness(const Image& image, int x, int y) {
    const Vec4 c = image.PixelColor(x, y);
    // Alpha is left out, and full red counts a third as bright as white.
    return (c.r + c.g + c.b) / 3.0f;
  }

  // Pixel (top-left origin) where a world point lands in a full-window view.
  static IVec2 ToPixel(const ViewDesc& view, Vec3 world) {
    // Holds for points in front of the camera, where w is positive. A point straight ahead has ndc
    // (0,0) and gives pixel (80,60); ndc y = 1 gives row 0, since image rows run downwards. The
    // result is in window pixels even when the view draws to another target.
    const Vec4 clip = view.projection * view.view * Vec4(world, 1.0f);
    const Vec2 ndc = Vec2(clip) / clip.w;
    return {static_cast<int>((ndc.x * 0.5f + 0.5f) * kWidth),
            static_cast<int>((0.5f - ndc.y * 0.5f) * kHeight)};
  }
};

TEST_F(GlesRendererTest, GlBoundaryPutsWorldAxesWhereAPersonExpects) {
  const MeshId cube = renderer_->CreateMesh(MakeCube(0.5f));
  auto material = Material::Create("Unlit").material;
  // Camera at the origin looking along +Z: +X must appear right, +Y up.
  struct Case {
    Vec3 position;
    int horizontal;  // -1 left half, +1 right half, 0 centre
    int vertical;    // -1 lower half, +1 upper half, 0 centre
    bool visible;
  };
  // At distance 5 a unit is about 21 pixels, so 1.5 lands some 31 pixels aside and 1.2 some 25 up
  // or down, both beyond the limit of 20 below. The two cases at z = -5 lie behind the camera, one
  // of them off the axis, and must draw nothing.
  const Case cases[] = {
      {{1.5f, 0, 5}, +1, 0, true},  {{-1.5f, 0, 5}, -1, 0, true}, {{0, 1.2f, 5}, 0, +1, true},
      {{0, -1.2f, 5}, 0, -1, true}, {{0, 0, -5}, 0, 0, false},    {{1.5f, 1.2f, -5}, 0, 0, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.position.x << "," << c.position.y << "," << c.position.z);
    DrawList list;
    list.meshes.push_back(Item(cube, *material, glm::translate(Mat4(1.0f), c.position)));
    const Image image = Render(Camera(Vec3(0), Vec3(0, 0, 1)), list);
    const Vec2 centre = Centroid(image);
    // With no lit pixel the centroid is {-1,-1}, which says nothing about sides, so the checks
    // below are skipped.
    if (!c.visible) {
      EXPECT_EQ(CountLit(image), 0);
      continue;
    }
    ASSERT_GT(CountLit(image), 0);
    // Columns 0 to 159 average 79.5, so a perfectly centred shape gives -0.5 here and not 0. The
    // tolerance of 2 allows for that.
    const float dx = centre.x - kWidth / 2.0f;
    const float dy = kHeight / 2.0f - centre.y;  // image rows run top first
    // Away from the centre by more than 20 pixels on the expected side, or centred.
    EXPECT_TRUE(c.horizontal != 0 ? dx * c.horizontal > 20.0f : std::abs(dx) < 2.0f) << dx;
    EXPECT_TRUE(c.vertical != 0 ? dy * c.vertical > 20.0f : std::abs(dy) < 2.0f) << dy;
  }
}

// Two cubes merged: the smaller one sits up and to the +X side, so the shape has
// a handedness a mirror must reveal.
MeshData AsymmetricShape() {
  MeshData shape = MakeCube(1.0f);
  MeshData knob = MakeCube(0.5f);
  // Taken before anything is appended: the knob's indices count from 0 and must be moved past the
  // first cube's vertices.
  const uint32_t base = shape.Vertex_count();
  // The knob then spans x 0.35 to 0.85 and y 0.25 to 0.75, so it sticks out of the first cube,
  // which ends at x = 0.5.
  for (Vec3& p : knob.positions) p += Vec3(0.6f, 0.5f, 0.0f);
  // Positions, normals and uvs are appended in step, since one index selects from all three.
  shape.positions.insert(shape.positions.end(), knob.positions.begin(), knob.positions.end());
  shape.normals.insert(shape.normals.end(), knob.normals.begin(), knob.normals.end());
  shape.uvs.insert(shape.uvs.end(), knob.uvs.begin(), knob.uvs.end());
  for (uint32_t i : knob.indices) shape.indices.push_back(base + i);
  return shape;
}

TEST_F(GlesRendererTest, LitCubeIsBrightOnTheSideFacingTheSpotLight) {
  const MeshId cube = renderer_->CreateMesh(MakeCube(1.0f));
  auto material = Material::Create("Lit").material;
  material->SetFloat("_Glossiness", 0.0f);
  ViewDesc view = Camera(Vec3(0), Vec3(0, 0, 1));
  view.ambient_color = Vec3(0.1f);
  LightDesc spot;
  // Seen from the cube's centre the light lies along (3,0,-3), which is the normal of the
  // right-hand face after the 45 degree turn. The left-hand face is edge-on to it and gets ambient
  // light alone.
  spot.position = Vec3(3, 0, 1);
  // Not normalised: the length is about 4.2, and the renderer has to cope with that.
  spot.direction = Vec3(0, 0, 4) - spot.position;
  spot.spot_angle = 60.0f;
  spot.range = 20.0f;
  view.lights.push_back(spot);
  DrawList list;
  // Turned 45 degrees: the -Z face shows on the left, the +X face on the right.
  list.meshes.push_back(
      Item(cube, *material, Trs(Vec3(0, 0, 4), AngleAxis(45, axis::kUp), Vec3(1))));
  const Image image = Render(view, list);
  // The turned cube's outer edges are about 0.71 units from the centre, or 18 pixels, so samples
  // 10 pixels to either side fall well inside one face each.
  const float right = Brightness(image, kWidth / 2 + 10, kHeight / 2);
  const float left = Brightness(image, kWidth / 2 - 10, kHeight / 2);
  EXPECT_GT(right, 0.5f);
  EXPECT_LT(left, 0.2f);
  EXPECT_GT(left, 0.02f);  // ambient still shows the unlit face

  // Move the light to the other side: the picture turns around.
  view.lights[0].position = Vec3(-3, 0, 1);
  // The direction must follow the position; the old one would point the moved light away from the
  // cube.
  view.lights[0].direction = Vec3(0, 0, 4) - view.lights[0].position;
  const Image swapped = Render(view, list);
  EXPECT_GT(Brightness(swapped, kWidth / 2 - 10, kHeight / 2), 0.5f);
  EXPECT_LT(Brightness(swapped, kWidth / 2 + 10, kHeight / 2), 0.2f);
}

TEST_F(GlesRendererTest, OccluderCastsShadowOnThePlaneBelow) {
  const MeshId plane = renderer_->CreateMesh(MakePlane(10.0f));
  const MeshId cube = renderer_->CreateMesh(MakeCube(1.0f));
  auto ground = Material::Create("Lit").material;
  ground->SetFloat("_Glossiness", 0.0f);
  auto red = Material::Create("Lit").material;
  red->SetColor("_Color", Vec4(1, 0, 0, 1));
  ViewDesc view = Camera(Vec3(0, 3, -2), Vec3(0, 0, 4));
  view.ambient_color = Vec3(0.05f);
  LightDesc spot;
  spot.position = Vec3(0, 6, 4);
  spot.direction = Vec3(0, -1, 0);
  spot.spot_angle = 80.0f;
  spot.range = 15.0f;
  spot.shadows = true;
  view.lights.push_back(spot);
  DrawList list;
  list.meshes.push_back(Item(plane, *ground, Mat4(1.0f)));
  list.meshes.push_back(Item(cube, *red, glm::translate(Mat4(1.0f), Vec3(0, 1.5f, 4))));

  // The sight line from (0,3,-2) to this point is at y = 0.25 when it reaches the cube's front at
  // z = 3.5. The cube starts at y = 1, so the ground beneath it is visible.
  const IVec2 under = ToPixel(view, Vec3(0, 0, 4));
  // The cube's shadow ends near x = 0.75: its top edge is 0.5 out at 4 units below the light, and
  // the ground is 6 below. The point at 2.5 is outside that but only about 23 degrees off the
  // light's axis, so it is still lit.
  const IVec2 aside = ToPixel(view, Vec3(2.5f, 0, 4));
  const Image shadowed = Render(view, list);
  // Nothing else changes between the two pictures, so any difference comes from the shadow.
  view.lights[0].shadows = false;
  const Image unshadowed = Render(view, list);

  // The sample below the cube is ground, not the cube itself.
  const Vec4 ground_colour = unshadowed.PixelColor(under.x, under.y);
  // The cube is red, so a sample that hit it would show far more red than green.
  EXPECT_NEAR(ground_colour.r, ground_colour.g, 0.02f);
  EXPECT_GT(Brightness(unshadowed, under.x, under.y), 0.5f);
  EXPECT_LT(Brightness(shadowed, under.x, under.y), 0.15f);
  // Away from the occluder both pictures agree.
  EXPECT_NEAR(Brightness(shadowed, aside.x, aside.y), Brightness(unshadowed, aside.x, aside.y),
              0.02f);
  // Two equally black pixels would agree as well; this makes sure that the spot really is lit.
  EXPECT_GT(Brightness(shadowed, aside.x, aside.y), 0.3f);
  EXPECT_GT(renderer_->Last_frame_stats().draw_calls, 0u);
}

TEST_F(GlesRendererTest, MirroredObjectRendersAsTheHorizontalMirrorImage) {
  const MeshId shape = renderer_->CreateMesh(AsymmetricShape());
  auto material = Material::Create("Lit").material;
  ViewDesc view = Camera(Vec3(0), Vec3(0, 0, 1));
  LightDesc sun;
  sun.type = LightType::Directional;
  sun.direction = Vec3(0, -0.5f, 1);  // symmetric about the mirror plane x = 0
  view.lights.push_back(sun);
  const Mat4 world = Trs(Vec3(0, 0, 4), Euler(20, 35, 0), Vec3(1));
  // A scale of -1 on one axis reverses the winding of the triangles. With back faces culled, a
  // renderer that ignores this would show the inside of the shape.
  const Mat4 mirror = glm::scale(Mat4(1.0f), Vec3(-1, 1, 1));

  DrawList plain;
  plain.meshes.push_back(Item(shape, *material, world));
  DrawList mirrored;
  // Multiplying from the left mirrors in world space, across the camera's own plane x = 0. From
  // the right it would mirror the shape before its rotation, which gives a different picture.
  mirrored.meshes.push_back(Item(shape, *material, mirror * world));
  const Image a = Render(view, plain);
  const Image b = Render(view, mirrored);

  // Two empty pictures would also be mirror images of each other.
  ASSERT_GT(CountLit(a), 500);
  int mismatches = 0;
  for (int y = 0; y < kHeight; ++y) {
    for (int x = 0; x < kWidth; ++x) {
      // Column x pairs with 159 - x, so column 0 is compared with column 159.
      const Vec4 d = glm::abs(a.PixelColor(x, y) - b.PixelColor(kWidth - 1 - x, y));
      // 0.04 is about 10 steps of 255, enough for small rounding differences in shading.
      if (glm::max(d.r, glm::max(d.g, d.b)) > 0.04f) ++mismatches;
    }
  }
  // The limit is 96 of 19200 pixels, which leaves room for edge pixels that rasterise differently
  // when mirrored.
  EXPECT_LT(mismatches, kWidth * kHeight / 200) << "mirror is not the mirror image";
  // And the picture is really different from the plain one (the shape is asymmetric).
  int differences = 0;
  for (int y = 0; y < kHeight; ++y)
    for (int x = 0; x < kWidth; ++x) differences += Lit(a.Pixel(x, y)) != Lit(b.Pixel(x, y));
  EXPECT_GT(differences, 100);
}

TEST_F(GlesRendererTest, UpdatedMeshDrawsItsNewGeometryWrittenInPlaceOrGrown) {
  auto material = Material::Create("Unlit").material;
  const MeshId mesh = renderer_->CreateMesh(MakeCube(1.0f));
  DrawList list;
  list.meshes.push_back(Item(mesh, *material, glm::translate(Mat4(1.0f), Vec3(0, 0, 4))));
  const ViewDesc view = Camera(Vec3(0), Vec3(0, 0, 1));
  const int cube = CountLit(Render(view, list));
  renderer_->UpdateMesh(mesh, MakeCube(0.5f));  // the same array sizes: written in place
  // The draw list is not touched: its mesh id must stay valid and lead to the new data.
  const int small = CountLit(Render(view, list));
  renderer_->UpdateMesh(mesh, MakeSphere(1.0f, 24, 16));  // more vertices: the buffers grow
  const int sphere = CountLit(Render(view, list));
  // Expected sizes: the first cube's front face is about 30 pixels square, or 880 pixels; the
  // small one's is 14 square, or 190; the sphere's outline has a radius of 27, or 2260 pixels.
  EXPECT_GT(cube, 100);
  EXPECT_LT(small, cube / 2);
  EXPECT_GT(sphere, cube * 2);
  // The bounds must follow the update too. The sphere reaches x = 1, while the cubes ended at 0.5
  // and 0.25.
  EXPECT_FLOAT_EQ(renderer_->MeshBounds(mesh).max.x, 1.0f);
  renderer_->DestroyMesh(mesh);
}

TEST_F(GlesRendererTest, RibbonIsVisibleWhereItsPathRuns) {
  auto material = Material::Create("Unlit").material;
  const std::vector<Vec3> path = {{-1, 0, 4}, {0, 0, 4}, {1, 0, 4}};
  struct Case {
    LineAlignment alignment;
    Vec3 plane_normal;
    bool visible;
  };
  // The last case has its plane through the camera, so the flat ribbon has no visible width.
  const Case cases[] = {
      {LineAlignment::View, Vec3(0, 0, 1), true},
      {LineAlignment::Flat, Vec3(0, 0, -1), true},  // lies across the view
      {LineAlignment::Flat, Vec3(0, 1, 0), false},  // seen exactly edge-on
  };
  for (const Case& c : cases) {
    DrawList list;
    LineItem line;
    line.points = path;
    line.start_width = line.end_width = 0.4f;
    line.start_color = line.end_color = Vec4(1, 0, 0, 1);
    line.alignment = c.alignment;
    line.plane_normal = c.plane_normal;
    line.material = material.get();
    list.lines.push_back(line);
    const Image image = Render(Camera(Vec3(0), Vec3(0, 0, 1)), list);
    const Rgba8 centre = image.Pixel(kWidth / 2, kHeight / 2);
    // The path ends 1 unit from the centre, about 26 pixels at distance 4, so 20 is still on the
    // ribbon and 70 is past it. The width of 0.4 covers about 5 pixels on either side of the
    // middle row.
    const Rgba8 along = image.Pixel(kWidth / 2 + 20, kHeight / 2);
    if (c.visible) {
      EXPECT_GT(centre.r, 200);
      EXPECT_GT(along.r, 200);
      EXPECT_LT(centre.g, 30);
      EXPECT_FALSE(Lit(image.Pixel(kWidth / 2, kHeight / 2 - 20)));  // above the ribbon
      EXPECT_FALSE(Lit(image.Pixel(kWidth / 2 + 70, kHeight / 2)));  // past its end
    } else {
      // A thin line of stray pixels is allowed here. A visible ribbon would cover about 52 by 10
      // pixels, far more than the limit of 160.
      EXPECT_LT(CountLit(image), kWidth);
    }
  }
}

TEST_F(GlesRendererTest, RenderTargetReadsBackUprightAndSamplesAsTexture) {
  const MeshId cube = renderer_->CreateMesh(MakeCube(0.5f));
  auto red = Material::Create("Unlit").material;
  red->SetColor("_Color", Vec4(1, 0, 0, 1));
  const RenderTargetId target = renderer_->CreateRenderTarget(64, 48);
  // 64 by 48 has the same 4:3 shape as the window, so positions convert between the two by scaling
  // alone.
  ViewDesc view = Camera(Vec3(0), Vec3(0, 0, 1), 64.0f / 48.0f);
  view.target = target;
  view.clear_color = Vec4(0, 0, 1, 1);
  DrawList list;
  list.meshes.push_back(Item(cube, *red, glm::translate(Mat4(1.0f), Vec3(0, 1.0f, 4))));
  // The frame is spelled out because the UI has to be drawn between RenderView and EndFrame, which
  // Render() leaves no room for.
  renderer_->BeginFrame({kWidth, kHeight});
  renderer_->RenderView(view, list);

  // Show the target's texture on the whole window through the UI path.
  UiDrawList ui;
  ui.target_size = {kWidth, kHeight};
  // Positions are window pixels from the top left, and uv (0,0) belongs to that same corner, so
  // the target's picture should appear upright.
  ui.vertices = {{{0, 0}, {0, 0}, Vec4(1)},
                 {{kWidth, 0}, {1, 0}, Vec4(1)},
                 {{kWidth, kHeight}, {1, 1}, Vec4(1)},
                 {{0, kHeight}, {0, 1}, Vec4(1)}};
  ui.indices = {0, 1, 2, 0, 2, 3};
  // All six indices are drawn. The flag is false because this is a colour texture, while the
  // coverage texture in the glyph test passes true.
  ui.commands.push_back({renderer_->RenderTargetTexture(target), 0, 6, false, {}});
  renderer_->DrawUi(ui);
  renderer_->EndFrame();

  // The target is read after the frame has ended and must still hold its picture.
  const Image picture = renderer_->ReadPixels(target);
  ASSERT_EQ(picture.width, 64);
  ASSERT_EQ(picture.height, 48);
  EXPECT_EQ(picture.Pixel(0, 0), (Rgba8{0, 0, 255, 255}));
  EXPECT_EQ(picture.Pixel(63, 47), (Rgba8{0, 0, 255, 255}));
  const IVec2 top = ToPixel(view, Vec3(0, 1.0f, 4));
  // The cube's centre at height 1 and distance 4 falls on window row 34, and 34 * 48 / 120 gives
  // row 13 in the target.
  const int row = top.y * 48 / kHeight;
  EXPECT_LT(row, 24);  // +Y is in the upper half of the picture
  EXPECT_EQ(picture.Pixel(32, row), (Rgba8{255, 0, 0, 255}));

  const Image window = renderer_->ReadPixels();
  EXPECT_GT(window.Pixel(kWidth / 2, top.y).r, 200);
  EXPECT_LT(window.Pixel(kWidth / 2, top.y).b, 60);
  EXPECT_GT(window.Pixel(kWidth / 2, kHeight - 1 - top.y).b, 200);  // mirrored row is sky blue
  renderer_->DestroyRenderTarget(target);
}

TEST_F(GlesRendererTest, RotatingABoneMovesTheVerticesWeightedToIt) {
  // A bar from y = 0 to y = 2: the lower cube follows bone 0, the upper one bone 1.
  MeshData bar = MakeCube(0.4f);
  // The cube spans -0.2 to 0.2 in y; times 2.5 and plus 0.5 makes that 0 to 1. The copy raised by
  // 1 below continues it up to 2.
  for (Vec3& p : bar.positions) p = p * Vec3(1, 2.5f, 1) + Vec3(0, 0.5f, 0);
  MeshData upper = bar;
  for (Vec3& p : upper.positions) p.y += 1.0f;
  // Marks the seam: vertices below `base` belong to the lower part, the rest to the upper one.
  const uint32_t base = bar.Vertex_count();
  bar.positions.insert(bar.positions.end(), upper.positions.begin(), upper.positions.end());
  bar.normals.insert(bar.normals.end(), upper.normals.begin(), upper.normals.end());
  bar.uvs.insert(bar.uvs.end(), upper.uvs.begin(), upper.uvs.end());
  for (uint32_t i : upper.indices) bar.indices.push_back(base + i);
  for (uint32_t i = 0; i < bar.Vertex_count(); ++i) {
    // Each vertex follows a single bone at full weight; the other three slots have weight 0, so
    // their index does not matter. Both arrays need one element per vertex.
    bar.bone_indices.push_back({i < base ? 0 : 1, 0, 0, 0});
    bar.bone_weights.push_back({1, 0, 0, 0});
  }
  const MeshId mesh = renderer_->CreateMesh(bar);
  auto material = Material::Create("Unlit/Skinned").material;
  const ViewDesc view = Camera(Vec3(0, 1, -5), Vec3(0, 1, 0));

  std::vector<Mat4> palette(64, Mat4(1.0f));  // a full-size palette
  DrawItem item = Item(mesh, *material, Mat4(1.0f));
  item.bones = palette;
  DrawList list;
  list.meshes.push_back(item);
  const Image rest = Render(view, list);

  // Bend bone 1 by 90 degrees about the joint at y = 1.
  palette[1] = glm::translate(Mat4(1.0f), Vec3(0, 1, 0)) *
               glm::mat4_cast(AngleAxis(90, axis::kForward)) *
               glm::translate(Mat4(1.0f), Vec3(0, -1, 0));
  // Assigned again after the change, so the test does not depend on whether `bones` copies the
  // palette or refers to it.
  list.meshes[0].bones = palette;
  const Image bent = Render(view, list);

  // At rest the bar is only 0.2 wide to each side, so the tip is covered and both side points are
  // empty. Bent about y = 1, the upper part lies level out to 1 unit, which uncovers the tip and
  // covers 0.7 on one side.
  const IVec2 tip = ToPixel(view, Vec3(0, 1.8f, 0));
  const IVec2 joint = ToPixel(view, Vec3(0, 1.0f, 0));
  const IVec2 side_right = ToPixel(view, Vec3(0.7f, 1.0f, 0));
  const IVec2 side_left = ToPixel(view, Vec3(-0.7f, 1.0f, 0));
  const IVec2 foot = ToPixel(view, Vec3(0, 0.2f, 0));
  EXPECT_TRUE(Lit(rest.Pixel(tip.x, tip.y)));
  EXPECT_FALSE(Lit(rest.Pixel(side_right.x, side_right.y)));
  EXPECT_FALSE(Lit(bent.Pixel(tip.x, tip.y)));
  // Either side will do: this checks that the vertices follow their bone, not which way the bar
  // turns.
  EXPECT_TRUE(Lit(bent.Pixel(side_left.x, side_left.y)) ||
              Lit(bent.Pixel(side_right.x, side_right.y)));
  // The part weighted to bone 0 stays.
  EXPECT_TRUE(Lit(bent.Pixel(foot.x, foot.y)));
  EXPECT_TRUE(Lit(bent.Pixel(joint.x, joint.y)));
}

TEST_F(GlesRendererTest, TransparentBlendsOverOpaqueWhateverTheSubmissionOrder) {
  const MeshId quad = renderer_->CreateMesh(MakeQuad(2.0f));
  auto blue = Material::Create("Unlit").material;
  blue->SetColor("_Color", Vec4(0, 0, 1, 1));
  auto glass = Material::Create("Transparent").material;
  glass->SetColor("_Color", Vec4(1, 0, 0, 1));
  glass->SetColor("_TintColor", Vec4(1, 1, 1, 0.5f));
  DrawList list;
  // The nearer, transparent quad is submitted first on purpose. Drawn in that order it would blend
  // with the black background and miss the blue, so opaque items must be drawn before it.
  list.meshes.push_back(Item(quad, *glass, glm::translate(Mat4(1.0f), Vec3(0, 0, 3))));
  list.meshes.push_back(Item(quad, *blue, glm::translate(Mat4(1.0f), Vec3(0, 0, 4))));
  const Image image = Render(Camera(Vec3(0), Vec3(0, 0, 1)), list);
  const Vec4 c = image.PixelColor(kWidth / 2, kHeight / 2);
  // The tint's alpha of 0.5 mixes half of the red with half of the blue behind it.
  EXPECT_NEAR(c.r, 0.5f, 0.03f);
  EXPECT_NEAR(c.g, 0.0f, 0.03f);
  EXPECT_NEAR(c.b, 0.5f, 0.03f);
}

TEST_F(GlesRendererTest, SpriteShowsItsTextureUpright) {
  // Top row red, bottom row green.
  const uint8_t pixels[] = {255, 0, 0, 255, 255, 0, 0, 255, 0, 255, 0, 255, 0, 255, 0, 255};
  // Without linear filtering each sample is one texel's exact colour, so the checks can ask for
  // equality.
  const TextureId texture =
      renderer_->CreateTexture(2, 2, TextureFormat::Rgba8, pixels, {.linear = false});
  auto material = Material::Create("Transparent").material;
  DrawList list;
  SpriteItem sprite;
  sprite.world = glm::translate(Mat4(1.0f), Vec3(0, 0, 3));
  sprite.size = Vec2(2.0f);
  sprite.texture = texture;
  sprite.material = material.get();
  list.sprites.push_back(sprite);
  const Image image = Render(Camera(Vec3(0), Vec3(0, 0, 1)), list);
  // The sprite is 2 units high at distance 3 and reaches about 35 pixels up and down, so 15 pixels
  // from the centre is well inside each texture row.
  EXPECT_EQ(image.Pixel(kWidth / 2, kHeight / 2 - 15), (Rgba8{255, 0, 0, 255}));
  EXPECT_EQ(image.Pixel(kWidth / 2, kHeight / 2 + 15), (Rgba8{0, 255, 0, 255}));
  renderer_->DestroyTexture(texture);
}

TEST_F(GlesRendererTest, UiDrawsCoverageTexturesAndHonoursClipRects) {
  const uint8_t coverage[] = {255, 0};  // left texel opaque, right transparent
  const TextureId glyphs =
      renderer_->CreateTexture(2, 1, TextureFormat::R8, coverage, {.linear = false});
  UiDrawList ui;
  ui.target_size = {kWidth, kHeight};
  const Vec4 green(0, 1, 0, 1);
  ui.vertices = {{{0, 0}, {0, 0}, green},
                 {{kWidth, 0}, {1, 0}, green},
                 {{kWidth, kHeight}, {1, 1}, green},
                 {{0, kHeight}, {0, 1}, green}};
  ui.indices = {0, 1, 2, 0, 2, 3};
  // The whole window with the coverage texture, clipped to the top half.
  ui.commands.push_back({glyphs, 0, 6, true, Vec4(0, 0, kWidth, kHeight / 2)});
  renderer_->BeginFrame({kWidth, kHeight});
  ViewDesc clear;
  clear.clear_color = Vec4(0, 0, 0, 1);
  // An empty draw list makes this a plain clear to black, so pixels the UI leaves alone have a
  // known colour.
  renderer_->RenderView(clear, {});
  renderer_->DrawUi(ui);
  renderer_->EndFrame();
  const Image image = renderer_->ReadPixels();
  EXPECT_EQ(image.Pixel(10, 10), (Rgba8{0, 255, 0, 255}));          // covered, inside the clip
  EXPECT_EQ(image.Pixel(kWidth - 10, 10), (Rgba8{0, 0, 0, 255}));   // no coverage
  EXPECT_EQ(image.Pixel(10, kHeight - 10), (Rgba8{0, 0, 0, 255}));  // clipped away
  // Writes one texel at (1,0) and reads only the first byte of `coverage`, which is 255.
  renderer_->UpdateTexture(glyphs, 1, 0, 1, 1, coverage);           // right texel covered too
  // This frame clears nothing. That does not matter, as the pixel checked is now fully covered by
  // the UI.
  renderer_->BeginFrame({kWidth, kHeight});
  renderer_->DrawUi(ui);
  renderer_->EndFrame();
  EXPECT_EQ(renderer_->ReadPixels().Pixel(kWidth - 10, 10), (Rgba8{0, 255, 0, 255}));
}

TEST_F(GlesRendererTest, ViewportAndSkyClearOnlyTheirRectangle) {
  ViewDesc left = Camera(Vec3(0), Vec3(0, 0, 1));
  // Viewports are fractions of the window, so this is the left half, columns 0 to 79.
  left.viewport = Vec4(0, 0, 0.5f, 1);
  left.clear_color = Vec4(1, 0, 0, 1);
  // Looks up by about 17 degrees, so the view runs from some 13 degrees below the horizon to 47
  // above it and contains most of the gradient.
  ViewDesc sky = Camera(Vec3(0), Vec3(0, 0.3f, 1));
  sky.viewport = Vec4(0.5f, 0.5f, 0.5f, 0.5f);  // top-right quarter (y from the bottom)
  sky.clear_mode = ClearMode::Sky;
  sky.sky_top_color = Vec4(0, 0, 1, 1);
  sky.sky_horizon_color = Vec4(1, 1, 1, 1);
  renderer_->BeginFrame({kWidth, kHeight});
  // Must come first: it covers the whole window, and a later place in the order would wipe the
  // other two views. Its default settings are expected to clear to opaque black.
  ViewDesc black;
  renderer_->RenderView(black, {});
  renderer_->RenderView(left, {});
  renderer_->RenderView(sky, {});
  renderer_->EndFrame();
  const Image image = renderer_->ReadPixels();
  EXPECT_EQ(image.Pixel(10, kHeight - 10), (Rgba8{255, 0, 0, 255}));
  // The bottom right quarter belongs to neither view, so a clear that ignored its viewport would
  // show here.
  EXPECT_EQ(image.Pixel(kWidth - 10, kHeight - 10), (Rgba8{0, 0, 0, 255}));
  // Column 120 is the middle of the sky's quarter; rows 2 and 58 are just inside its top and
  // bottom.
  const Vec4 sky_high = image.PixelColor(kWidth * 3 / 4, 2);
  const Vec4 sky_low = image.PixelColor(kWidth * 3 / 4, kHeight / 2 - 2);
  EXPECT_GT(sky_high.b, 0.9f);
  EXPECT_LT(sky_high.r, sky_low.r);  // bluer towards the zenith
}

}  // namespace
}  // namespace velmora::engine::render
