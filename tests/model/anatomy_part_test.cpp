/*
 * Checks that changing an anatomy part's distance moves its joints and redraws its lines, and that
 * lines and joint spheres take their look from the settings and colour kits. The fixture places
 * joints in a fresh world, and Width turns three of them into an initialised part with lines.
 * Initialising fixes the ratio of world distance to visible units, so it has to come before
 * ChangeAnatomy. Two fake components stand in for the colour source and the application's process.
 * They work by being present in the world, so they are added before the objects expected to react
 * to them.
 */
#include "model/anatomy_part.h"

#include <gtest/gtest.h>

#include <vector>

#include "core/settings_control.h"
#include "engine/core/scene_object.h"
#include "engine/core/world.h"
#include "engine/physics/collider.h"
#include "model/model_content_links.h"

namespace orvant::velmora {
namespace {

namespace engine = ::velmora::engine;

constexpr float kTolerance = 1e-5f;

// The element properties: kits for the central axis and the left side only,
// and a palette of three colours.
class FakeColors : public engine::Component, public ModelColorsLink {
 public:
  engine::Vec4 GetTrailColor(BodyPart) const override { return engine::Vec4(1.0f); }
  const AnatomyColorKit* GetAnatomyColorKit(BodySide side) const override {
    // The result points into kits, so it is valid only while that vector is unchanged. The right
    // side has no entry and gives null, the case of a side without a kit.
    for (const AnatomyColorKit& kit : kits) {
      if (kit.Body_side == side) return &kit;
    }
    return nullptr;
  }
  const AnatomyColorKit* GetAnatomyColorKit(BodyPart part) const override {
    // Just the parts listed are sorted by side; anything else counts as right, even a left elbow.
    // That is enough for the shoulders and neck of the parts built here.
    const BodySide side = part == BodyPart::Neck ? BodySide::Central_axle
                          : part == BodyPart::LHip || part == BodyPart::LShoulder
                              ? BodySide::Left_side
                              : BodySide::Right_side;
    return GetAnatomyColorKit(side);
  }
  engine::Vec4 GetAnatomyColor(int32_t index) const override {
    // An index outside the palette falls back to the first colour, so the palette must not be
    // empty.
    return index >= 0 && index < static_cast<int32_t>(palette.size())
               ? palette[static_cast<std::size_t>(index)]
               : palette[0];
  }

  std::vector<AnatomyColorKit> kits{{BodySide::Central_axle, 0, 0.03f, 0.04f, {}},
                                    {BodySide::Left_side, 2, 0.01f, 0.06f, {}}};
  std::vector<engine::Vec4> palette{{1, 1, 0, 1}, {0, 1, 1, 1}, {1, 0, 1, 1}};
};

class AdjustingProcess : public engine::Component, public AnatomyProcessLink {
 public:
  // The process reports adjusting from the moment it is added, so joints that must see the
  // ordinary state have to be made earlier.
  ProcessType Process_type() const override { return ProcessType::Adjusting; }
};

class AnatomyPartTest : public ::testing::Test {
 protected:
  AnatomyJoint* Joint(const char* name, BodyPart part, engine::Vec3 position) {
    engine::SceneObject* bone = world.CreateObject(name);
    // The bone is placed before the joint is added, so the joint starts out at its final position.
    bone->Transform().Position(position);
    return bone->AddComponent<AnatomyJoint>(part, false, false);
  }

  // A width part across two joints with the neck between them, initialised at
  // `visible_distance` units.
  AnatomyPart Width(HumanAnatomyPart type, engine::Vec3 first, engine::Vec3 symmetric,
                    int32_t visible_distance) {
    AnatomyPart part;
    part.Part_type = type;
    part.First_joint = Joint("First", BodyPart::LShoulder, first);
    // The neck sits halfway between the two joints and 0.1 higher, so the two lines meet at a
    // point off the straight connection.
    part.Second_joint =
        Joint("Neck", BodyPart::Neck, 0.5f * (first + symmetric) + engine::Vec3(0, 0.1f, 0));
    part.Symmetric_joint = Joint("Symmetric", BodyPart::RShoulder, symmetric);
    part.Current_visible_distance = visible_distance;
    // Joints and visible distance must be set by now, because the ratio is derived from them: 0.40
    // apart at 40 units gives 0.01 a unit.
    part.Initialize();
    part.CreateDrawingFeatures(lines->Transform());
    return part;
  }

  static engine::Vec3 At(const engine::WeakRef<AnatomyJoint>& joint) {
    return joint->Joint_transform()->Position();
  }

  engine::World world;
  engine::World::Scope scope{world};
  // The initialiser uses the world, so this member has to stay declared after it.
  engine::SceneObject* lines = world.CreateObject("Anatomy Line Renderers");
};

TEST_F(AnatomyPartTest, WidthsMoveBothJointsSymmetricallyAboutTheirMidpoint) {
  struct Case {
    const char* name;
    HumanAnatomyPart type;
    engine::Vec3 first, symmetric;
    int32_t start_units, new_units;
    float ratio, new_distance;
  };
  const Case cases[] = {
      // 0.40 apart at 40 units is 0.01 a unit; 30 units put them 0.30 apart.
      {"shoulders",
       HumanAnatomyPart::Shoulders_width,
       {-0.2f, 1.5f, 0},
       {0.2f, 1.5f, 0},
       40,
       30,
       0.01f,
       0.30f},
      // First joint on the greater x: it stays there.
      {"pelvis mirrored",
       HumanAnatomyPart::Pelvis_width,
       {0.6f, 1.0f, 0.1f},
       {0.2f, 1.0f, 0.1f},
       20,
       30,
       0.02f,
       0.60f},
      // Joints at different heights: still about the midpoint across x.
      {"uneven",
       HumanAnatomyPart::Shoulders_width,
       {-0.3f, 1.4f, 0},
       {0.3f, 1.6f, 0},
       20,
       10,
       0.0316228f,
       0.316228f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // ChangeAnatomy takes the whole list of parts, so the part under test is put in one and
    // changed through a reference to its element.
    std::vector<AnatomyPart> parts{Width(c.type, c.first, c.symmetric, c.start_units)};
    AnatomyPart& part = parts.front();
    // The ratio uses the full distance, not just the x part. For the uneven case that is the root
    // of 0.6² + 0.2², or 0.632456, and over 20 units 0.0316228.
    EXPECT_NEAR(part.Rigged_ratio_default, c.ratio, kTolerance);
    const float midpoint = 0.5f * (c.first.x + c.symmetric.x);

    part.ChangeAnatomy(c.new_units, parts);
    EXPECT_EQ(part.Current_visible_distance, c.new_units);
    const engine::Vec3 first = At(part.First_joint);
    const engine::Vec3 symmetric = At(part.Symmetric_joint);
    // The new distance is laid out along x alone. The mirrored pelvis has its midpoint at 0.4 and
    // needs 30 × 0.02 = 0.60, so its joints go to 0.7 and 0.1. The uneven joints end 0.316228
    // apart in x and keep their heights.
    EXPECT_NEAR(std::abs(symmetric.x - first.x), c.new_distance, 1e-4f);
    EXPECT_NEAR(0.5f * (first.x + symmetric.x), midpoint, kTolerance);
    EXPECT_EQ(first.x > symmetric.x, c.first.x > c.symmetric.x) << "the sides keep their order";
    // A width change must leave the other axes alone. Height is checked on one joint and depth on
    // the other.
    EXPECT_FLOAT_EQ(first.y, c.first.y);
    EXPECT_FLOAT_EQ(symmetric.z, c.symmetric.z);
    // The lines were redrawn to the moved joints.
    EXPECT_EQ(part.First_to_second_line_renderer->GetPosition(0), first);
    EXPECT_EQ(part.Second_to_symmetric_line_renderer->GetPosition(1), symmetric);
  }
}

TEST_F(AnatomyPartTest, TotalHeightOnlyStoresTheValueAndRedrawsItsLines) {
  AnatomyPart height;
  height.Part_type = HumanAnatomyPart::Total_height;
  height.First_joint = Joint("Head", BodyPart::Head, {0, 1.8f, 0});
  height.Second_joint = Joint("Ankle", BodyPart::Body, {0, 0.1f, 0});
  height.Initialize();
  height.CreateDrawingFeatures(lines->Transform());
  // The base distance is what the joints measure at initialisation: 1.8 - 0.1 = 1.7.
  EXPECT_NEAR(height.Base_rigged_distance, 1.7f, kTolerance);
  // Without a symmetric joint there is one line to draw, so the second reference stays empty.
  EXPECT_EQ(height.Second_to_symmetric_line_renderer.Get(), nullptr);

  // The joint is moved by hand after the line was drawn, so the new end point can only appear if
  // ChangeAnatomy redraws the line.
  height.Second_joint->Joint_transform()->Position({0, 0.2f, 0});
  // The list holds a copy of the part, but its references lead to the same joints and line as
  // before.
  std::vector<AnatomyPart> parts{height};
  parts.front().ChangeAnatomy(25, parts);
  EXPECT_EQ(parts.front().Current_visible_distance, 25);
  // Unlike a width, the total height moves no joint: the head stays at 1.8.
  EXPECT_EQ(At(parts.front().First_joint), engine::Vec3(0, 1.8f, 0));
  EXPECT_EQ(parts.front().First_to_second_line_renderer->GetPosition(1), engine::Vec3(0, 0.2f, 0));
}

TEST_F(AnatomyPartTest, LinesTakeTheSideKitsAndColoursAndASideWithoutAKitIsLeftAlone) {
  SettingsConfiguration configuration;
  GraphicsQuality record;
  record.Quality = GraphicsQualityLevel::High;
  record.Anatomy_axle_material = engine::render::Material::Create("Unlit").material;
  record.Anatomy_side_left_material = engine::render::Material::Create("Unlit").material;
  record.Anatomy_side_right_material = engine::render::Material::Create("Unlit").material;
  // With a single quality level in the list, the materials compared below can only be the ones
  // from this record.
  configuration.graphics_levels = {record};
  auto* settings =
      world.CreateObject("Settings")->AddComponent<SettingsControl>(std::move(configuration));
  // Settings and colours are in the world before Width builds the part, which takes its look from
  // them.
  auto* colors = world.CreateObject("Properties")->AddComponent<FakeColors>();
  const GraphicsQuality& kit = settings->Graphics_levels().front();

  AnatomyPart part =
      Width(HumanAnatomyPart::Shoulders_width, {-0.2f, 1.5f, 0}, {0.2f, 1.5f, 0}, 20);
  engine::render::LineRenderer* left_line = part.First_to_second_line_renderer.Get();
  engine::render::LineRenderer* right_line = part.Second_to_symmetric_line_renderer.Get();
  EXPECT_EQ(left_line->Object().Layer(), settings->Anatomy_layer_ID());
  // The left shoulder's kit: its width, the left material in palette colour 2.
  EXPECT_FLOAT_EQ(left_line->Start_width(), 0.01f);
  EXPECT_FLOAT_EQ(left_line->End_width(), 0.01f);
  EXPECT_FALSE(left_line->Loop());
  EXPECT_TRUE(left_line->Use_world_space());
  EXPECT_EQ(left_line->Material(), kit.Anatomy_side_left_material);
  // The colour is set on the shared material itself, so whatever else uses the left material shows
  // it too.
  EXPECT_EQ(kit.Anatomy_side_left_material->Color(), colors->palette[2]);
  EXPECT_EQ(part.First_joint->Joint_sphere()->Mesh_renderer()->Material(),
            kit.Anatomy_side_left_material);
  EXPECT_EQ(part.First_joint->Joint_sphere()->Transform().Local_scale(), engine::Vec3(0.06f));
  // The neck belongs to the central axis, so its sphere takes 0.04 from that kit although the left
  // line ends there.
  EXPECT_EQ(part.Second_joint->Joint_sphere()->Transform().Local_scale(), engine::Vec3(0.04f));
  // The right side has no kit: its line keeps the engine's defaults.
  EXPECT_NE(right_line->Material(), kit.Anatomy_side_right_material);
  // The default of 0.1 differs from the width in either kit, 0.03 and 0.01, so a kit applied by
  // mistake would show.
  EXPECT_FLOAT_EQ(right_line->Start_width(), 0.1f);
  EXPECT_NE(part.Symmetric_joint->Joint_sphere()->Mesh_renderer()->Material(),
            kit.Anatomy_side_right_material);
}

TEST_F(AnatomyPartTest, JointSphereIsATriggerNamedAfterItsJointAndShownUnlessAdjustingOnly) {
  engine::SceneObject* bone = world.CreateObject("Elbow_L");
  auto* joint = bone->AddComponent<AnatomyJoint>(BodyPart::LElbow, true, false);
  AnatomyJointVisualization* sphere = joint->Joint_sphere();
  ASSERT_NE(sphere, nullptr);
  EXPECT_EQ(sphere->Object().Name(),
            std::string(AnatomyJoint::kDefaultSphereName) + " For Elbow_L");
  // As a child of the bone the sphere moves along with it, with no update of its own.
  EXPECT_EQ(sphere->Transform().Parent(), &bone->Transform());
  ASSERT_NE(sphere->Joint_collider(), nullptr);
  EXPECT_TRUE(sphere->Joint_collider()->Is_trigger());
  EXPECT_TRUE(sphere->Joint_collider()->Enabled());
  EXPECT_FALSE(joint->Is_visible());
  EXPECT_FALSE(sphere->Object().Active_self()) << "hidden like its joint until shown";

  joint->Show();
  EXPECT_TRUE(joint->Is_visible());
  EXPECT_TRUE(sphere->Object().Active_self());
  joint->Hide();
  EXPECT_FALSE(sphere->Object().Active_self());
  // The size can be set while the sphere is hidden.
  joint->SetSize(0.07f);
  EXPECT_EQ(sphere->Transform().Local_scale(), engine::Vec3(0.07f));

  // This joint's sphere is for adjusting only. No adjusting process exists yet, so it stays hidden
  // even after Show.
  auto* quiet =
      world.CreateObject("Knee_R")->AddComponent<AnatomyJoint>(BodyPart::RKnee, false, true);
  EXPECT_FALSE(quiet->Joint_sphere()->Joint_collider()->Enabled());
  EXPECT_FALSE(quiet->Joint_sphere()->Object().Active_self());
  quiet->Show();
  EXPECT_FALSE(quiet->Joint_sphere()->Object().Active_self());

  // While the application adjusts the anatomy the adjusting-only sphere is out.
  world.CreateObject("Application")->AddComponent<AdjustingProcess>();
  // The flags match those of the knee above; the one difference is the process now in the world.
  // The sphere is out straight after creation, with no call to Show.
  auto* adjusted =
      world.CreateObject("Hip_R")->AddComponent<AnatomyJoint>(BodyPart::RHip, false, true);
  EXPECT_TRUE(adjusted->Joint_sphere()->Object().Active_self());
}

}  // namespace
}  // namespace orvant::velmora
