/*
 * Drives a ModelAltitudeControl through hand-run frames and checks the height it leaves a model
 * at. Connecting a model enables the control and a frame later its y is 0; disconnecting or
 * destroying the model makes the control forget the transform.
 */
#include "model/model_altitude_control.h"

#include <gtest/gtest.h>

#include "engine/core/scene_object.h"
#include "engine/core/world.h"

namespace orvant::velmora {
namespace {

namespace engine = ::velmora::engine;

class ModelAltitudeControlTest : public ::testing::Test {
 protected:
  ModelAltitudeControlTest() : scope_(world_) {
    control_ = world_.CreateObject("Altitude")->AddComponent<ModelAltitudeControl>();
    model_ = world_.CreateObject("Skater");
    // Starts off the ground, so that both a model left alone (0.75) and one pulled down (0) can be
    // told apart.
    model_->Transform().Position(engine::Vec3(1.0f, 0.75f, -2.0f));
  }
  void Frame() { world_.Frame(1.0f / 60.0f); }

  engine::World world_;
  // Built from world_, so it must stay declared after it.
  engine::World::Scope scope_;
  ModelAltitudeControl* control_ = nullptr;
  engine::SceneObject* model_ = nullptr;
};

TEST_F(ModelAltitudeControlTest, StartsDisabledAndLeavesTheModelAlone) {
  EXPECT_FALSE(control_->Enabled());
  Frame();
  EXPECT_FLOAT_EQ(model_->Transform().Position().y, 0.75f);
}

TEST_F(ModelAltitudeControlTest, ConnectedModelIsHeldOnTheGroundUntilDisconnected) {
  control_->ConnectModel(model_, nullptr, nullptr);
  EXPECT_TRUE(control_->Enabled());
  EXPECT_FLOAT_EQ(control_->Skate_left_starting_altitude(), 0.0f);
  EXPECT_FLOAT_EQ(control_->Skate_right_starting_altitude(), 0.0f);
  Frame();
  const engine::Vec3 held = model_->Transform().Position();
  EXPECT_FLOAT_EQ(held.x, 1.0f);
  EXPECT_FLOAT_EQ(held.y, 0.0f);
  EXPECT_FLOAT_EQ(held.z, -2.0f);

  control_->DisconnectModel();
  EXPECT_FALSE(control_->Enabled());
  EXPECT_EQ(control_->Model_transform(), nullptr);
  // A control still holding the model would pull 0.5 back to 0 in the next frame.
  model_->Transform().Position(engine::Vec3(1.0f, 0.5f, -2.0f));
  Frame();
  EXPECT_FLOAT_EQ(model_->Transform().Position().y, 0.5f);
}

TEST_F(ModelAltitudeControlTest, DestroyedModelIsForgotten) {
  control_->ConnectModel(model_, nullptr, nullptr);
  world_.Destroy(model_);
  Frame();
  EXPECT_EQ(control_->Model_transform(), nullptr);
  // One more frame with the model already forgotten, to show that a null transform does no harm.
  Frame();
}

}  // namespace
}  // namespace orvant::velmora
