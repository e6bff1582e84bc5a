/*
 * Checks that a sky camera draws its clear and no objects, stays off until enabled, and then keeps
 * the field of view of the camera it follows. The first test drives a bare world with a component
 * that zooms in the late update; the second uses the full animation camera and a pinch gesture. In
 * both the sky must match after the zoom of the same frame, not one frame later.
 */
#include "camera/skybox_camera_control.h"

#include <gtest/gtest.h>

#include "engine/core/scene_object.h"
#include "engine/core/world.h"
#include "engine/render/camera.h"
#include "engine/render/null_renderer.h"
#include "engine/render/render_system.h"
#include "tests/camera/camera_test_level.h"

namespace orvant::velmora {
namespace {

namespace render = ::velmora::engine::render;

// Zooms its camera a degree every late update, as the animation camera does.
class LateZoom : public engine::Component {
 public:
  // Must be set before the first frame, since the late update dereferences it without a check.
  render::Camera* camera = nullptr;
  void OnLateUpdate() override { camera->Field_of_view(camera->Field_of_view() + 1.0f); }
};

TEST(SkyboxCameraControl, StartsOffDrawsOnlyItsClearAndFollowsTheMainFieldOfView) {
  render::NullRenderer renderer;
  engine::World world;
  engine::World::Scope scope(world);
  world.CreateObject("Systems")->AddComponent<render::RenderSystem>(renderer);
  // The sky camera is made before the camera it follows.
  engine::SceneObject* sky_object = world.CreateObject("Skybox Camera");
  auto* sky_camera = sky_object->AddComponent<render::Camera>();
  sky_camera->Field_of_view(60.0f);
  engine::SceneObject* main_object = world.CreateObject("Main Camera");
  auto* main_camera = main_object->AddComponent<render::Camera>();
  main_camera->Field_of_view(40.0f);
  auto* sky = sky_object->AddComponent<SkyboxCameraControl>();
  sky->main_camera = main_camera;
  sky->clear_flags = render::ClearMode::Solid_color;
  main_object->AddComponent<LateZoom>()->camera = main_camera;

  EXPECT_EQ(SkyboxCameraControl::Instance(world), sky);
  EXPECT_FALSE(sky->Enabled());
  EXPECT_FALSE(sky_camera->Enabled());
  // The main camera goes from 40 to 41 in this frame while the sky stays at 60, so the later match
  // can come only from enabling the sky.
  world.Frame(1.0f / 60.0f);
  EXPECT_FALSE(sky_camera->Enabled()) << "stays off until enabled";
  EXPECT_EQ(sky_camera->Field_of_view(), 60.0f) << "a disabled sky leaves its camera alone";

  sky->SetEnabled(true);
  EXPECT_TRUE(sky_camera->Enabled());
  EXPECT_EQ(sky_camera->Culling_mask(), 0u) << "draws no objects";
  EXPECT_EQ(sky_camera->Clear_mode(), render::ClearMode::Solid_color);
  EXPECT_EQ(sky_camera->Field_of_view(), main_camera->Field_of_view()) << "at once";
  for (int i = 0; i < 3; ++i) {
    world.Frame(1.0f / 60.0f);
    // The main field of view reads 42, 43 and 44 in turn. A sky that copied before LateZoom ran
    // would be one degree behind here.
    EXPECT_EQ(sky_camera->Field_of_view(), main_camera->Field_of_view()) << "frame " << i;
  }
  EXPECT_EQ(main_camera->Field_of_view(), 44.0f) << "four late updates";

  sky->SetEnabled(false);
  EXPECT_FALSE(sky_camera->Enabled());
}

TEST(SkyboxCameraControl, ZoomingTheAnimationCameraReachesTheSkyOnTheSameFrame) {
  test::CameraTestLevel level;
  level.AddStillModel();
  level.StartBound();
  engine::SceneObject* sky_object = level.world.CreateObject("Skybox Camera");
  auto* sky_camera = sky_object->AddComponent<render::Camera>();
  auto* sky = sky_object->AddComponent<SkyboxCameraControl>();
  sky->main_camera = level.camera->Camera();
  sky->SetEnabled(true);
  const float before = level.camera->Field_of_view();
  EXPECT_EQ(sky_camera->Field_of_view(), before);

  level.frame_gestures.delta_zoom = 3.0f;
  level.Frames(1);
  level.frame_gestures = {};
  const float zoomed = level.camera->Field_of_view();
  // Without this the last check would prove nothing: both cameras already agreed on the old value
  // before the pinch.
  EXPECT_NE(zoomed, before) << "the pinch zoomed the animation camera";
  EXPECT_EQ(sky_camera->Field_of_view(), zoomed);
}

}  // namespace
}  // namespace orvant::velmora
