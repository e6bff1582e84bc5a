/*
 * Runs a World frame by frame and inspects what reaches the recording renderer, so components,
 * collection and submission are tested together. Enabled cameras become views in depth order, and
 * active mesh, line, sprite and light components are gathered into what those views draw. Overlay
 * passes follow the cameras. A camera can also be rendered on request outside the world's frame.
 * Renderers enlist and leave as they are enabled, disabled or destroyed, and a render system
 * created late picks up those already there.
 */
#include "engine/render/render_system.h"

#include <gtest/gtest.h>

#include <vector>

#include "engine/core/transform.h"
#include "engine/render/camera.h"
#include "engine/render/light.h"
#include "engine/render/line_renderer.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/null_renderer.h"
#include "engine/render/primitive_meshes.h"
#include "engine/render/skinned_mesh_renderer.h"
#include "engine/render/sprite_renderer.h"

namespace velmora::engine::render {
namespace {

// Holds one world with a render system that draws into a recording renderer, plus a cube and a lit
// material shared by the test objects. Tests add cameras and cubes, run a frame and then read the
// renderer's records.
class RenderSystemTest : public ::testing::Test {
 protected:
  void SetUp() override {
    SceneObject* object = world_.CreateObject("Render System");
    system_ = object->AddComponent<RenderSystem>(renderer_);
    // A 4:3 window size, given by hand since no real window supplies one.
    system_->Framebuffer_size({320, 240});
    cube_ = renderer_.CreateMesh(MakeCube());
    material_ = Material::Create("Lit").material;
  }

  // The clear colour doubles as a label: it is how a test recognises which camera produced a
  // recorded view.
  Camera* AddCamera(const char* name, float depth, Vec4 clear_color) {
    Camera* camera = world_.CreateObject(name)->AddComponent<Camera>();
    camera->Depth(depth);
    camera->Clear_mode(ClearMode::Solid_color);
    camera->Background_color(clear_color);
    return camera;
  }
  MeshRenderer* AddCube(const char* name, int layer, SceneObject* parent = nullptr) {
    SceneObject* object = world_.CreateObject(name, parent);
    object->Layer(layer);
    return object->AddComponent<MeshRenderer>(cube_, material_);
  }

  World world_;
  NullRenderer renderer_;
  RenderSystem* system_ = nullptr;
  MeshId cube_ = MeshId::Null;
  std::shared_ptr<Material> material_;
};

TEST_F(RenderSystemTest, CamerasDrawByDepthAndDisabledOnesAreSkipped) {
  AddCamera("late", 2.0f, Vec4(0.2f));
  AddCamera("first", -1.0f, Vec4(0.1f));
  AddCamera("tie a", 0.0f, Vec4(0.3f));
  AddCamera("tie b", 0.0f, Vec4(0.4f));
  // Its depth is the lowest of all, so it would lead the list if disabled cameras were not
  // skipped.
  AddCamera("off", -5.0f, Vec4(0.9f))->SetEnabled(false);
  world_.Frame(1.0f / 60.0f);

  // Several cameras share one renderer frame; they add views, not frames.
  ASSERT_EQ(renderer_.Frames(), 1u);
  const auto& views = renderer_.Views();
  ASSERT_EQ(views.size(), 4u);
  EXPECT_EQ(views[0].view.clear_color, Vec4(0.1f));
  EXPECT_EQ(views[1].view.clear_color, Vec4(0.3f));  // equal depths keep creation order
  EXPECT_EQ(views[2].view.clear_color, Vec4(0.4f));
  EXPECT_EQ(views[3].view.clear_color, Vec4(0.2f));
}

TEST_F(RenderSystemTest, CullingMaskAndActivityDecideWhatIsDrawn) {
  Camera* camera = AddCamera("main", 0.0f, Vec4(0));
  AddCube("default layer", 0);
  MeshRenderer* trail = AddCube("trail layer", 8);
  MeshRenderer* disabled = AddCube("disabled", 0);
  disabled->SetEnabled(false);
  SceneObject* hidden_parent = world_.CreateObject("hidden parent");
  AddCube("child of hidden", 0, hidden_parent);
  hidden_parent->SetActive(false);

  struct Case {
    uint32_t mask;
    size_t drawn;
  };
  // Two cubes are eligible, one on layer 0 and one on layer 8. The disabled cube and the child of
  // the inactive parent are also on layer 0, yet the mask 1u draws one mesh, so the mask cannot
  // bring them back.
  for (const Case& c : {Case{0xffffffffu, 2}, Case{1u << 8, 1}, Case{1u, 1}, Case{0u, 0}}) {
    camera->Culling_mask(c.mask);
    world_.Frame(1.0f / 60.0f);
    ASSERT_NE(renderer_.Last_view(), nullptr);
    EXPECT_EQ(renderer_.Last_view()->meshes.size(), c.drawn) << c.mask;
  }
  camera->Culling_mask(1u << 8);
  world_.Frame(1.0f / 60.0f);
  ASSERT_EQ(renderer_.Last_view()->meshes.size(), 1u);
  EXPECT_EQ(renderer_.Last_view()->meshes[0].layer, 8);
  trail->Object().Transform().Position(Vec3(1, 2, 3));
  world_.Frame(1.0f / 60.0f);
  // Column 3 of the world matrix is the translation, and it shows the position set after the
  // previous frame.
  EXPECT_EQ(Vec3(renderer_.Last_view()->meshes[0].world[3]), Vec3(1, 2, 3));
}

TEST_F(RenderSystemTest, DisabledCameraRendersOnceIntoItsTargetWhenAsked) {
  // A 64 by 32 target has an aspect of 2, unlike the window's 4:3, so the ratio of the
  // projection's two scale terms below reveals which size was used.
  const RenderTargetId target = renderer_.CreateRenderTarget(64, 32);
  Camera* recorder = AddCamera("recorder", 0.0f, Vec4(0, 1, 0, 1));
  recorder->Target_texture(target);
  recorder->SetEnabled(false);
  world_.Frame(1.0f / 60.0f);
  // With its one camera disabled, the world's frame records no view.
  EXPECT_TRUE(renderer_.Views().empty());

  // Rendering on request works for a disabled camera and needs no call to Frame. It opens and
  // closes a renderer frame itself, which the In_frame check below confirms.
  ASSERT_TRUE(recorder->Render());
  ASSERT_EQ(renderer_.Views().size(), 1u);
  EXPECT_EQ(renderer_.Views()[0].view.target, target);
  // Aspect comes from the target, not the window.
  EXPECT_NEAR(
      renderer_.Views()[0].view.projection[1][1] / renderer_.Views()[0].view.projection[0][0], 2.0f,
      1e-4f);
  EXPECT_FALSE(renderer_.In_frame());
  EXPECT_EQ(renderer_.ReadPixels(target).Pixel(0, 0), (Rgba8{0, 255, 0, 255}));
}

TEST_F(RenderSystemTest, OverlayPassesRunAfterCamerasInOrder) {
  AddCamera("main", 0.0f, Vec4(0));
  std::vector<std::string> calls;
  // Registered first but with the highest order, so running last proves that the order value
  // decides and not the time of registration.
  system_->AddOverlayPass(10, [&](Renderer&) { calls.push_back("late canvas"); });
  const OverlayPassId removed =
      system_->AddOverlayPass(0, [&](Renderer&) { calls.push_back("removed"); });
  // The text is built when the pass runs, so the view count in it shows that the camera had been
  // drawn by then.
  system_->AddOverlayPass(0, [&](Renderer&) {
    calls.push_back("canvas after " + std::to_string(renderer_.Views().size()) + " views");
  });
  system_->RemoveOverlayPass(removed);
  world_.Frame(1.0f / 60.0f);
  EXPECT_EQ(calls, (std::vector<std::string>{"canvas after 1 views", "late canvas"}));
}

TEST_F(RenderSystemTest, LightsAndLinesAndSpritesAreCollected) {
  AddCamera("main", 0.0f, Vec4(0));
  // Created before the spot and left without shadows, so finding the spot at index 0 proves that
  // shadow casters are moved to the front.
  Light* fill = world_.CreateObject("fill")->AddComponent<Light>();
  Light* spot = world_.CreateObject("spot")->AddComponent<Light>();
  spot->Shadows(true);
  spot->Transform().Position(Vec3(0, 5, 0));
  spot->Transform().Rotation(LookRotation(Vec3(0, -1, 0)));
  world_.CreateObject("off")->AddComponent<Light>()->SetEnabled(false);
  (void)fill;

  SceneObject* holder = world_.CreateObject("holder");
  holder->Transform().Position(Vec3(10, 0, 0));
  LineRenderer* line = holder->AddComponent<LineRenderer>();
  line->Positions({{0, 0, 0}, {1, 0, 0}});
  // The points stay in the object's space, so the holder's position has to arrive through the
  // item's local_to_world matrix.
  line->Use_world_space(false);
  // A flat line takes its plane from the object; the holder is not rotated, so the normal is plain
  // forward.
  line->Alignment(LineAlignment::Flat);
  line->Widths({1.0f, 2.0f});
  // The multiplier scales the listed widths: 2.0 times 0.5 gives the 1.0 expected at index 1
  // below.
  line->Width_multiplier(0.5f);
  // A single point makes no segment, so this line must not be collected.
  world_.CreateObject("one point")->AddComponent<LineRenderer>()->Positions({{0, 0, 0}});
  world_.CreateObject("sprite")->AddComponent<SpriteRenderer>();

  world_.Frame(1.0f / 60.0f);
  const RenderSystem& system = *system_;
  const ViewDesc& view = renderer_.Last_view()->view;
  ASSERT_EQ(view.lights.size(), 2u);
  EXPECT_TRUE(view.lights[0].shadows);  // the shadow caster leads
  // The light's direction is its transform's forward axis, which was turned to point straight
  // down.
  EXPECT_NEAR(view.lights[0].direction.y, -1.0f, 1e-5f);
  EXPECT_EQ(view.lights[0].position, Vec3(0, 5, 0));

  ASSERT_EQ(system.Last_draw_list().lines.size(), 1u);
  const LineItem& item = system.Last_draw_list().lines[0];
  EXPECT_EQ(Vec3(item.local_to_world[3]), Vec3(10, 0, 0));
  EXPECT_EQ(item.plane_normal, axis::kForward);
  ASSERT_EQ(item.widths.size(), 2u);
  EXPECT_FLOAT_EQ(item.widths[1], 1.0f);
  // No material was assigned to the line, yet the item carries one, so a default is filled in.
  EXPECT_NE(item.material, nullptr);
  EXPECT_EQ(renderer_.Last_view()->lines, 1u);
  EXPECT_EQ(renderer_.Last_view()->sprites, 1u);
}

TEST_F(RenderSystemTest, SkinnedPaletteFollowsBonesInTheRenderersSpace) {
  AddCamera("main", 0.0f, Vec4(0));
  SceneObject* root = world_.CreateObject("model");
  root->Transform().Local_scale(Vec3(-1, 1, 1));  // a mirrored model
  SceneObject* hip = world_.CreateObject("hip", root);
  SceneObject* knee = world_.CreateObject("knee", hip);
  knee->Transform().Local_position(Vec3(0, -1, 0));
  SceneObject* skin = world_.CreateObject("skin", root);
  auto* renderer = skin->AddComponent<SkinnedMeshRenderer>(cube_, material_);
  // The bone order fixes the palette index, and the inverse bind matrices below follow the same
  // order: 0 is the hip, 1 the knee.
  renderer->Bones({hip, knee});
  // Bind pose: the knee one unit below the hip.
  renderer->Inverse_bind_matrices({Mat4(1.0f), glm::translate(Mat4(1.0f), Vec3(0, 1, 0))});

  world_.Frame(1.0f / 60.0f);
  ASSERT_EQ(renderer->Palette().size(), 2u);
  // In the bind pose each bone's matrix and its inverse bind matrix cancel out: the knee sits at y
  // = -1 and its inverse moves by +1. The root's mirroring is absent because the palette is
  // relative to the renderer, which hangs under the same root.
  for (const Mat4& m : renderer->Palette()) {
    for (int c = 0; c < 4; ++c) EXPECT_NEAR(glm::length(m[c] - Mat4(1.0f)[c]), 0.0f, 1e-5f);
  }
  const DrawItem& drawn = renderer_.Last_view()->meshes.back();
  // A negative determinant means that the matrix flips handedness.
  EXPECT_LT(glm::determinant(Mat3(drawn.world)), 0.0f);  // the mirror stays in the draw

  knee->Transform().Local_rotation(AngleAxis(90, axis::kRight));
  world_.Frame(1.0f / 60.0f);
  // A vertex at the knee's bind position stays put; one below it swings forward.
  const Mat4& knee_palette = renderer->Palette()[1];
  EXPECT_NEAR(glm::length(Vec3(knee_palette * Vec4(0, -1, 0, 1)) - Vec3(0, -1, 0)), 0.0f, 1e-5f);
  // The inverse bind takes (0, -2, 0) to (0, -1, 0), the quarter turn about the X axis swings that
  // onto the Z axis, and the knee's offset moves it back down to y = -1. The sign of z is left
  // open by the check.
  const Vec3 shin = Vec3(knee_palette * Vec4(0, -2, 0, 1));
  EXPECT_NEAR(shin.y, -1.0f, 1e-5f);
  EXPECT_NEAR(std::abs(shin.z), 1.0f, 1e-5f);

  world_.Destroy(knee);
  // The destruction requested above is carried out during a frame, so the second frame builds its
  // palette with the bone already gone.
  world_.Frame(1.0f / 60.0f);
  world_.Frame(1.0f / 60.0f);
  // A lost bone keeps its slot and becomes identity, so the indices of the other bones do not
  // shift.
  EXPECT_EQ(renderer->Palette()[1], Mat4(1.0f));
}

TEST(CameraProjection, RaysAndViewportPointsAgree) {
  World world;
  Camera* camera = world.CreateObject("camera")->AddComponent<Camera>();
  camera->Transform().Position(Vec3(0, 1, -10));
  const IVec2 screen{200, 100};
  const Ray centre = camera->ScreenPointToRay(Vec2(100, 50), screen);
  EXPECT_NEAR(glm::length(centre.direction - axis::kForward), 0.0f, 1e-4f);
  // Viewport coordinates put the centre at 0.5, and z is the distance in front of the camera. The
  // point shares the camera's height, so y stays 0.5, and z runs from -10 to 0, which is 10.
  const Vec3 right = camera->WorldToViewportPoint(Vec3(2, 1, 0), screen);
  EXPECT_GT(right.x, 0.5f);
  EXPECT_NEAR(right.y, 0.5f, 1e-5f);
  EXPECT_NEAR(right.z, 10.0f, 1e-4f);
  // A tap at the top of the screen points upwards.
  EXPECT_GT(camera->ScreenPointToRay(Vec2(100, 0), screen).direction.y, 0.1f);
  EXPECT_LT(camera->WorldToViewportPoint(Vec3(0, 1, -20), screen).z, 0.0f);  // behind
  // An orthographic camera keeps one direction for the whole screen and moves the ray's origin
  // instead.
  camera->Orthographic(true);
  const Ray parallel = camera->ScreenPointToRay(Vec2(0, 0), screen);
  EXPECT_NEAR(glm::length(parallel.direction - axis::kForward), 0.0f, 1e-4f);
  EXPECT_NEAR(parallel.origin.x, -10.0f, 1e-3f);  // half height 5, aspect 2
}

TEST_F(RenderSystemTest, RenderersEnlistInCreationOrderAndLeaveWhenOffOrDestroyed) {
  AddCamera("camera", 0.0f, Vec4(0.0f));
  MeshRenderer* cubes[3];
  for (int i = 0; i < 3; ++i) {
    cubes[i] = AddCube("cube", 0);
    // The x position serves as the cube's label, read back from the recorded world matrix by the
    // lambda below.
    cubes[i]->Transform().Position(Vec3(static_cast<float>(i), 0.0f, 0.0f));
  }
  auto drawn_x = [this] {
    std::vector<float> xs;
    for (const DrawItem& item : renderer_.Last_view()->meshes) xs.push_back(item.world[3][0]);
    return xs;
  };
  // Two different ways out: this one turns off the component, the next deactivates its object.
  cubes[0]->SetEnabled(false);
  cubes[1]->Object().SetActive(false);
  world_.Frame(1.0f / 60.0f);
  EXPECT_EQ(drawn_x(), (std::vector<float>{2.0f}));

  // Back on, they draw in creation order, not in the order they came back.
  cubes[1]->Object().SetActive(true);
  // Cube 1 came back before cube 0, the reverse of creation order, so the expected list would
  // differ if renderers were appended on return.
  cubes[0]->SetEnabled(true);
  world_.Frame(1.0f / 60.0f);
  EXPECT_EQ(drawn_x(), (std::vector<float>{0.0f, 1.0f, 2.0f}));

  // Asked to go, a renderer is not drawn in the frame it goes in, and leaves.
  const std::size_t enlisted = system_->Enlisted_count();
  world_.Destroy(&cubes[1]->Object());
  world_.Frame(1.0f / 60.0f);
  EXPECT_EQ(drawn_x(), (std::vector<float>{0.0f, 2.0f}));
  // The count was taken before the request, so exactly one entry has left, the destroyed cube's.
  EXPECT_EQ(system_->Enlisted_count(), enlisted - 1);
}

TEST(RenderSystemLate, FindsWhatWasEnabledBeforeItOnce) {
  NullRenderer renderer;
  World world;
  const MeshId cube = renderer.CreateMesh(MakeCube());
  world.CreateObject("cube")->AddComponent<MeshRenderer>(cube, Material::Create("Lit").material);
  world.CreateObject("camera")->AddComponent<Camera>();
  world.CreateObject("off")->AddComponent<MeshRenderer>(cube, nullptr)->SetEnabled(false);
  auto* system = world.CreateObject("Render System")->AddComponent<RenderSystem>(renderer);
  system->Framebuffer_size({64, 64});
  // The enabled cube and the camera are enlisted; the disabled renderer is not.
  EXPECT_EQ(system->Enlisted_count(), 2u);
  world.Frame(1.0f / 60.0f);
  ASSERT_NE(renderer.Last_view(), nullptr);
  // One mesh shows that the cube was picked up once and not enlisted twice.
  EXPECT_EQ(renderer.Last_view()->meshes.size(), 1u);

  // A second render system is not the World's and draws nothing.
  auto* second = world.CreateObject("Second")->AddComponent<RenderSystem>(renderer);
  EXPECT_EQ(second->Enlisted_count(), 0u);
  // Removing the second system must not disturb the first, which still has a frame to run.
  world.Destroy(&second->Object());
  world.Frame(1.0f / 60.0f);
}

}  // namespace
}  // namespace velmora::engine::render
