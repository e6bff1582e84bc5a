/*
 * Feeds a hand-built extras tree and a small scene to AddSkaterModelFromConfiguration, then checks
 * the model it attaches and the messages it collects. Configuration() is the well-formed baseline:
 * one test reads every kind of member back from the model, and the last test spoils a single spot
 * per case. The node names in Configuration() have to match those Instance creates, and the
 * material indexes have to fit its two materials. A separate test covers turning a bundle's
 * material descriptions into materials.
 */
#include "model/model_configuration.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/bundle/template.h"
#include "engine/core/scene_object.h"
#include "engine/core/world.h"
#include "engine/physics/collider.h"
#include "engine/render/skinned_mesh_renderer.h"
#include "model/model_version.h"

namespace orvant::velmora {
namespace {

namespace engine = ::velmora::engine;
using engine::bundle::ExtrasValue;

// --- building extras by hand ---

ExtrasValue N(double value) { return ExtrasValue::Number(value); }
ExtrasValue S(std::string value) { return ExtrasValue::String(std::move(value)); }
ExtrasValue B(bool value) { return ExtrasValue::Bool(value); }
ExtrasValue Arr(std::vector<ExtrasValue> elements) {
  ExtrasValue v;
  v.kind = engine::bundle::ExtrasKind::Array;
  v.array = std::move(elements);
  return v;
}
ExtrasValue Obj(std::vector<std::pair<std::string, ExtrasValue>> members) {
  ExtrasValue v;
  v.kind = engine::bundle::ExtrasKind::Object;
  // Members are kept sorted by name, so callers can list them in reading order. Set() keeps the
  // same order.
  std::sort(members.begin(), members.end(),
            [](const auto& a, const auto& b) { return a.first < b.first; });
  v.object = std::move(members);
  return v;
}
// Sets (or adds) member `key` of an object.
void Set(ExtrasValue& object, const std::string& key, ExtrasValue value) {
  // Replacing a value in place leaves the names, and so the sorting, untouched; only a new key
  // needs the sort below.
  for (auto& [name, member] : object.object) {
    if (name == key) {
      member = std::move(value);
      return;
    }
  }
  object.object.emplace_back(key, std::move(value));
  std::sort(object.object.begin(), object.object.end(),
            [](const auto& a, const auto& b) { return a.first < b.first; });
}
// An absent key leaves the object as it was.
void Remove(ExtrasValue& object, const std::string& key) {
  std::erase_if(object.object, [&](const auto& member) { return member.first == key; });
}
// Returns null for an absent key, and the cases below dereference the result unchecked, so they
// may only ask for keys Configuration() has. The pointer goes into the object's own vector: adding
// or removing a member there can invalidate it.
ExtrasValue* Member(ExtrasValue& object, const std::string& key) {
  for (auto& [name, member] : object.object) {
    if (name == key) return &member;
  }
  return nullptr;
}

// A configuration as the studio writes it for a man's triple axel, with glTF
// positions (z towards the viewer).
ExtrasValue Configuration() {
  // Enums are stored as plain numbers; the first test pins their meaning, for example action 7 is
  // Axel and body part 9 is LWrist. Several values are chosen to tell results apart: the model
  // names no forward node, so the fallback to the base is used; five joints are listed but only
  // the two wrists are tracked; and opaque_materials is [1, 0], so that a list taken in bundle
  // order would not match.
  return Obj({
      {"format", N(1)},
      {"kind", S("element")},
      {"figure_skater", Obj({{"avatar_type", N(1)},
                             {"action", N(7)},
                             {"feature", N(3)},
                             {"option", N(0)},
                             {"spin", N(1)}})},
      {"version", Obj({{"fbx_name", S("Man-Axel-3")}, {"model_name", S("")}})},
      {"model",
       Obj({{"base", S("Model Base")},
            {"motion", S("Hips")},
            {"rotation", S("Hips")},
            {"spin", S("Hips")},
            {"center", S("Model Center")},
            {"foot_renderer_left", S("Skate_L")},
            {"foot_renderer_right", S("Skate_R")},
            {"renderers", Arr({S("Body"), S("Skate_L"), S("Skate_R")})},
            {"model_fbx", S("Body")},
            {"animation_type", N(0)},
            {"animation_trigger_name", S("Man-Axel-3")},
            {"starting_outlook_mode", N(4)},
            {"tracked_joints", Arr({S("Wrist_L"), S("Wrist_R")})},
            {"trail_time_intervals", Arr({Obj({{"body_part", N(9)},
                                               {"trail_quality", N(2)},
                                               {"emission_point", N(5)},
                                               {"time_interval", Arr({N(0.5), N(2.25)})}})})},
            {"min_axles_altitude", N(0.1)},
            {"max_axles_altitude", N(1.7)},
            {"spotlight_offset", Arr({N(1), N(3), N(-2)})},
            {"spotlight_angles", Arr({N(30), N(10), N(5)})}})},
      {"anatomy_joints",
       Arr({Obj({{"node", S("Shoulder_L")}, {"body_part", N(7)}}),
            Obj({{"node", S("Neck")}, {"body_part", N(2)}, {"adjusting_only", B(true)}}),
            Obj({{"node", S("Shoulder_R")}, {"body_part", N(15)}}),
            Obj({{"node", S("Wrist_L")}, {"body_part", N(9)}, {"use_trigger", B(true)}}),
            Obj({{"node", S("Wrist_R")}, {"body_part", N(17)}})})},
      {"anatomy_parts", Arr({Obj({{"part_type", N(2)},
                                  {"motion_type", N(0)},
                                  {"first", S("Shoulder_L")},
                                  {"second", S("Neck")},
                                  {"symmetric", S("Shoulder_R")},
                                  {"current_visible_distance", N(40)},
                                  {"min_visible_distance", N(30)},
                                  {"max_visible_distance", N(50)},
                                  {"intermediate", Arr({S("Wrist_L")})}})})},
      {"quality_standards",
       Arr({Obj({{"graphics_quality", N(2)},
                 {"specific_renderers", Arr({Obj({{"renderer", S("Body")},
                                                  {"cast_shadows", B(false)},
                                                  {"opaque_materials", Arr({N(1), N(0)})},
                                                  {"transparent_materials", Arr({})}})})}})})},
  });
}

// The smallest concrete emitter the model can be given. Only the trail holder is real; the drawing
// calls do nothing, since these tests check how emitters are assigned and not what they draw.
class Emitter : public ModelTrailEmitter {
 public:
  void CreateTrailHolder(engine::Transform& parent, Model&, BodyPart) override {
    // The holder becomes a child of the given parent, and its transform is stored through the base
    // class.
    Trail_holder_transform(&World().CreateObject("Holder", &parent.Object())->Transform());
  }
  void InitializeTrail(bool) override {}
  void UpdateTrailLocation() override {}
  void ShowTrailWithArray(float) override {}
  void HideTrailWithArray() override {}
};

// The instance of a small skeleton: Model Base > Hips > shoulders, neck, wrists;
// Model Center; the body and the skates.
struct Instance {
  Instance() {
    root = world.CreateObject("Model Base");
    engine::SceneObject* hips = world.CreateObject("Hips", root);
    // The hips are moved after creation but before their children are placed.
    hips->Transform().Position({0, 1, 0});
    // The x values matter: the shoulders at -0.2 and 0.2 with the neck midway give the ratio
    // checked in the first test.
    for (const auto& [name, x] :
         {std::pair{"Shoulder_L", -0.2f}, std::pair{"Neck", 0.0f}, std::pair{"Shoulder_R", 0.2f},
          std::pair{"Wrist_L", -0.6f}, std::pair{"Wrist_R", 0.6f}}) {
      world.CreateObject(name, hips)->Transform().Position({x, 1.5f, 0});
    }
    world.CreateObject("Model Center", root)->Transform().Position({0, 1, 0});
    for (const char* name : {"Body", "Skate_L", "Skate_R"}) {
      // These three need a renderer component because the configuration refers to them as
      // renderers, not just as nodes.
      world.CreateObject(name, root)->AddComponent<engine::render::SkinnedMeshRenderer>();
    }
    world.CreateObject("Ankle_L", root);  // a node without a joint
    // The position in this list is the index the configuration uses: 0 is Lit, 1 is Unlit.
    materials = {engine::render::Material::Create("Lit").material,
                 engine::render::Material::Create("Unlit").material};
  }
  // Looks through the whole world by name, so an object a test adds should not reuse a skeleton
  // name.
  engine::SceneObject* Node(const char* name) const { return world.FindObject(name); }

  engine::World world;
  // Takes the world, so it must be declared after it; it is also destroyed first, while the world
  // still exists.
  engine::World::Scope scope{world};
  engine::SceneObject* root = nullptr;
  BundleMaterials materials;
};

TEST(ModelConfiguration, BuildsTheSkaterFromTheExtras) {
  Instance instance;
  auto* left = instance.world.CreateObject("Left Emitter")->AddComponent<Emitter>();
  // The body part has to be set before the model is built, because that is what pairs an emitter
  // with a tracked joint.
  left->body_part = BodyPart::LWrist;
  auto* right = instance.world.CreateObject("Right Emitter")->AddComponent<Emitter>();
  right->body_part = BodyPart::RWrist;
  std::vector<std::string> errors;
  // The emitters go in as right, left, the reverse of tracked_joints, so a result that merely kept
  // the argument order would fail below.
  ModelFigureSkater* model = AddSkaterModelFromConfiguration(
      *instance.root, Configuration(), {right, left}, errors, &instance.materials);
  ASSERT_NE(model, nullptr);
  // The streamed part runs only when the check fails, so front() is never called on an empty list.
  EXPECT_TRUE(errors.empty()) << errors.front();
  EXPECT_EQ(&model->Object(), instance.root);
  // The root also gets a ModelVersion, so this fails if that or another component is added after
  // the model. The cast gives null when the last component is of another type.
  EXPECT_EQ(dynamic_cast<ModelFigureSkater*>(
                &instance.root->ComponentAt(instance.root->Component_count() - 1)),
            model)
      << "the model goes on last";

  EXPECT_EQ(model->Avatar_type(), AvatarType::Man);
  EXPECT_EQ(model->Action(), FigureSkatingAction::Axel);
  EXPECT_EQ(model->Feature(), FigureSkatingFeature::Jump_3_Turns);
  EXPECT_EQ(model->Spin(), FigureSkatingSpin::Counterclockwise);
  engine::SceneObject* hips = instance.Node("Hips");
  EXPECT_EQ(model->Model_motion_transform(), &hips->Transform());
  EXPECT_EQ(model->Model_center_transform(), &instance.Node("Model Center")->Transform());
  EXPECT_EQ(model->Model_forward_transform(), model->Model_base_transform())
      << "a missing node is the base";
  EXPECT_EQ(&model->Foot_renderer_left()->Object(), instance.Node("Skate_L"));
  ASSERT_EQ(model->renderers.size(), 3u);
  EXPECT_EQ(&model->renderers[2]->Object(), instance.Node("Skate_R"));
  EXPECT_EQ(model->starting_outlook_mode, OutlookMode::Front);
  EXPECT_EQ(model->animation_trigger_name, "Man-Axel-3");
  EXPECT_FLOAT_EQ(model->max_axles_altitude, 1.7f);
  EXPECT_EQ(model->Spotlight_offset(), engine::Vec3(1, 3, 2));    // z mirrored, as the nodes
  EXPECT_EQ(model->Spotlight_angles(), engine::Vec3(30, 10, 5));  // the application's own angles

  // Joints with their flags, tracked in order, emitters matched by body part.
  ASSERT_EQ(model->anatomy_joints.size(), 2u);
  // Joint 0 is Wrist_L although it is fourth in the configured joints: this list follows
  // tracked_joints, not anatomy_joints.
  EXPECT_EQ(model->anatomy_joints[0]->Body_part(), BodyPart::LWrist);
  EXPECT_TRUE(model->anatomy_joints[0]->Use_trigger());
  EXPECT_TRUE(model->anatomy_joints[0]->Joint_sphere()->Joint_collider()->Enabled());
  // The neck is not tracked, so it is missing from model->anatomy_joints and has to be reached
  // through its node.
  EXPECT_TRUE(instance.Node("Neck")->GetComponent<AnatomyJoint>()->Adjusting_only());
  ASSERT_EQ(model->trail_emitters.size(), 2u);
  EXPECT_EQ(model->trail_emitters[0].Get(), left);
  EXPECT_EQ(model->trail_emitters[1].Get(), right);
  EXPECT_EQ(model->Hand_left_trail_emitter(), left);
  ASSERT_EQ(model->trail_time_intervals.size(), 1u);
  EXPECT_EQ(model->trail_time_intervals[0].Trail_quality, TrailQuality::Physical_contact);
  // 0.5 and 2.25 are exact in binary, so comparing the floats with EXPECT_EQ holds.
  EXPECT_EQ(model->trail_time_intervals[0].Time_interval, engine::Vec2(0.5f, 2.25f));

  // The shoulders part, measured and drawn by the model's creation.
  ASSERT_EQ(model->anatomy_parts.size(), 1u);
  const AnatomyPart& part = model->anatomy_parts[0];
  EXPECT_EQ(part.Part_type, HumanAnatomyPart::Shoulders_width);
  EXPECT_EQ(&part.Second_joint->Object(), instance.Node("Neck"));
  EXPECT_EQ(part.Min_visible_distance, 30);
  EXPECT_EQ(part.Intermediate_joints.size(), 1u);
  // The shoulders are 0.2 - (-0.2) = 0.4 apart and current_visible_distance is 40, and 0.4 / 40 =
  // 0.01. Moving a shoulder in Instance changes this number.
  EXPECT_NEAR(part.Rigged_ratio_default, 0.01f, 1e-6f);
  ASSERT_NE(part.First_to_second_line_renderer.Get(), nullptr);
  EXPECT_EQ(part.First_to_second_line_renderer->Transform().Parent(),
            model->Anatomy_line_renderer_transform());

  // The standard: the bundle's materials by index, in the given order.
  ASSERT_EQ(model->Model_standards().size(), 1u);
  const ModelQualityStandard* standard = model->Model_standards()[0].Get();
  EXPECT_EQ(standard->Graphics_quality(), GraphicsQualityLevel::High);
  ASSERT_EQ(standard->Specific_renderers().size(), 1u);
  const SpecificRenderer& body = standard->Specific_renderers()[0];
  EXPECT_EQ(&body.Specific_renderer->Object(), instance.Node("Body"));
  EXPECT_FALSE(body.Cast_shadows);
  // Indexes [1, 0] pick Unlit first and Lit second.
  EXPECT_EQ(body.Opaque_materials, (BundleMaterials{instance.materials[1], instance.materials[0]}));

  const ModelVersion* version = instance.root->GetComponent<ModelVersion>();
  ASSERT_NE(version, nullptr);
  EXPECT_EQ(version->Fbx_name(), "Man-Axel-3");
}

// Each description yields the material at the same index, which is what lets quality standards
// refer to materials by number. The two entries differ so that plain and transparent shaders,
// float values and named colors are all covered.
TEST(ModelConfiguration, BundleMaterialsAreMadeLikeTheInstancesOwn) {
  engine::bundle::Template source;
  source.materials.resize(2);
  source.materials[0].shader = "Lit";
  source.materials[0].base_color = {1, 0, 0, 1};
  source.materials[0].floats = {{"_Glossiness", 0.25f}};
  source.materials[1].shader = "Transparent";
  source.materials[1].colors = {{"_TintColor", {0, 1, 0, 0.5f}}};
  const BundleMaterials materials = MakeBundleMaterials(source);
  // Stops here on a wrong count, as the lines below index both entries.
  ASSERT_EQ(materials.size(), 2u);
  EXPECT_EQ(materials[0]->Color(), engine::Vec4(1, 0, 0, 1));
  EXPECT_FLOAT_EQ(materials[0]->GetFloat("_Glossiness"), 0.25f);
  // The description sets only a shader and a tint, so the transparency has to follow from the
  // shader.
  EXPECT_TRUE(materials[1]->Is_transparent());
  EXPECT_EQ(materials[1]->GetColor("_TintColor"), engine::Vec4(0, 1, 0, 0.5f));
}

TEST(ModelConfiguration, MalformedMembersAreSkippedWithAMessage) {
  // One way to break the configuration and what should come of it. By default the model is still
  // made: one bad member costs that member, not the skater.
  struct Case {
    const char* name;
    // Changes a fresh copy of Configuration() in place, so cases cannot affect each other.
    std::function<void(ExtrasValue&)> spoil;
    const char* message;  // part of one message
    bool model_made = true;
    // False passes a null material list instead of the instance's own.
    bool give_materials = true;
  };
  // The fields are filled by position, so the case that withholds materials has to spell out
  // model_made as true to reach the last one. Only a missing model or one of the wrong type
  // prevents the skater from being made.
  const Case cases[] = {
      {"no model", [](ExtrasValue& v) { Remove(v, "model"); }, "velmora has no model", false},
      {"model not an object", [](ExtrasValue& v) { Set(v, "model", N(3)); },
       "velmora.model is not an object", false},
      {"unknown joint node",
       [](ExtrasValue& v) {
         // Replaces the whole Shoulder_L entry, which the shoulders part uses as its first joint,
         // so further messages may follow from this one change.
         Member(v, "anatomy_joints")->array[0] = Obj({{"node", S("Elbow_X")}});
       },
       "no node \"Elbow_X\""},
      {"joint body part not a number",
       [](ExtrasValue& v) { Set(Member(v, "anatomy_joints")->array[1], "body_part", S("neck")); },
       "anatomy_joints[1].body_part is not a whole number"},
      {"tracked node without a joint",
       [](ExtrasValue& v) {
         // Ankle_L exists in the instance but has no joint entry, so this tests a missing joint
         // rather than a missing node.
         Set(*Member(v, "model"), "tracked_joints", Arr({S("Ankle_L"), S("Wrist_R")}));
       },
       "model.tracked_joints[0] names no anatomy joint"},
      {"part joint without a joint",
       [](ExtrasValue& v) { Set(Member(v, "anatomy_parts")->array[0], "second", S("Ankle_L")); },
       "is no anatomy joint"},
      {"part without a first joint",
       [](ExtrasValue& v) { Remove(Member(v, "anatomy_parts")->array[0], "first"); },
       "anatomy_parts[0] has no first joint"},
      {"material index past the list",
       [](ExtrasValue& v) {
         // The reference points into the tree, so the change below reaches the configuration
         // itself. With two materials only 0 and 1 are valid, and 9 is well past the end.
         ExtrasValue& standard = Member(v, "quality_standards")->array[0];
         Set(Member(standard, "specific_renderers")->array[0], "opaque_materials", Arr({N(9)}));
       },
       "no material 9"},
      {"materials not given", [](ExtrasValue&) {}, "the bundle's materials were not given", true,
       false},
      {"identity incomplete", [](ExtrasValue& v) { Remove(*Member(v, "figure_skater"), "spin"); },
       "figure_skater.spin is missing"},
      {"offset of two numbers",
       [](ExtrasValue& v) {
         Set(*Member(v, "model"), "spotlight_offset", Arr({N(1), N(2)}));
       },
       "model.spotlight_offset is not three numbers"},
      {"interval without seconds",
       [](ExtrasValue& v) {
         // The new entry keeps a body part but drops time_interval, so only the seconds are at
         // fault.
         Set(*Member(v, "model"), "trail_time_intervals", Arr({Obj({{"body_part", N(9)}})}));
       },
       "model.trail_time_intervals[0] has no [from, to] seconds"},
      {"renderers not a list",
       [](ExtrasValue& v) { Set(*Member(v, "model"), "renderers", S("Body")); },
       "model.renderers is not a list"},
  };
  for (const Case& c : cases) {
    // Adds the case name to any failure, since all cases share the checks below.
    SCOPED_TRACE(c.name);
    // A new world for each case, because a successful call leaves its model and joints on the
    // nodes.
    Instance instance;
    ExtrasValue velmora = Configuration();
    c.spoil(velmora);
    std::vector<std::string> errors;
    ModelFigureSkater* model = AddSkaterModelFromConfiguration(
        *instance.root, velmora, {}, errors, c.give_materials ? &instance.materials : nullptr);
    EXPECT_EQ(model != nullptr, c.model_made);
    // Looks for the expected text anywhere in any message: one fault may cause several, and their
    // order does not matter here.
    EXPECT_TRUE(std::any_of(errors.begin(), errors.end(), [&](const std::string& e) {
      return e.find(c.message) != std::string::npos;
    })) << (errors.empty() ? std::string("no message") : errors.front());
    if (model) {
      // What is well formed still arrives.
      EXPECT_EQ(model->Avatar_type(), AvatarType::Man);
      // Holds even for the cases that spoil the anatomy part, so the model's creation ran to the
      // point of making this transform.
      EXPECT_NE(model->Anatomy_line_renderer_transform(), nullptr);
    } else {
      // A null result must also mean that no half-made model stays behind on the root.
      EXPECT_EQ(instance.root->GetComponent<Model>(), nullptr);
    }
  }
}

}  // namespace
}  // namespace orvant::velmora
