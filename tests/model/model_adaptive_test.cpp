#include "model/model_adaptive.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "core/settings_control.h"
#include "engine/core/scene_object.h"
#include "engine/core/world.h"
#include "engine/physics/collider.h"
#include "engine/render/material.h"
#include "engine/render/mesh_renderer.h"
#include "model/anatomy_camera_control.h"
#include "model/human_trail_emitter.h"
#include "model/model_content_links.h"
#include "model/model_figure_skater.h"
#include "model/model_links.h"
#include "model/quality_standard.h"

namespace orvant::velmora {
namespace {

namespace engine = ::velmora::engine;
using engine::render::Material;
using engine::render::MeshRenderer;

std::shared_ptr<Material> MakeMaterial(engine::Vec4 color, const char* shader = "Lit") {
  // The result's material is used straight away, so the shader name has to be one that Create can
  // build.
  std::shared_ptr<Material> material = Material::Create(shader).material;
  material->Color(color);
  return material;
}

// The content manager: one standard model per avatar, and a trail emitter for
// every body part it is given.
class FakeContent : public engine::Component, public ModelContentLink {
 public:
  const ModelAdaptive* GetModelStandard(AvatarType avatar_type) const override {
    // The first entry for an avatar wins; an avatar without an entry gets nullptr, which is how
    // the woman ends up without a standard.
    for (const auto& [avatar, model] : standards) {
      if (avatar == avatar_type) return model.Get();
    }
    return nullptr;
  }
  HumanTrailEmitter* CreateTrailEmitter(engine::World& world, AvatarType, BodyPart body_part,
                                        FigureSkatingOption option) override {
    // Recorded before the part is checked, so refused requests are listed too, and asked and
    // options stay in step index by index.
    asked.push_back(body_part);
    options.push_back(option);
    if (body_part != emitted_part) return nullptr;
    auto* emitter = world.CreateObject("Trail Emitter")->AddComponent<HumanTrailEmitter>(body_part);
    made = emitter;
    return emitter;
  }

  // Weak references: the models belong to the world, not to this list.
  std::vector<std::pair<AvatarType, engine::WeakRef<ModelAdaptive>>> standards;
  BodyPart emitted_part = BodyPart::Head;  // none of the tracked parts unless a test says so
  std::vector<BodyPart> asked;
  std::vector<FigureSkatingOption> options;
  HumanTrailEmitter* made = nullptr;
};

// Lets a test name just what differs from an ordinary man, as in {.option =
// FigureSkatingOption::Study, .track_wrists = true}. Designated initialisers must follow the order
// of declaration, so reordering the fields can break callers.
struct SkaterOptions {
  AvatarType avatar = AvatarType::Man;
  FigureSkatingFeature feature = FigureSkatingFeature::Jump_3_Turns;
  FigureSkatingOption option = FigureSkatingOption::None;
  // These names contain "Body" and "Skate", the names of the standard's renderers; that is how
  // SetQuality pairs "Man Body" with "Body" and "Skate_L" with "Skate".
  std::vector<std::string> renderer_names{"Man Body", "Skate_L"};
  float center_height = 1.0f;
  bool adjusting_only_neck = false;
  bool track_wrists = false;
};

class ModelAdaptiveTest : public ::testing::Test {
 protected:
  // The order matters: skaters take their anatomy layer and line materials from the settings when
  // they are created, so the settings must exist before the first MakeSkater.
  void SetUp() override {
    SettingsConfiguration configuration;
    for (GraphicsQualityLevel level :
         {GraphicsQualityLevel::Low, GraphicsQualityLevel::Medium, GraphicsQualityLevel::High}) {
      GraphicsQuality record;
      record.Quality = level;
      // The study and anatomy materials are the same objects at each level, so checks on them do
      // not depend on the quality chosen.
      record.Study_body_material = study_material;
      record.Anatomy_axle_material = axis_material;
      record.Anatomy_side_left_material = left_material;
      record.Anatomy_side_right_material = right_material;
      configuration.graphics_levels.push_back(record);
    }
    settings =
        world.CreateObject("Settings")->AddComponent<SettingsControl>(std::move(configuration));
    settings->Graphics_quality(GraphicsQualityLevel::High);
    content = world.CreateObject("Content")->AddComponent<FakeContent>();

    // The man's standard: Low dresses the body only, High the body and the skates.
    standard = MakeSkater(
        {.feature = FigureSkatingFeature::Standard, .renderer_names = {"Body", "Skate"}});
    // Both quality standards are components of the standard skater's own object and refer to that
    // skater's renderers, not to those of the skaters dressed from them.
    engine::SceneObject& holder = standard->Object();
    auto* low = holder.AddComponent<ModelQualityStandard>();
    low->graphics_quality = GraphicsQualityLevel::Low;
    low->specific_renderers.push_back({Renderer(standard, 0), true, true, {low_body}, {}});
    // An empty material list for the skate: a skater dressed from Low has its matching renderer
    // switched off.
    low->specific_renderers.push_back({Renderer(standard, 1), true, true, {}, {}});
    auto* high = holder.AddComponent<ModelQualityStandard>();
    high->graphics_quality = GraphicsQualityLevel::High;
    high->specific_renderers.push_back(
        {Renderer(standard, 0), true, true, {high_body, high_hair}, {}});
    // The false is the shadow setting: a skate dressed from High does not cast shadows.
    high->specific_renderers.push_back({Renderer(standard, 1), false, true, {high_skate}, {}});
    // Low is at index 0 and High at index 1; a later test reads High by that index.
    standard->model_standards = {low, high};
    // Only the man is registered here.
    content->standards.push_back({AvatarType::Man, standard});
  }

  // A skater with two renderers, three joints across the shoulders and its
  // shoulders part; made inactive, configured, then activated so that its
  // creation hook sees the configuration.
  ModelFigureSkater* MakeSkater(SkaterOptions options) {
    engine::SceneObject* root = world.CreateObject("Skater");
    root->SetActive(false);
    engine::SceneObject* center = world.CreateObject("Model Center", root);
    // The height at which the axle tests start; the joints below hang from this object and move
    // with it.
    center->Transform().Position(engine::Vec3(0.0f, options.center_height, 0.0f));
    auto* model = root->AddComponent<ModelFigureSkater>();
    model->animation_type = ModelAnimationType::None;
    model->avatar_type = options.avatar;
    model->feature = options.feature;
    model->option = options.option;
    model->model_center_transform = center;
    for (const std::string& name : options.renderer_names) {
      auto* renderer = world.CreateObject(name, root)->AddComponent<MeshRenderer>();
      // A material that belongs to no standard, so a renderer that was left undressed can be
      // recognised.
      renderer->Material(original_material);
      model->renderers.emplace_back(renderer);
    }
    // Joints lie in a row 0.45 above the centre, at world height 1.45 by default, and differ in x
    // alone.
    auto joint = [&](const char* name, BodyPart part, float x, bool adjusting_only) {
      engine::SceneObject* bone = world.CreateObject(name, center);
      bone->Transform().Local_position(engine::Vec3(x, 0.45f, 0.0f));
      return bone->AddComponent<AnatomyJoint>(part, false, adjusting_only);
    };
    // The neck is the middle joint: one line runs from the left shoulder to it and another from it
    // to the right shoulder.
    AnatomyPart shoulders;
    shoulders.Part_type = HumanAnatomyPart::Shoulders_width;
    shoulders.First_joint = joint("Shoulder_L", BodyPart::LShoulder, -0.2f, false);
    shoulders.Second_joint = joint("Neck", BodyPart::Neck, 0.0f, options.adjusting_only_neck);
    shoulders.Symmetric_joint = joint("Shoulder_R", BodyPart::RShoulder, 0.2f, false);
    // Stored as a copy, so the lines made on activation are found in model->anatomy_parts, not in
    // the local variable.
    model->anatomy_parts.push_back(shoulders);
    // The wrists are tracked joints outside any anatomy part. Left comes before right, and the
    // emitters are requested and stored in that order.
    if (options.track_wrists) {
      model->anatomy_joints.emplace_back(joint("Wrist_L", BodyPart::LWrist, -0.5f, false));
      model->anatomy_joints.emplace_back(joint("Wrist_R", BodyPart::RWrist, 0.5f, false));
    }
    root->SetActive(true);
    return model;
  }

  static MeshRenderer* Renderer(ModelAdaptive* model, std::size_t index) {
    return model->renderers[index].Get();
  }
  // 0 is the left shoulder, 1 the neck, and any other number the right shoulder.
  static AnatomyJoint* Joint(ModelAdaptive* model, int which) {
    AnatomyPart& part = model->anatomy_parts.front();
    return (which == 0   ? part.First_joint
            : which == 1 ? part.Second_joint
                         : part.Symmetric_joint)
        .Get();
  }
  static bool SphereActive(AnatomyJoint* joint) {
    // Reads the sphere object's own flag, so the result does not depend on whether its parents are
    // active.
    return joint->Joint_sphere()->Object().Active_self();
  }

  engine::World world;
  // Built from world, so it must stay declared after it.
  engine::World::Scope scope{world};
  std::shared_ptr<Material> original_material = MakeMaterial({0.5f, 0.5f, 0.5f, 1.0f});
  // The standards' materials have different colours, so a copy or a recolouring can be traced to
  // its source by colour as well as by pointer.
  std::shared_ptr<Material> low_body = MakeMaterial({1.0f, 0.0f, 0.0f, 1.0f});
  std::shared_ptr<Material> high_body = MakeMaterial({0.0f, 1.0f, 0.0f, 1.0f});
  std::shared_ptr<Material> high_hair = MakeMaterial({0.0f, 0.0f, 1.0f, 1.0f});
  std::shared_ptr<Material> high_skate = MakeMaterial({0.2f, 0.2f, 0.2f, 1.0f});
  std::shared_ptr<Material> study_material = MakeMaterial({0.9f, 0.9f, 0.9f, 1.0f}, "Unlit");
  std::shared_ptr<Material> axis_material = MakeMaterial({1.0f, 1.0f, 1.0f, 1.0f}, "Unlit");
  std::shared_ptr<Material> left_material = MakeMaterial({1.0f, 1.0f, 1.0f, 1.0f}, "Unlit");
  std::shared_ptr<Material> right_material = MakeMaterial({1.0f, 1.0f, 1.0f, 1.0f}, "Unlit");
  // The world owns these three components; the fixture merely points at them.
  SettingsControl* settings = nullptr;
  FakeContent* content = nullptr;
  ModelFigureSkater* standard = nullptr;
};

TEST_F(ModelAdaptiveTest, CreationMakesTheAnatomyLinesAndFallsBackToTheBase) {
  ModelFigureSkater* model = MakeSkater({});
  engine::Transform* lines = model->Anatomy_line_renderer_transform();
  ASSERT_NE(lines, nullptr);
  EXPECT_EQ(lines->Object().Name(), ModelAdaptive::kAnatomyLineRenderersName);
  EXPECT_EQ(lines->Parent(), model->Model_base_transform());
  EXPECT_EQ(lines->Object().Layer(), settings->Anatomy_layer_ID());
  // MakeSkater sets no motion or spin transform, so both fall back to the base. The centre is set
  // explicitly and therefore differs from it.
  EXPECT_EQ(model->Model_motion_transform(), model->Model_base_transform());
  EXPECT_EQ(model->Model_spin_transform(), model->Model_base_transform());
  EXPECT_NE(model->Model_center_transform(), model->Model_base_transform());

  // The shoulders part: two lines named after their joints, styled by side.
  const AnatomyPart& part = model->anatomy_parts.front();
  ASSERT_NE(part.First_to_second_line_renderer.Get(), nullptr);
  ASSERT_NE(part.Second_to_symmetric_line_renderer.Get(), nullptr);
  EXPECT_EQ(part.First_to_second_line_renderer->Object().Name(),
            "Line Renderer: (Shoulder_L) - (Neck)");
  EXPECT_EQ(part.First_to_second_line_renderer->Material(), left_material);
  EXPECT_EQ(part.Second_to_symmetric_line_renderer->Material(), right_material);
  EXPECT_FLOAT_EQ(part.First_to_second_line_renderer->Start_width(), 0.02f);
  EXPECT_FLOAT_EQ(part.Prevous_visible_distance, 20.0f);
  // The shoulders stand at x = -0.2 and 0.2, so they are 0.4 apart; divided by the distance of 20
  // this gives 0.02, the same as the line width above.
  EXPECT_NEAR(part.Rigged_ratio_default, 0.4f / 20.0f, 1e-6f);
  // Spheres sized by the kits; the neck's takes the right side's material, as
  // the last line through it is styled by the right shoulder.
  EXPECT_EQ(Joint(model, 0)->Joint_sphere()->Transform().Local_scale(), engine::Vec3(0.05f));
  EXPECT_EQ(Joint(model, 0)->Joint_sphere()->Mesh_renderer()->Material(), left_material);
}

TEST_F(ModelAdaptiveTest, QualityStandardComesFromTheAvatarsStandardForTheSettingsQuality) {
  ModelFigureSkater* model = MakeSkater({});
  model->CheckForModelQualityStandard(GraphicsQualityLevel::High);
  ASSERT_NE(model->Current_quality_standard(), nullptr);
  EXPECT_EQ(model->Current_quality_standard()->Graphics_quality(), GraphicsQualityLevel::High);
  EXPECT_EQ(model->Model_standards().size(), 2u);
  // The kit is the one the settings hold for their current quality, which SetUp left at High.
  EXPECT_EQ(model->Current_quality_kit(), settings->Current_graphics_kit());

  // No standard for Medium: what was selected stays.
  model->CheckForModelQualityStandard(GraphicsQualityLevel::Medium);
  EXPECT_EQ(model->Current_quality_standard()->Graphics_quality(), GraphicsQualityLevel::High);
  EXPECT_EQ(model->Current_quality(), GraphicsQualityLevel::High);

  model->CheckForModelQualityStandard(GraphicsQualityLevel::Low);
  EXPECT_EQ(model->Current_quality_standard()->Graphics_quality(), GraphicsQualityLevel::Low);
  EXPECT_EQ(model->Current_quality(), GraphicsQualityLevel::Low);

  // A woman has no standard: nothing is selected and her materials stay.
  ModelFigureSkater* woman = MakeSkater({.avatar = AvatarType::Woman});
  // Without a standard SetQuality leaves the renderers alone, even though the settings have a
  // valid quality.
  woman->SetQuality(GraphicsQualityLevel::High, VisibilityType::Model, false);
  EXPECT_EQ(woman->Current_quality_standard(), nullptr);
  EXPECT_EQ(Renderer(woman, 0)->Material(), original_material);
}

TEST_F(ModelAdaptiveTest, SetQualityTakesTheSettingsQualityAndMatchesRenderersByName) {
  ModelFigureSkater* model = MakeSkater({});
  settings->Graphics_quality(GraphicsQualityLevel::Low);
  // The argument is only what the trails and parts are told; the standard is the settings'.
  model->SetQuality(GraphicsQualityLevel::High, VisibilityType::Model, false);
  EXPECT_EQ(model->Current_quality(), GraphicsQualityLevel::Low);
  EXPECT_EQ(Renderer(model, 0)->Materials(), std::vector<std::shared_ptr<Material>>{low_body});
  // Low has no skate materials: the skate is switched off.
  EXPECT_FALSE(Renderer(model, 1)->Enabled());

  // Going up again also has to switch the skate back on, since the Low pass disabled it.
  settings->Graphics_quality(GraphicsQualityLevel::High);
  model->SetQuality(GraphicsQualityLevel::High, VisibilityType::Complex, false);
  EXPECT_EQ(Renderer(model, 0)->Materials(),
            (std::vector<std::shared_ptr<Material>>{high_body, high_hair}));
  EXPECT_TRUE(Renderer(model, 1)->Enabled());
  EXPECT_EQ(Renderer(model, 1)->Material(), high_skate);
  EXPECT_FALSE(Renderer(model, 1)->Cast_shadows());
  EXPECT_EQ(model->Current_visibility(), VisibilityType::Complex);
  // The last argument was false, so the renderers wear the standard's materials themselves and the
  // model owns no copies.
  EXPECT_FALSE(model->Has_instantiated_material());
}

TEST_F(ModelAdaptiveTest, AnatomyVisibilityHidesTheSkinAndShowsTheAnatomyEvenWhenHidden) {
  ModelFigureSkater* model = MakeSkater({});
  // Hidden first, so that the spheres and lines found active below must have been switched on by
  // SetQuality.
  model->HideAnatomy();
  ASSERT_FALSE(SphereActive(Joint(model, 0)));
  model->SetQuality(GraphicsQualityLevel::High, VisibilityType::Anatomy, false);
  EXPECT_FALSE(Renderer(model, 0)->Enabled());
  EXPECT_FALSE(Renderer(model, 1)->Enabled());
  EXPECT_TRUE(model->Anatomy_is_visible());
  EXPECT_TRUE(SphereActive(Joint(model, 0)));
  EXPECT_TRUE(Joint(model, 2)->Is_visible());
  EXPECT_TRUE(model->anatomy_parts.front().First_to_second_line_renderer->Object().Active_self());

  // Back to the skin: the renderers come back dressed.
  model->SetQuality(GraphicsQualityLevel::High, VisibilityType::Model, false);
  EXPECT_TRUE(Renderer(model, 0)->Enabled());
  EXPECT_EQ(Renderer(model, 0)->Material(), high_body);
}

TEST_F(ModelAdaptiveTest, StudyContentWearsTheStudyBodyMaterialOnEveryRenderer) {
  ModelFigureSkater* model = MakeSkater({.option = FigureSkatingOption::Study});
  // The last argument asks for own copies, yet study content wears the shared study material
  // itself. That is why nothing counts as instantiated afterwards.
  model->SetQuality(GraphicsQualityLevel::High, VisibilityType::Model, true);
  for (std::size_t i = 0; i < model->renderers.size(); ++i) {
    EXPECT_EQ(Renderer(model, i)->Materials(),
              std::vector<std::shared_ptr<Material>>{study_material})
        << "renderer " << i;
  }
  EXPECT_FALSE(model->Has_instantiated_material());
}

TEST_F(ModelAdaptiveTest, OwnCopiesAreReleasedOnEachQualityChangeAndTheSharedOnesNeverTouched) {
  ModelFigureSkater* own = MakeSkater({});
  // Two skaters dressed from the same standard: one with copies of its own, the other with the
  // shared materials, to show that releasing the first one's copies leaves the second alone.
  ModelFigureSkater* sharing = MakeSkater({});
  sharing->SetQuality(GraphicsQualityLevel::High, VisibilityType::Model, false);
  own->SetQuality(GraphicsQualityLevel::High, VisibilityType::Model, true);

  ASSERT_TRUE(own->Has_instantiated_material());
  const std::shared_ptr<Material> copy = Renderer(own, 0)->Material();
  // Compares pointers: the copy is a separate object that starts with the same shader and colour
  // as its source.
  ASSERT_NE(copy, high_body);
  EXPECT_EQ(copy->Shader_name(), high_body->Shader_name());
  EXPECT_EQ(copy->Color(), high_body->Color());
  // Weak pointers watch the copies without keeping them alive.
  std::weak_ptr<Material> first_copy = copy;
  std::weak_ptr<Material> first_hair = Renderer(own, 0)->Materials()[1];

  // A second pass at the same quality: the first copies go, new ones come.
  own->SetQuality(GraphicsQualityLevel::High, VisibilityType::Model, true);
  // The address can be compared because the test's handle still holds the first copy; were it
  // freed, a new material might be given the same address.
  const Material* before = copy.get();
  EXPECT_NE(Renderer(own, 0)->Material().get(), before);
  // (the test's own handle keeps the first copy's memory; the model let go)
  EXPECT_EQ(first_copy.use_count(), 1);
  // The test kept no strong handle to the hair copy, so it is gone as soon as the model lets go.
  EXPECT_TRUE(first_hair.expired());

  settings->Graphics_quality(GraphicsQualityLevel::Low);
  // Taken before the change of quality, while the renderer still wears the second copy.
  std::weak_ptr<Material> second_copy = Renderer(own, 0)->Material();
  own->SetQuality(GraphicsQualityLevel::Low, VisibilityType::Model, true);
  EXPECT_TRUE(second_copy.expired());
  // A fresh copy of Low's material, not the shared one.
  EXPECT_NE(Renderer(own, 0)->Material(), low_body);

  // The shared materials: still the standard's, still worn by the sharing model, unchanged.
  ModelQualityStandard* high = standard->Model_standards()[1].Get();
  EXPECT_EQ(high->Specific_renderers()[0].Opaque_materials,
            (std::vector<std::shared_ptr<Material>>{high_body, high_hair}));
  EXPECT_EQ(Renderer(sharing, 0)->Material(), high_body);
  EXPECT_EQ(high_body->Color(), engine::Vec4(0.0f, 1.0f, 0.0f, 1.0f));

  // Disabling the model releases its copies; the sharing model keeps its materials.
  std::weak_ptr<Material> low_copy = Renderer(own, 0)->Material();
  // Deactivating the object is enough to release the copies; the renderer's list is emptied as
  // well, so it does not keep them alive.
  own->Object().SetActive(false);
  EXPECT_TRUE(low_copy.expired());
  EXPECT_FALSE(own->Has_instantiated_material());
  EXPECT_TRUE(Renderer(own, 0)->Materials().empty());
  sharing->DestroyAllMaterials();  // owns nothing: nothing happens
  EXPECT_EQ(Renderer(sharing, 0)->Material(), high_body);
  // Neither skater ever wore low_body itself: one had a copy of it, and the other stayed dressed
  // from High.
  EXPECT_EQ(low_body.use_count(), 2);  // the test and the Low standard
}

TEST_F(ModelAdaptiveTest, SetColorRecoloursTheStandardsMaterialsAndTheModelsOwnCopies) {
  ModelFigureSkater* own = MakeSkater({});
  ModelFigureSkater* sharing = MakeSkater({});
  own->SetQuality(GraphicsQualityLevel::High, VisibilityType::Model, true);
  sharing->SetQuality(GraphicsQualityLevel::High, VisibilityType::Model, false);
  const engine::Vec4 gold{1.0f, 0.8f, 0.1f, 1.0f};
  // Called on one skater, but it recolours the current standard's materials, so the sharing skater
  // changes too. Own copies are separate objects and need recolouring themselves.
  own->SetColor(gold);
  EXPECT_EQ(high_body->Color(), gold);
  EXPECT_EQ(high_skate->Color(), gold);
  EXPECT_EQ(Renderer(sharing, 0)->Material()->Color(), gold);
  EXPECT_EQ(Renderer(own, 0)->Material()->Color(), gold);
  EXPECT_EQ(Renderer(own, 1)->Material()->Color(), gold);
  // Low is not the selected standard, so its material keeps its red.
  EXPECT_EQ(low_body->Color(), engine::Vec4(1.0f, 0.0f, 0.0f, 1.0f));
}

TEST_F(ModelAdaptiveTest, AxleAltitudeStaysBetweenTheLimits) {
  // The altitude is held between 0.05 and 1.85. From 1.80, adding 0.2 would give 2.00, so it stops
  // at 1.85; from 0.10, taking 0.2 away would give -0.10, so it stops at 0.05; 1.00 plus 0.3 is
  // within the limits and stays 1.30.
  struct Case {
    float height, offset, expected_altitude;
  };
  for (const Case& c :
       {Case{1.80f, 0.2f, 1.85f}, Case{0.10f, -0.2f, 0.05f}, Case{1.00f, 0.3f, 1.30f}}) {
    ModelFigureSkater* model = MakeSkater({.center_height = c.height});
    model->ChangeAxleAltitude(AxleType::Vertical, c.offset);
    // The offset is measured from the centre's original height, so that height is added back: in
    // the first case 1.80 + 0.05.
    EXPECT_NEAR(c.height + model->Model_center_offset().y, c.expected_altitude, 1e-5f)
        << c.height << " + " << c.offset;
    // A horizontal change of zero must leave the altitude already reached as it is.
    model->ChangeAxleAltitude(AxleType::Horizontal, 0.0f);
    EXPECT_NEAR(c.height + model->Model_center_offset().y, c.expected_altitude, 1e-5f);
    model->NormalizeAxlesPosition();
    EXPECT_EQ(model->Model_center_offset(), engine::Vec3(0.0f));
  }
}

TEST_F(ModelAdaptiveTest, StandardAnswers) {
  EXPECT_TRUE(standard->Is_standard());
  EXPECT_TRUE(standard->Has_standard());
  ModelFigureSkater* man = MakeSkater({});
  EXPECT_FALSE(man->Is_standard());
  EXPECT_TRUE(man->Has_standard());
  ModelFigureSkater* woman = MakeSkater({.avatar = AvatarType::Woman});
  EXPECT_FALSE(woman->Has_standard());
  // A standard registered for the woman that is the man's does not count.
  content->standards.push_back({AvatarType::Woman, standard});
  // The lookup now returns a model, but its avatar type is the man's, so it does not match hers.
  EXPECT_FALSE(woman->Has_standard());
  // Without a content manager there is nowhere to look up a standard, so even the man loses his.
  world.Destroy(&content->Object());
  world.Frame(0.1f);
  EXPECT_FALSE(man->Has_standard());
}

TEST_F(ModelAdaptiveTest, TrailEmittersComeFromTheContentManagerAndMissingOnesStayEmpty) {
  // Must be set before MakeSkater, because the emitters are requested while the skater is being
  // activated.
  content->emitted_part = BodyPart::RWrist;
  ModelFigureSkater* model =
      MakeSkater({.option = FigureSkatingOption::Study, .track_wrists = true});
  EXPECT_EQ(content->asked, (std::vector<BodyPart>{BodyPart::LWrist, BodyPart::RWrist}));
  EXPECT_EQ(content->options.front(), FigureSkatingOption::Study);
  ASSERT_EQ(model->trail_emitters.size(), 2u);
  // The refused left wrist keeps an empty slot, so the right wrist's emitter stays at index 1,
  // matching the order of the joints.
  EXPECT_EQ(model->trail_emitters[0].Get(), nullptr);
  ASSERT_NE(content->made, nullptr);
  EXPECT_EQ(model->trail_emitters[1].Get(), content->made);
  EXPECT_EQ(model->Hand_right_trail_emitter(), content->made);
  EXPECT_EQ(content->made->Transform().Parent(), model->GetTrackingTransform(BodyPart::RWrist));
}

class FakeColliderSizes : public engine::Component, public ModelColliderSizeLink {
 public:
  float Target_collider_height(OutlookMode mode) const override {
    // A height is given for the Left mode alone; a model asking for another mode would get a
    // collider of height 0 and fail the scale check.
    return mode == OutlookMode::Left ? 2.0f : 0.0f;
  }
  float Target_collider_radius(OutlookMode) const override { return 0.4f; }
};

// Marks its object as an avatar, which changes the radius used for the collider.
class FakeAvatar : public engine::Component, public ModelAvatarLink {};

TEST_F(ModelAdaptiveTest, BoundColliderIsATriggerBoxScaledByTheModelAndTheCameraSizes) {
  ModelFigureSkater* model = MakeSkater({});
  model->CreateModelCollider(engine::Vec3(1.0f, 2.0f, 1.0f));
  engine::Transform* parent = model->Collider_parent_transform();
  ASSERT_NE(parent, nullptr);
  EXPECT_EQ(parent->Object().Name(), ModelAdaptive::kColliderParentName);
  EXPECT_EQ(parent->Parent(), model->Model_center_transform());
  // With no size link in the world the base size is 0.3 wide and 1.9 high. Scaled by (1, 2, 1),
  // the height becomes 1.9 * 2 = 3.8 and the width stays 0.3.
  EXPECT_EQ(parent->Local_scale(), engine::Vec3(0.3f, 3.8f, 0.3f));
  engine::physics::BoxCollider* box = model->Model_collider();
  ASSERT_NE(box, nullptr);
  EXPECT_TRUE(box->Is_trigger());
  EXPECT_EQ(box->Object().Name(), ModelAdaptive::kBoundColliderName);
  EXPECT_EQ(box->Object().Tag(), settings->Model_tag());
  EXPECT_EQ(box->Object().Layer(), settings->Model_layer_ID());

  // Added after the first skater's collider was made, so that one was measured with the default
  // sizes.
  world.CreateObject("Camera")->AddComponent<FakeColliderSizes>();
  ModelFigureSkater* framed = MakeSkater({});
  framed->CreateModelCollider(engine::Vec3(1.0f));
  EXPECT_EQ(framed->Collider_parent_transform()->Local_scale(), engine::Vec3(0.4f, 2.0f, 0.4f));

  // An avatar: the avatar screen's radius (its default without the screen).
  engine::SceneObject* root = world.CreateObject("Avatar");
  root->SetActive(false);
  root->AddComponent<FakeAvatar>();
  auto* avatar = root->AddComponent<ModelFigureSkater>();
  avatar->animation_type = ModelAnimationType::None;
  root->SetActive(true);
  avatar->CreateModelCollider(engine::Vec3(1.0f));
  // The height of 2.0 still comes from the camera's sizes, but the radius is 0.25 instead of the
  // camera's 0.4.
  EXPECT_EQ(avatar->Collider_parent_transform()->Local_scale(), engine::Vec3(0.25f, 2.0f, 0.25f));
}

TEST_F(ModelAdaptiveTest, AdjustingOnlySphereStaysHiddenWhenTheAnatomyIsShown) {
  ModelFigureSkater* model = MakeSkater({.adjusting_only_neck = true});
  AnatomyJoint* neck = Joint(model, 1);
  // Hidden from creation on, before any call to show or hide the anatomy.
  EXPECT_FALSE(SphereActive(neck));
  model->ShowAnatomy();
  EXPECT_FALSE(SphereActive(neck));
  EXPECT_FALSE(neck->Is_visible());
  EXPECT_TRUE(SphereActive(Joint(model, 0)));
  // Showing the joint directly with true overrides the rule that keeps an adjusting-only sphere
  // hidden.
  neck->Show(true);
  EXPECT_TRUE(SphereActive(neck));
}

TEST_F(ModelAdaptiveTest, AnatomyFollowsModelsControlAndDrivesTheAnatomyCamera) {
  engine::SceneObject* camera_object = world.CreateObject("Main Camera");
  auto* main_camera = camera_object->AddComponent<engine::render::Camera>();
  main_camera->Field_of_view(40.0f);
  AnatomyCameraControl* anatomy_camera = BuildAnatomyCamera(world, *main_camera);
  // The anatomy camera starts switched off and is enabled when a model shows its anatomy.
  ASSERT_FALSE(anatomy_camera->Anatomy_camera()->Enabled());

  ModelFigureSkater* model = MakeSkater({});
  world.Frame(0.1f);  // first frame: no models control, the anatomy stays hidden
  EXPECT_FALSE(model->Anatomy_is_visible());
  EXPECT_FALSE(SphereActive(Joint(model, 0)));

  model->ShowAnatomy();
  EXPECT_TRUE(anatomy_camera->Enabled());
  engine::render::Camera* camera = anatomy_camera->Anatomy_camera();
  EXPECT_TRUE(camera->Enabled());
  // A mask with the anatomy layer's bit alone, so this camera draws nothing but the joints and
  // lines; layer 3, for example, would give 1 << 3 = 8.
  EXPECT_EQ(camera->Culling_mask(), 1u << settings->Anatomy_layer_ID());
  // Clearing depth but not colour keeps the main camera's picture and lets the anatomy appear in
  // front of the body.
  EXPECT_EQ(camera->Clear_mode(), engine::render::ClearMode::Depth_only);
  EXPECT_FLOAT_EQ(camera->Field_of_view(), 40.0f);
  // Changed after the anatomy was shown, to prove that the field of view is followed and not
  // copied once.
  main_camera->Field_of_view(55.0f);

  // The lines follow the joints every frame while shown.
  Joint(model, 0)->Transform().Position(engine::Vec3(-0.3f, 1.5f, 0.1f));
  world.Frame(0.1f);
  EXPECT_FLOAT_EQ(camera->Field_of_view(), 55.0f);
  // Point 0 is the end at the part's first joint, the left shoulder moved above.
  EXPECT_EQ(model->anatomy_parts.front().First_to_second_line_renderer->GetPosition(0),
            engine::Vec3(-0.3f, 1.5f, 0.1f));

  model->HideAnatomy();
  EXPECT_FALSE(camera->Enabled());
}

TEST_F(ModelAdaptiveTest, StealthModeKeepsMaterialsAndAreasWhileHidden) {
  ModelFigureSkater* model = MakeSkater({});
  // Dressed with own copies, so there is something to release when the skater is disabled.
  model->SetQuality(GraphicsQualityLevel::High, VisibilityType::Model, true);
  engine::SceneObject* area_object = world.CreateObject("Teleport Area");
  model->User_teleport_area(area_object->AddComponent<MarkedArea>());

  model->Stealth_mode(true);
  model->Object().SetActive(false);
  // Disabling normally releases the copies at once, as an earlier test shows; stealth mode holds
  // that back.
  EXPECT_TRUE(model->Has_instantiated_material());
  world.Frame(0.1f);
  EXPECT_NE(model->User_teleport_area(), nullptr);

  // The release happens on being disabled, so the skater has to be activated and disabled again
  // with stealth mode off.
  model->Object().SetActive(true);
  model->Stealth_mode(false);
  model->Object().SetActive(false);
  // The area is checked after a frame here as well, the same as in the stealth case, so the two
  // outcomes can be compared.
  world.Frame(0.1f);
  EXPECT_FALSE(model->Has_instantiated_material());
  EXPECT_EQ(model->User_teleport_area(), nullptr);
}

}  // namespace
}  // namespace orvant::velmora
