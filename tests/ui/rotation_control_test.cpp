/*
 * Checks how RotationControl turns an object by a speed in degrees per second about an axis in the
 * object's own space. Each test builds a Picture, runs frames of fixed length and compares the
 * resulting local rotation with one worked out by hand. Enabling and disabling both reset the
 * rotation, so the expected angles count from upright.
 */
#include "ui/rotation_control.h"

#include <gtest/gtest.h>

#include "engine/core/scene_object.h"
#include "engine/core/transform.h"
#include "engine/core/world.h"

namespace orvant::velmora {
namespace {

namespace engine = ::velmora::engine;

// With the speed of 90 set below, one frame turns the object by 9 degrees.
constexpr float kFrame = 0.1f;

// Same orientation (q and −q are one rotation).
void ExpectSameRotation(engine::Quat actual, engine::Quat expected, const char* what) {
  // The dot product of two unit quaternions is 1 or -1 for the same rotation, so the sign is
  // dropped.
  EXPECT_NEAR(std::abs(glm::dot(actual, expected)), 1.0f, 1e-5f) << what;
}

struct Picture {
  // Declared first, because the initializer of object already calls it.
  engine::World world;
  engine::SceneObject* object = world.CreateObject("Circle");
  RotationControl* control = nullptr;

  Picture() {
    // A tilt set before the component is added lets the first check see that enabling clears it.
    object->Transform().Local_euler_angles({0.0f, 0.0f, 33.0f});
    control = object->AddComponent<RotationControl>();
    control->rotation_speed = 90.0f;
  }
  void Frames(int n) {
    for (int i = 0; i < n; ++i) world.Frame(kFrame);
  }
  engine::Quat Rotation() const { return object->Transform().Local_rotation(); }
};

TEST(RotationControl, TurnsInOwnSpaceAndANewAxisKeepsTheAngle) {
  Picture picture;
  ExpectSameRotation(picture.Rotation(), engine::IdentityQuat(), "enabling starts upright");
  picture.Frames(2);
  const engine::Quat after_z = engine::AngleAxis(18.0f, engine::axis::kForward);
  ExpectSameRotation(picture.Rotation(), after_z, "90°/s for 0.2 s about z");

  // The other spin direction: the turn goes on from where it is, about the new axis.
  picture.control->SetAxis({0.0f, 0.0f, -1.0f});
  // 18 degrees less 9 about the reversed axis leaves 9.
  picture.Frames(1);
  ExpectSameRotation(picture.Rotation(), engine::AngleAxis(9.0f, engine::axis::kForward),
                     "reversed without a reset");

  // Own space: an axis is taken in the object's turned frame, not the parent's.
  picture.control->SetLocalEulerAngles(0.0f, 0.0f, 90.0f);
  picture.control->SetAxis(engine::axis::kRight);
  picture.Frames(1);
  ExpectSameRotation(picture.Rotation(),
                     engine::AngleAxis(90.0f, engine::axis::kForward) *
                         engine::AngleAxis(9.0f, engine::axis::kRight),
                     "about its own x");
}

TEST(RotationControl, EnablingAndDisablingResetTheAngles) {
  Picture picture;
  picture.Frames(3);
  picture.control->SetEnabled(false);
  ExpectSameRotation(picture.Rotation(), engine::IdentityQuat(), "disabled");
  picture.Frames(2);
  ExpectSameRotation(picture.Rotation(), engine::IdentityQuat(), "still while disabled");
  // Angles set while disabled do not survive the next enabling.
  picture.control->SetLocalEulerAngles(10.0f, 20.0f, 30.0f);
  picture.control->SetEnabled(true);
  ExpectSameRotation(picture.Rotation(), engine::IdentityQuat(), "enabled again");
  // Hiding the object counts as disabling the component.
  picture.Frames(1);
  picture.object->SetActive(false);
  ExpectSameRotation(picture.Rotation(), engine::IdentityQuat(), "object hidden");
}

TEST(RotationControl, TurnsTheObjectItIsGivenAndFollowsTheTimeScale) {
  Picture picture;
  engine::SceneObject* circle = picture.world.CreateObject("Inner circle", picture.object);
  picture.control->object_transform = &circle->Transform();
  // Two frames of 0.1 s at half time and 90 degrees per second give 9 degrees.
  picture.world.Time().Time_scale(0.5f);
  picture.Frames(2);
  ExpectSameRotation(circle->Transform().Local_rotation(),
                     engine::AngleAxis(9.0f, engine::axis::kForward), "the given object");
  ExpectSameRotation(picture.Rotation(), engine::IdentityQuat(), "not its own object");
}

}  // namespace
}  // namespace orvant::velmora
