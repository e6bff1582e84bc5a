/*
 * Builds small worlds with a null renderer and checks when two auxiliary camera controls switch
 * their cameras on and off. The recording test goes through begin, one frame and end in that order
 * and watches the same component through the link that the animation camera uses. The checking
 * test turns its component off and then works it through the settings link alone. A shared fixture
 * supplies the renderer, the world, its scope and a render system.
 */
#include "camera/recording_camera_control.h"

#include <gtest/gtest.h>

#include "camera/checking_camera_control.h"
#include "engine/core/world.h"
#include "engine/render/camera.h"
#include "engine/render/null_renderer.h"
#include "engine/render/render_system.h"

namespace orvant::velmora {
namespace {

namespace render = ::velmora::engine::render;

class AuxiliaryCameras : public ::testing::Test {
 protected:
  AuxiliaryCameras() : scope_(world_) {
    world_.CreateObject("Systems")->AddComponent<render::RenderSystem>(renderer_);
  }
  // Members are destroyed in reverse order, so the renderer outlives the world whose render system
  // was built with it, and the scope ends before its world.
  render::NullRenderer renderer_;
  engine::World world_;
  engine::World::Scope scope_;
};

TEST_F(AuxiliaryCameras, RecordingCameraDrawsOnlyWhenAskedAndTellsTheAnimationCamera) {
  engine::SceneObject* rig = world_.CreateObject("Recording Camera");
  auto* camera = rig->AddComponent<render::Camera>();
  auto* recording = rig->AddComponent<RecordingCameraControl>();
  recording->main_camera = camera;
  recording->record_model_field_of_view = 24.0f;
  recording->record_model_culling_mask = 1u << 8;
  world_.Frame(1.0f / 60.0f);
  EXPECT_EQ(RecordingCameraControl::Instance(world_), recording);
  EXPECT_FALSE(recording->Enabled());
  EXPECT_FALSE(RecordingCameraControl::RecordingInProgress(world_));
  // What the animation camera looks up.
  const CameraRecordingLink* link = FindLink<CameraRecordingLink>(world_);
  // Fatal on a mismatch, because link is dereferenced next. The comparison also shows that the
  // lookup gives the component itself and not a separate object, so later changes are seen through
  // link without a new lookup.
  ASSERT_EQ(link, recording);
  EXPECT_FALSE(link->Recording_camera_is_enabled());

  recording->BeginModelRecording({1.0f, 2.0f, 3.0f}, engine::IdentityQuat());
  EXPECT_TRUE(RecordingCameraControl::RecordingInProgress(world_));
  EXPECT_TRUE(link->Recording_camera_is_enabled());
  EXPECT_FALSE(camera->Enabled()) << "never draws by itself";
  EXPECT_EQ(camera->Field_of_view(), 24.0f);
  EXPECT_EQ(camera->Culling_mask(), 1u << 8);
  EXPECT_EQ(rig->Transform().Position(), engine::Vec3(1.0f, 2.0f, 3.0f));
  // A field of view changed behind its back is set back the next frame.
  camera->Field_of_view(60.0f);
  world_.Frame(1.0f / 60.0f);
  EXPECT_EQ(camera->Field_of_view(), 24.0f);
  recording->EndRecording();
  EXPECT_FALSE(RecordingCameraControl::RecordingInProgress(world_));
  EXPECT_FALSE(camera->Enabled());
}

TEST_F(AuxiliaryCameras, CheckingCameraFollowsItsComponentAndTheSettingsSwitch) {
  engine::SceneObject* object = world_.CreateObject("Checking Camera");
  auto* camera = object->AddComponent<render::Camera>();
  auto* effects = object->AddComponent<render::Camera>();  // stands in for its effects
  auto* checking = object->AddComponent<CheckingCameraControl>();
  checking->checking_camera = camera;
  checking->post_processing = effects;
  // No frame runs in this test, so both cameras must follow the component at the call itself.
  checking->SetEnabled(false);
  EXPECT_FALSE(camera->Enabled());
  EXPECT_FALSE(effects->Enabled());
  SettingsCheckingCameraLink* link = checking;
  link->EnableCheckingCamera(true);
  EXPECT_TRUE(camera->Enabled());
  EXPECT_TRUE(effects->Enabled());
  link->EnableCheckingCamera(false);
  EXPECT_FALSE(camera->Enabled());
}

}  // namespace
}  // namespace orvant::velmora
