/*
 * Exercises the trail emitter from recording to replay. GenerateTrail adds sections to a list
 * while the joint moves, ConvertListToArray turns that list into the array used for playback, and
 * one trail renderer draws a strip per section, shown or hidden by time. The fixtures need the
 * model before an emitter and an emitter before its probes, because later helpers use what earlier
 * ones stored. Further tests check which foot probe gives the trail point, and how colour,
 * material and width follow the settings.
 */
#include "model/human_trail_emitter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "core/settings_control.h"
#include "engine/animation/animator.h"
#include "engine/core/scene_object.h"
#include "engine/core/world.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics_world.h"
#include "engine/render/material.h"
#include "model/human_trail_collision.h"
#include "model/model.h"
#include "model/model_content_links.h"
#include "model/model_figure_skater.h"
#include "model/model_links.h"

namespace orvant::velmora {
namespace {

namespace engine = ::velmora::engine;
namespace physics = ::velmora::engine::physics;
namespace render = ::velmora::engine::render;

using engine::Vec3;
using engine::Vec4;

constexpr float kFrame = 0.125f;
constexpr float kTolerance = 1e-5f;
// Height of the surface the ankle ribbons are drawn on.
constexpr float kDrawingHeight = 0.002f;
// A probe's radius; its centre this high above the ice touches it.
constexpr float kProbeRadius = 0.01f;

void ExpectVec3Near(Vec3 actual, Vec3 expected, float tolerance = kTolerance) {
  EXPECT_NEAR(actual.x, expected.x, tolerance);
  EXPECT_NEAR(actual.y, expected.y, tolerance);
  EXPECT_NEAR(actual.z, expected.z, tolerance);
}

// Gives the emitter its ice and drawing surface. No test hands it over: being a component in the
// world is enough. Both references are weak, so a destroyed object turns into null.
class FakeEnvironment : public engine::Component, public TrailEnvironmentLink {
 public:
  physics::Collider* Ice_surface_collider() const override { return ice.Get(); }
  engine::Transform* Drawing_surface_transform() const override {
    engine::SceneObject* object = surface.Get();
    return object ? &object->Transform() : nullptr;
  }
  engine::WeakRef<physics::Collider> ice;
  engine::WeakRef<engine::SceneObject> surface;
};

// The element properties' trail colours as a model sees them.
class FakePalette : public engine::Component, public ModelColorsLink {
 public:
  // Only the left wrist differs from white, so a wrist trail in orange can only have got its
  // colour here.
  Vec4 GetTrailColor(BodyPart body_part) const override {
    return body_part == BodyPart::LWrist ? Vec4(1.0f, 0.5f, 0.0f, 1.0f) : Vec4(1.0f);
  }
  const AnatomyColorKit* GetAnatomyColorKit(BodySide) const override { return nullptr; }
  const AnatomyColorKit* GetAnatomyColorKit(BodyPart) const override { return nullptr; }
  Vec4 GetAnatomyColor(int32_t) const override { return Vec4(1.0f); }
};

class AvatarMarker : public engine::Component, public ModelAvatarLink {};

struct RigOptions {
  bool avatar = false;
  // Make a study-content figure skater instead of a plain model.
  bool study = false;
};

// Skater(Clone) / Base / Hips, with the model on the root; the emitters sit on
// joints under the hips, the ice's top at height 0.
class HumanTrailEmitterTest : public ::testing::Test {
 protected:
  // Assembles the skater while it is inactive, so the model wakes with its base, hips and animator
  // set and, if asked for, the avatar marker already beside it. The result is also kept in model,
  // which MakeEmitter reads, so this has to be called first.
  Model* MakeModel(RigOptions options = {}) {
    skater = world.CreateObject("Skater(Clone)");
    skater->SetActive(false);
    base = world.CreateObject("Base", skater);
    hips = world.CreateObject("Hips", base);
    // A player without states: the model is still, and needs no clip.
    auto* player = skater->AddComponent<engine::animation::Animator>();
    if (options.avatar) skater->AddComponent<AvatarMarker>();
    Model* made = nullptr;
    if (options.study) {
      auto* figure = skater->AddComponent<ModelFigureSkater>();
      figure->option = FigureSkatingOption::Study;
      made = figure;
    } else {
      made = skater->AddComponent<Model>();
    }
    made->model_base_transform = base;
    made->model_rotation_transform = hips;
    made->animator = player;
    skater->SetActive(true);
    made->StartLoading(ModelAnimationState::Playing);
    model = made;
    return made;
  }

  // Puts a joint at a world position under the hips and gives it an emitter with its holder. Needs
  // MakeModel to have run, since hips and model are null until then.
  HumanTrailEmitter* MakeEmitter(BodyPart part, TrailVisualizationMode mode, Vec3 position) {
    engine::SceneObject* joint =
        world.CreateObject(std::string("Joint ") + std::to_string(int(part)), hips);
    joint->Transform().Position(position);
    auto* emitter = joint->AddComponent<HumanTrailEmitter>(part);
    emitter->visualization_mode = mode;
    emitter->Parent_model(model);
    // The holder hangs under the model's base, not under the joint, so the drawn trail stays
    // behind when the joint moves on.
    emitter->CreateTrailHolder(*model->Model_base_transform(), *model, part);
    return emitter;
  }

  void MakeIce() {
    engine::SceneObject* ice = world.CreateObject("Ice");
    auto* box = ice->AddComponent<physics::BoxCollider>();
    box->Size(Vec3(40.0f, 0.2f, 40.0f));
    ice->Transform().Position(Vec3(0.0f, -0.1f, 0.0f));
    engine::SceneObject* surface = world.CreateObject("Drawing Surface");
    surface->Transform().Position(Vec3(0.0f, kDrawingHeight, 0.0f));
    environment = world.CreateObject("Environment")->AddComponent<FakeEnvironment>();
    environment->ice = box;
    environment->surface = surface;
  }

  // Front, middle and back probes along the joint's z, at its height.
  void AddProbes(HumanTrailEmitter& emitter) {
    // The three arrays run in parallel: probe i has its name, its z offset and the emitter's named
    // slot. A probe goes into both trail_colliders and the named slot, as tests reach them through
    // either.
    const char* names[] = {"Front", "Middle", "Back"};
    const float z[] = {0.1f, 0.0f, -0.1f};
    engine::WeakRef<HumanTrailCollision>* named[] = {
        &emitter.front_collider, &emitter.middle_collider, &emitter.back_collider};
    for (int i = 0; i < 3; ++i) {
      engine::SceneObject* probe = world.CreateObject(names[i], &emitter.Object());
      probe->Transform().Local_position(Vec3(0.0f, 0.0f, z[i]));
      auto* sphere = probe->AddComponent<physics::SphereCollider>();
      sphere->Radius(kProbeRadius);
      sphere->Is_trigger(true);
      auto* collision = probe->AddComponent<HumanTrailCollision>();
      emitter.trail_colliders.push_back(collision);
      *named[i] = collision;
    }
    // Runs after all three probes are in the list. No helper here gives a probe its surface
    // collider; that is left to the emitter.
    emitter.InitializeColliders();
  }

  static TrailSection Section(float time, Vec3 start, Vec3 end) {
    TrailSection section;
    section.Real_animation_time = time;
    section.Line_local_start_position = start;
    section.Line_local_end_position = end;
    section.Start_width = 0.02f;
    section.End_width = 0.03f;
    return section;
  }

  // Whether each section's strip is drawn (false for a section without one).
  static std::vector<bool> Shown(const HumanTrailEmitter& emitter,
                                 const std::vector<TrailSection>& sections) {
    std::vector<bool> shown;
    for (const TrailSection& section : sections) {
      const render::TrailStrip* strip = emitter.StripOf(section);
      shown.push_back(strip != nullptr && strip->visible);
    }
    return shown;
  }

  // Moves the joint, lets the physics see it, and records one step.
  void Step(HumanTrailEmitter& emitter, float time, Vec3 position) {
    // The order matters: the frame updates the probes' contacts for the new position, and
    // GenerateTrail then reads them. Recording before the frame would use the contacts of the
    // previous place.
    emitter.Transform().Position(position);
    world.Frame(kFrame);
    emitter.GenerateTrail(time);
  }

  engine::World world;
  engine::World::Scope scope{world};
  engine::SceneObject* skater = nullptr;
  engine::SceneObject* base = nullptr;
  engine::SceneObject* hips = nullptr;
  Model* model = nullptr;
  FakeEnvironment* environment = nullptr;
};

TEST_F(HumanTrailEmitterTest, HolderIsNamedAfterTheModelAndLiesFlatForAnkles) {
  MakeModel();
  // The base is away from the origin, so a holder at the world origin shows that it does not
  // simply inherit its parent's place.
  base->Transform().Position(Vec3(3.0f, 0.0f, 2.0f));
  HumanTrailEmitter* ankle =
      MakeEmitter(BodyPart::LAnkle, TrailVisualizationMode::Surface, Vec3(0.0f));
  HumanTrailEmitter* wrist =
      MakeEmitter(BodyPart::RWrist, TrailVisualizationMode::Always, Vec3(0.0f));

  engine::Transform* holder = ankle->Trail_holder_transform();
  ASSERT_NE(holder, nullptr);
  // The "(Clone)" suffix of the model object's name is dropped: "Skater(Clone)" becomes "Skater".
  EXPECT_EQ(holder->Object().Name(), "Trail Holder for Skater LAnkle");
  EXPECT_EQ(holder->Parent(), &base->Transform());
  ExpectVec3Near(holder->Position(), Vec3(0.0f));
  // A quaternion and its negative are the same rotation, so equality means a dot product of 1 or
  // -1.
  EXPECT_NEAR(std::abs(glm::dot(holder->Rotation(), engine::Euler(90.0f, 0.0f, 0.0f))), 1.0f,
              kTolerance);
  // The ankle ribbons lie in the holder's plane: its normal is vertical.
  EXPECT_NEAR(std::abs(holder->Forward().y), 1.0f, kTolerance);

  EXPECT_EQ(wrist->Trail_holder_transform()->Object().Name(), "Trail Holder for Skater RWrist");
  ExpectVec3Near(wrist->Trail_holder_transform()->Euler_angles(), Vec3(0.0f));
}

TEST_F(HumanTrailEmitterTest, RecordedTrailShowsSectionsLaidDownStrictlyBeforeTheTime) {
  MakeModel();
  HumanTrailEmitter* emitter =
      MakeEmitter(BodyPart::LWrist, TrailVisualizationMode::Always, Vec3(0.0f));
  // The array is filled by hand instead of through recording, so the two actions are wired by hand
  // as well. After ConvertListToArray(true) the show action needs no such setup.
  emitter->trail_sections = {Section(0.0f, Vec3(0.0f), Vec3(0.1f)),
                             Section(0.5f, Vec3(0.1f), Vec3(0.2f)),
                             Section(1.0f, Vec3(0.2f), Vec3(0.3f))};
  emitter->Action_show_trail = [emitter](float t) { emitter->ShowTrailWithArray(t); };
  emitter->Action_hide_trail = [emitter] { emitter->HideTrailWithArray(); };
  // False leaves the new strips hidden; true, used further down, leaves them visible.
  emitter->InitializeTrail(false);
  EXPECT_EQ(Shown(*emitter, emitter->Trail_sections()), (std::vector<bool>{false, false, false}));

  struct Case {
    float time;
    std::vector<bool> shown;
  };
  // At 0.5 the section laid down at 0 passes (0 < 0.5) and the one laid down at 0.5 does not; at
  // 0.5001 it does. A negative time or NaN sets no limit and shows the whole trail.
  const Case cases[] = {
      {0.0f, {false, false, false}},  // laid down at 0: not yet shown at 0
      {0.25f, {true, false, false}},
      {0.5f, {true, false, false}},
      {0.5001f, {true, true, false}},
      {1.0f, {true, true, false}},
      {3600.0f, {true, true, true}},
      {-1.0f, {true, true, true}},
      {std::numeric_limits<float>::quiet_NaN(), {true, true, true}},
  };
  // Showing and hiding only switch the ribbons' objects on and off.
  const std::size_t objects = world.Object_count();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.time);
    // Hides all strips first, so a result cannot be left over from the case before.
    emitter->HideTrailWithArray();
    emitter->Action_show_trail(c.time);
    EXPECT_EQ(Shown(*emitter, emitter->Trail_sections()), c.shown);
  }
  emitter->Action_hide_trail();
  EXPECT_EQ(Shown(*emitter, emitter->Trail_sections()), (std::vector<bool>{false, false, false}));
  emitter->UpdateTrailLocation();
  EXPECT_EQ(world.Object_count(), objects);
}

TEST_F(HumanTrailEmitterTest, InitializedRibbonsShareOneMaterialOnTheTrailLayer) {
  // The palette must be in the world before the emitters are made, because a trail has its palette
  // colour from creation on.
  world.CreateObject("Palette")->AddComponent<FakePalette>();
  MakeModel();
  HumanTrailEmitter* wrist =
      MakeEmitter(BodyPart::LWrist, TrailVisualizationMode::Always, Vec3(0.0f));
  HumanTrailEmitter* ankle =
      MakeEmitter(BodyPart::RAnkle, TrailVisualizationMode::Surface, Vec3(0.0f));
  for (HumanTrailEmitter* emitter : {wrist, ankle}) {
    emitter->trail_sections = {Section(0.0f, Vec3(0.0f), Vec3(0.1f)),
                               Section(0.1f, Vec3(0.1f), Vec3(0.2f))};
    emitter->InitializeTrail(true);
  }
  // The palette colour is the trail's from creation on.
  EXPECT_EQ(wrist->Trail_color(), Vec4(1.0f, 0.5f, 0.0f, 1.0f));
  EXPECT_EQ(wrist->Trail_material()->Color(), Vec4(1.0f, 0.5f, 0.0f, 1.0f));

  for (HumanTrailEmitter* emitter : {wrist, ankle}) {
    const bool foot = emitter == ankle;
    // One trail renderer draws every section, each as a strip in world space.
    render::TrailRenderer* trail = emitter->Trail_renderer();
    ASSERT_NE(trail, nullptr);
    EXPECT_EQ(trail->Object().Name(), HumanTrailEmitter::kTrailRendererName);
    EXPECT_EQ(trail->Transform().Parent(), emitter->Trail_holder_transform());
    EXPECT_EQ(trail->Object().Layer(), 9);  // "Trail"
    EXPECT_EQ(trail->Alignment(), foot ? render::LineAlignment::Flat : render::LineAlignment::View);
    EXPECT_EQ(trail->Material(), emitter->Trail_material());
    EXPECT_EQ(trail->Strip_count(), static_cast<int>(emitter->Trail_sections().size()));
    for (std::size_t i = 0; i < emitter->Trail_sections().size(); ++i) {
      const render::TrailStrip* strip = emitter->StripOf(emitter->Trail_sections()[i]);
      ASSERT_NE(strip, nullptr);
      EXPECT_FLOAT_EQ(strip->start_width, 0.02f);
      EXPECT_FLOAT_EQ(strip->end_width, 0.03f);
      EXPECT_TRUE(strip->visible);
    }
  }
  EXPECT_NE(wrist->Trail_material(), ankle->Trail_material());
}

TEST_F(HumanTrailEmitterTest, TrailFollowsTheBaseAndMirrorsWithIt) {
  MakeModel();
  HumanTrailEmitter* emitter =
      MakeEmitter(BodyPart::LWrist, TrailVisualizationMode::Always, Vec3(0.0f));
  // Section points are offsets from the base. With the base at (2, 0, 1), the start (0.3, 0.1,
  // 0.2) lands at (2.3, 0.1, 1.2); with an x scale of -1 the offset flips and x becomes 2 - 0.3 =
  // 1.7.
  emitter->trail_sections = {Section(0.0f, Vec3(0.3f, 0.1f, 0.2f), Vec3(0.5f, 0.0f, 0.4f))};
  emitter->InitializeTrail(true);
  const TrailSection& section = emitter->Trail_sections()[0];
  ASSERT_NE(emitter->StripOf(section), nullptr);

  struct Case {
    float scale_x;
    Vec3 start;
    Vec3 end;
  };
  // The order of the cases matters: the zero scale must leave the strips alone, so its expected
  // points are those of the mirrored case before it.
  const Case cases[] = {
      {1.0f, {2.3f, 0.1f, 1.2f}, {2.5f, 0.0f, 1.4f}},
      {-1.0f, {1.7f, 0.1f, 1.2f}, {1.5f, 0.0f, 1.4f}},  // a clockwise skater: mirrored in x
      {0.0f, {1.7f, 0.1f, 1.2f}, {1.5f, 0.0f, 1.4f}},   // no scale: left where it was
  };
  // Moved after InitializeTrail, so the strips can reach the new place only through
  // UpdateTrailLocation.
  base->Transform().Position(Vec3(2.0f, 0.0f, 1.0f));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.scale_x);
    base->Transform().Local_scale(Vec3(c.scale_x, 1.0f, 1.0f));
    emitter->UpdateTrailLocation();
    ExpectVec3Near(emitter->StripOf(section)->start, c.start);
    ExpectVec3Near(emitter->StripOf(section)->end, c.end);
  }
}

TEST_F(HumanTrailEmitterTest, SurfaceRecordingFollowsTheIceAndStartsANewRunAfterLiftOff) {
  MakeIce();
  MakeModel();
  base->Transform().Position(Vec3(0.5f, 0.0f, 0.0f));
  HumanTrailEmitter* emitter =
      MakeEmitter(BodyPart::LAnkle, TrailVisualizationMode::Surface, Vec3(0.0f));
  AddProbes(*emitter);

  const float down = kProbeRadius * 0.5f;  // probe centres touch the ice
  // Five steps give three sections. The first opens a run, the second extends it, and the one at
  // 0.3 adds nothing but leaves the second section as the run's End. The step at 0.4 only moves
  // the remembered stopping point to (0.3, 0.6, 0), and the touch-down at 0.5 opens a new run.
  Step(*emitter, 0.1f, Vec3(0.0f, down, 0.0f));
  Step(*emitter, 0.2f, Vec3(0.1f, down, 0.0f));
  Step(*emitter, 0.3f, Vec3(0.2f, 0.5f, 0.0f));  // lift-off
  Step(*emitter, 0.4f, Vec3(0.3f, 0.6f, 0.0f));
  Step(*emitter, 0.5f, Vec3(0.4f, down, 0.0f));  // touch-down

  const std::vector<TrailSection>& sections = emitter->List_sections();
  ASSERT_EQ(sections.size(), 3u);
  EXPECT_EQ(sections[0].Section_state, TrailSectionState::Start);
  EXPECT_EQ(sections[1].Section_state, TrailSectionState::End);
  EXPECT_EQ(sections[2].Section_state, TrailSectionState::Start);
  EXPECT_FLOAT_EQ(sections[0].Real_animation_time, 0.1f);
  EXPECT_FLOAT_EQ(sections[2].Real_animation_time, 0.5f);

  // The front probe leads; every point lies on the drawing surface.
  const Vec3 front_offset(0.0f, 0.0f, 0.1f);
  const Vec3 first(0.0f, kDrawingHeight, 0.1f);
  const Vec3 second = Vec3(0.1f, kDrawingHeight, 0.0f) + front_offset;
  const Vec3 third = Vec3(0.4f, kDrawingHeight, 0.0f) + front_offset;
  ExpectVec3Near(emitter->StripOf(sections[0])->end, first);
  ExpectVec3Near(emitter->StripOf(sections[1])->start, first);  // the run continues
  ExpectVec3Near(emitter->StripOf(sections[1])->end, second);
  // Offsets from the base, taken before the start's correction.
  const Vec3 base_position(0.5f, 0.0f, 0.0f);
  // The strips are in world space and the stored points relative to the base at x 0.5: the second
  // point, at 0.1 in the world, is stored as -0.4.
  ExpectVec3Near(sections[1].Line_local_start_position, first - base_position);
  ExpectVec3Near(sections[1].Line_local_end_position, second - base_position);
  // The new run begins at the new point, nudged towards where emission stopped.
  ExpectVec3Near(sections[2].Line_local_start_position, third - base_position);
  // Start and end are equal here, so the stored section has no length; only the drawn strip is
  // given one by the nudge.
  ExpectVec3Near(sections[2].Line_local_end_position, third - base_position);
  const Vec3 stopped(0.3f, 0.6f, 0.0f);  // where the joint was when emission last stayed off
  // The last waypoint keeps the uncorrected point, x 0.4; the nudge is not carried into it.
  EXPECT_FLOAT_EQ(emitter->Last_waypoint_position().x, third.x);
  const Vec3 nudged =
      third + glm::normalize(stopped - third) * HumanTrailEmitter::kDefaultCorrectionStep;
  // Checked ten times tighter than the default, because a nudge shorter than 1e-5 would otherwise
  // pass even if it were missing.
  ExpectVec3Near(emitter->StripOf(sections[2])->start, nudged, 1e-6f);
  ExpectVec3Near(emitter->StripOf(sections[2])->end, third);
  // Recording shows what it laid down before the current time only.
  EXPECT_EQ(Shown(*emitter, sections), (std::vector<bool>{true, true, false}));
}

TEST_F(HumanTrailEmitterTest, RecordingSkipsAnUnchangedTimeOrPosition) {
  MakeModel({.avatar = true});
  HumanTrailEmitter* emitter =
      MakeEmitter(BodyPart::RWrist, TrailVisualizationMode::None, Vec3(0.0f));
  engine::Transform& joint = emitter->Transform();

  emitter->GenerateTrail(0.1f);  // an avatar always emits, whatever its mode
  ASSERT_EQ(emitter->List_sections().size(), 1u);
  emitter->GenerateTrail(0.2f);  // not moved
  joint.Position(Vec3(0.0f, 0.0f, 0.000005f));
  emitter->GenerateTrail(0.3f);  // moved less than the positions' tolerance
  // The joint has moved far enough now, so only the time can be the reason for skipping. The calls
  // at 0.2 and 0.3 recorded nothing, which leaves 0.1 as the time of the last section.
  joint.Position(Vec3(0.2f, 1.0f, 0.0f));
  emitter->GenerateTrail(0.1f);  // the time of the last step
  EXPECT_EQ(emitter->List_sections().size(), 1u);
  emitter->GenerateTrail(0.4f);
  ASSERT_EQ(emitter->List_sections().size(), 2u);
  const TrailSection& second = emitter->List_sections()[1];
  // Skipped calls do not interrupt emission, so the section is Motion and starts where the first
  // one ended.
  EXPECT_EQ(second.Section_state, TrailSectionState::Motion);
  EXPECT_FLOAT_EQ(second.Real_animation_time, 0.4f);
  EXPECT_FLOAT_EQ(second.Start_width, GraphicsQuality{}.Trail_hands_width);
  ExpectVec3Near(emitter->StripOf(second)->start, Vec3(0.0f));
  ExpectVec3Near(emitter->StripOf(second)->end, Vec3(0.2f, 1.0f, 0.0f));
}

TEST_F(HumanTrailEmitterTest, PlainModelRecordsOnlyWhilePlaying) {
  MakeModel();
  HumanTrailEmitter* emitter =
      MakeEmitter(BodyPart::LWrist, TrailVisualizationMode::Always, Vec3(0.0f));
  // The paused call must leave no trace: the call after it uses the same time and place, and would
  // be skipped as unchanged if the paused one had been remembered.
  model->StartLoading(ModelAnimationState::Paused);
  emitter->GenerateTrail(0.1f);
  EXPECT_TRUE(emitter->List_sections().empty());
  model->StartLoading(ModelAnimationState::Playing);
  emitter->GenerateTrail(0.1f);
  EXPECT_EQ(emitter->List_sections().size(), 1u);
  emitter->SetEnabled(false);  // a switched-off trail emits nothing
  // Time and place are both new, so only the switch can stop the recording. The section already
  // laid down becomes End, which closes the run although it has just one section.
  emitter->Transform().Position(Vec3(1.0f));
  emitter->GenerateTrail(0.2f);
  ASSERT_EQ(emitter->List_sections().size(), 1u);
  EXPECT_EQ(emitter->List_sections()[0].Section_state, TrailSectionState::End);
}

TEST_F(HumanTrailEmitterTest, ConvertedListPlaysAsTheRecordedTrail) {
  MakeIce();
  MakeModel({.avatar = true});
  HumanTrailEmitter* emitter =
      MakeEmitter(BodyPart::LAnkle, TrailVisualizationMode::Surface, Vec3(0.0f));
  AddProbes(*emitter);
  for (int i = 0; i < 3; ++i) {
    // No frame runs between the steps, so the physics does not see these moves. It need not: an
    // avatar emits without ice contact.
    emitter->Transform().Position(Vec3(0.1f * float(i), 0.0f, 0.0f));
    emitter->GenerateTrail(0.1f * float(i + 1));
  }
  // The strip numbers are saved first because the conversion empties the list. Finding the same
  // numbers afterwards shows that the strips were handed over and not built anew.
  std::vector<int> recorded;
  for (const TrailSection& section : emitter->List_sections()) recorded.push_back(section.strip);

  emitter->ConvertListToArray(true);
  EXPECT_TRUE(emitter->List_sections().empty());
  ASSERT_EQ(emitter->Trail_sections().size(), 3u);
  for (std::size_t i = 0; i < recorded.size(); ++i) {
    EXPECT_EQ(emitter->Trail_sections()[i].strip, recorded[i]);
  }
  // The test wires no action itself, so the emitter must have set it by now. Sections were laid
  // down at 0.1, 0.2 and 0.3, and only the first two come before 0.25.
  emitter->Action_show_trail(0.25f);
  EXPECT_EQ(Shown(*emitter, emitter->Trail_sections()), (std::vector<bool>{true, true, false}));
  // The recorded skate needs its probes no more.
  for (const auto& probe : emitter->Trail_colliders()) {
    EXPECT_FALSE(probe->Object().Active_self());
    EXPECT_FALSE(probe->Own_collider()->Enabled());
    EXPECT_EQ(probe->Surface_collider(), environment->ice.Get());
  }
  emitter->ActivateColliders();
  for (const auto& probe : emitter->Trail_colliders()) {
    EXPECT_TRUE(probe->Object().Active_self());
    EXPECT_TRUE(probe->Own_collider()->Enabled());
  }
}

TEST_F(HumanTrailEmitterTest, EmissionStateByModeAndSwitch) {
  MakeIce();
  MakeModel();
  HumanTrailEmitter* emitter =
      MakeEmitter(BodyPart::LAnkle, TrailVisualizationMode::Surface, Vec3(0.0f, 1.0f, 0.0f));
  AddProbes(*emitter);
  world.Frame(kFrame);  // in the air

  struct Case {
    TrailVisualizationMode mode;
    bool enabled;
    bool touching;
    EmissionPoint expected;
  };
  // A disabled emitter gives None under Always and Surface alike. When enabled, Always emits
  // without contact, None does not emit even with it, and Surface alone depends on it. The point
  // is Emitter even with the probes on the ice.
  const Case cases[] = {
      {TrailVisualizationMode::Always, true, false, EmissionPoint::Emitter},
      {TrailVisualizationMode::Always, false, false, EmissionPoint::None},
      {TrailVisualizationMode::None, true, true, EmissionPoint::None},
      {TrailVisualizationMode::Surface, true, false, EmissionPoint::None},
      {TrailVisualizationMode::Surface, true, true, EmissionPoint::Emitter},
      {TrailVisualizationMode::Surface, false, true, EmissionPoint::None},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.mode) * 100 + c.enabled * 10 + c.touching);
    emitter->visualization_mode = c.mode;
    emitter->SetEnabled(c.enabled);
    if (c.enabled) emitter->ActivateColliders();  // disabling put the probes away
    emitter->Transform().Position(Vec3(0.0f, c.touching ? kProbeRadius * 0.5f : 1.0f, 0.0f));
    world.Frame(kFrame);
    // Set to another quality in each case, so that reading Default afterwards proves
    // GetEmissionState resets it.
    emitter->Current_trail_quality(TrailQuality::Physical_contact);
    EXPECT_EQ(emitter->GetEmissionState(), c.expected);
    EXPECT_EQ(emitter->Current_trail_quality(), TrailQuality::Default);
  }
}

// Keeps the joint at height 0.3, where no probe overlaps the ice, and runs no frames. Contacts
// therefore come from Touch alone, and the physics cannot change them behind a test's back.
class FootPositionTest : public HumanTrailEmitterTest {
 protected:
  void SetUp() override {
    MakeIce();
    MakeModel();
    emitter = MakeEmitter(BodyPart::RAnkle, TrailVisualizationMode::Always, Vec3(1.0f, 0.3f, 0.0f));
    AddProbes(*emitter);
  }
  // Sets which probes touch the ice, as their contacts would.
  void Touch(bool front, bool middle, bool back) {
    physics::Collider& ice = *environment->ice.Get();
    HumanTrailCollision* probes[] = {emitter->Front_collider(), emitter->Middle_collider(),
                                     emitter->Back_collider()};
    const bool touching[] = {front, middle, back};
    // A probe that is off gets an exit call, so each Touch sets all three states and nothing
    // remains of an earlier one.
    for (int i = 0; i < 3; ++i) {
      if (touching[i]) {
        probes[i]->OnTriggerEnter(ice);
      } else {
        probes[i]->OnTriggerExit(ice);
      }
    }
  }
  Vec3 Probe(HumanTrailCollision* probe) const { return probe->Transform().Position(); }

  HumanTrailEmitter* emitter = nullptr;
};

TEST_F(FootPositionTest, DefaultQualityTakesTheLeadingProbeOnTheIce) {
  struct Case {
    bool front, middle, back;
    float base_yaw;
    float hips_yaw;  // the model's rotation transform, world
    int expected;    // 0 front, 1 middle, 2 back, -1 the emitter itself
  };
  // The turn is base yaw minus hips yaw, and above 180 the back probe replaces the front one. 270
  // - 100 = 170 and 0 - 90 = -90 stay with the front. In the turned cases the back probe gives the
  // position though only the front one touches. A contact in the middle without one in front is
  // not affected by the turn.
  const Case cases[] = {
      {true, true, true, 0.0f, 0.0f, 0},
      {true, false, false, 270.0f, 0.0f, 2},  // turned more than half round: the back leads
      {true, false, false, 181.0f, 0.0f, 2},
      {true, false, false, 179.0f, 0.0f, 0},  // not quite half round
      {true, false, false, 270.0f, 100.0f, 0},
      {true, false, false, 0.0f, 90.0f, 0},  // a negative difference
      {false, true, true, 270.0f, 0.0f, 1},
      {false, false, true, 0.0f, 0.0f, 2},
      {false, false, false, 0.0f, 0.0f, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.base_yaw * 1000 + c.hips_yaw);
    // The base is set first: the hips are its child, and turning the base afterwards would change
    // the world yaw just given to them.
    base->Transform().Euler_angles(Vec3(0.0f, c.base_yaw, 0.0f));
    hips->Transform().Euler_angles(Vec3(0.0f, c.hips_yaw, 0.0f));
    emitter->Current_trail_quality(TrailQuality::Default);
    Touch(c.front, c.middle, c.back);
    HumanTrailCollision* probes[] = {emitter->Front_collider(), emitter->Middle_collider(),
                                     emitter->Back_collider()};
    const Vec3 expected =
        c.expected < 0 ? emitter->Transform().Position() : Probe(probes[c.expected]);
    // Toe is passed in each case, yet the answer varies with contact and turn: at Default quality
    // the argument does not choose the probe.
    ExpectVec3Near(emitter->GetFootCurrentPosition(EmissionPoint::Toe), expected);
  }
}

TEST_F(FootPositionTest, BladeSectionTakesTheNamedProbeElseTheFirstOnTheIce) {
  emitter->Current_trail_quality(TrailQuality::Blade_section);
  Touch(true, true, true);
  ExpectVec3Near(emitter->GetFootCurrentPosition(EmissionPoint::Heel),
                 Probe(emitter->Back_collider()));
  ExpectVec3Near(emitter->GetFootCurrentPosition(EmissionPoint::Foot),
                 Probe(emitter->Middle_collider()));
  // The back probe that Heel names is off the ice now, so the choice falls to the one touching;
  // with none left, the emitter's own position is used.
  Touch(false, true, false);
  ExpectVec3Near(emitter->GetFootCurrentPosition(EmissionPoint::Heel),
                 Probe(emitter->Middle_collider()));
  Touch(false, false, false);
  ExpectVec3Near(emitter->GetFootCurrentPosition(EmissionPoint::Toe),
                 emitter->Transform().Position());
}

TEST_F(FootPositionTest, PhysicalContactTakesTheProbeFarthestFromTheLastPoint) {
  emitter->Current_trail_quality(TrailQuality::Physical_contact);
  Touch(true, true, false);
  // Nothing recorded yet: measured from the emitter, the front probe is the
  // farther one (the middle one lies under the emitter).
  ExpectVec3Near(emitter->GetFootCurrentPosition(EmissionPoint::None),
                 Probe(emitter->Front_collider()));
  Touch(false, false, false);
  ExpectVec3Near(emitter->GetFootCurrentPosition(EmissionPoint::None),
                 emitter->Transform().Position());
  // Drawn on the surface, any point takes the surface's height.
  emitter->visualization_mode = TrailVisualizationMode::Surface;
  EXPECT_FLOAT_EQ(emitter->GetFootCurrentPosition(EmissionPoint::None).y, kDrawingHeight);
}

// --- appearance ---

TEST_F(HumanTrailEmitterTest, ColourGoesToTheFirstColourPropertyTheMaterialHas) {
  MakeModel();
  HumanTrailEmitter* emitter =
      MakeEmitter(BodyPart::LWrist, TrailVisualizationMode::Always, Vec3(0.0f));
  const Vec4 red(1.0f, 0.0f, 0.0f, 1.0f);
  struct Case {
    const char* shader;
    render::PropertyId untouched;  // a colour the shader also has
    Vec4 untouched_value;
  };
  // The expected leftovers are white for the tint and zero in all four channels for the emission
  // colour. A SetColor that wrote to every colour property would turn them red.
  const Case cases[] = {
      {"Transparent", render::Material::kTintColor, Vec4(1.0f)},
      {"Lit", render::Material::kEmisColor, Vec4(0.0f)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.shader);
    emitter->trail_material = render::Material::Create(c.shader).material;
    emitter->SetColor(red);
    EXPECT_EQ(emitter->Trail_material()->Color(), red);
    EXPECT_EQ(emitter->Trail_material()->GetColor(c.untouched), c.untouched_value);
    EXPECT_EQ(emitter->Trail_color(), red);
  }
}

// Settings with one graphics level whose trail materials the test can see.
class TrailQualityTest : public HumanTrailEmitterTest {
 protected:
  // The settings are in the world before a test makes its model. The three materials can be told
  // apart: the hands use another shader than the skates and study trails, and the study material
  // has its own colour.
  void SetUp() override {
    GraphicsQuality level;
    level.Quality = GraphicsQualityLevel::Medium;
    level.Trail_hands_material = render::Material::Create("Transparent").material;
    level.Trail_skates_material = render::Material::Create("Unlit").material;
    level.Study_trails_material = render::Material::Create("Unlit").material;
    level.Study_trails_material->Color(Vec4(0.2f, 0.4f, 0.6f, 1.0f));
    SettingsConfiguration configuration;
    configuration.graphics_levels.push_back(level);
    settings =
        world.CreateObject("Settings")->AddComponent<SettingsControl>(std::move(configuration));
    kit = settings->GetGraphicsLevel(GraphicsQualityLevel::Medium);
  }
  SettingsControl* settings = nullptr;
  const GraphicsQuality* kit = nullptr;
};

TEST_F(TrailQualityTest, QualityTakesAFreshCopyAndReleasesTheLastOne) {
  MakeModel();
  HumanTrailEmitter* emitter =
      MakeEmitter(BodyPart::RWrist, TrailVisualizationMode::Always, Vec3(0.0f));
  emitter->trail_sections = {Section(0.0f, Vec3(0.0f), Vec3(0.1f)),
                             Section(0.1f, Vec3(0.1f), Vec3(0.2f))};
  emitter->InitializeTrail(true);
  const Vec4 orange(1.0f, 0.5f, 0.0f, 1.0f);
  // Set before the quality, so the new copy has to take the colour over.
  emitter->SetColor(orange);

  emitter->SetQuality(GraphicsQualityLevel::Medium);
  // A weak pointer does not keep the copy alive. When it has expired after the second SetQuality,
  // neither the emitter nor its renderer holds the old copy any more.
  std::weak_ptr<render::Material> first = emitter->Trail_material();
  ASSERT_NE(emitter->Trail_material(), kit->Trail_hands_material);
  EXPECT_EQ(emitter->Trail_material()->Shader_name(), "Transparent");
  EXPECT_EQ(emitter->Trail_material()->Color(), orange);
  EXPECT_EQ(kit->Trail_hands_material->Color(), Vec4(1.0f));  // the level's own stays white
  for (const TrailSection& section : emitter->Trail_sections())
    EXPECT_NE(emitter->StripOf(section), nullptr);
  EXPECT_EQ(emitter->Trail_renderer()->Material(), emitter->Trail_material());

  emitter->SetQuality(GraphicsQualityLevel::Medium);
  EXPECT_TRUE(first.expired());
  EXPECT_NE(kit->Trail_hands_material, nullptr);
  EXPECT_EQ(emitter->Trail_renderer()->Material(), emitter->Trail_material());

  // A level the settings do not have changes nothing.
  const auto kept = emitter->Trail_material();
  // The settings hold Medium only, so High is not found and the current copy stays: the same
  // pointer, not merely an equal material.
  emitter->SetQuality(GraphicsQualityLevel::High);
  EXPECT_EQ(emitter->Trail_material(), kept);
}

TEST_F(TrailQualityTest, StudyContentTakesTheStudyMaterialWithItsOwnColour) {
  MakeModel({.study = true});
  for (BodyPart part : {BodyPart::LWrist, BodyPart::LAnkle}) {
    SCOPED_TRACE(static_cast<int>(part));
    HumanTrailEmitter* emitter = MakeEmitter(part, TrailVisualizationMode::Always, Vec3(0.0f));
    emitter->trail_sections = {Section(0.0f, Vec3(0.0f), Vec3(0.1f))};
    emitter->InitializeTrail(true);
    // Red is set first so that it can be seen to lose: unlike an ordinary trail, study content
    // keeps the material's own colour.
    emitter->SetColor(Vec4(1.0f, 0.0f, 0.0f, 1.0f));
    emitter->SetQuality(GraphicsQualityLevel::Medium);
    ASSERT_NE(emitter->Trail_material(), kit->Study_trails_material);
    EXPECT_EQ(emitter->Trail_material()->Color(), Vec4(0.2f, 0.4f, 0.6f, 1.0f));
    ASSERT_NE(emitter->StripOf(emitter->Trail_sections()[0]), nullptr);
    EXPECT_EQ(emitter->Trail_renderer()->Material(), emitter->Trail_material());
  }
}

TEST_F(TrailQualityTest, StudyAnklesRecordWithTheStudyWidth) {
  MakeModel({.study = true});
  HumanTrailEmitter* emitter =
      MakeEmitter(BodyPart::RAnkle, TrailVisualizationMode::Always, Vec3(0.0f));
  emitter->GenerateTrail(0.1f);
  ASSERT_EQ(emitter->List_sections().size(), 1u);
  EXPECT_FLOAT_EQ(emitter->List_sections()[0].Start_width, kit->Study_skates_width);
  // Guards the check above: if the two widths were equal, it could not tell which one was used.
  EXPECT_NE(kit->Study_skates_width, kit->Trail_skates_width);
}

}  // namespace
}  // namespace orvant::velmora
