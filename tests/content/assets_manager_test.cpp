#include "content/assets_manager.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "content/assets_properties.h"
#include "core/model_figure_skater_details.h"
#include "engine/animation/animator.h"
#include "engine/core/scene_object.h"
#include "engine/core/world.h"
#include "model/anatomy_joint.h"
#include "model/human_trail_emitter.h"
#include "model/model_figure_skater.h"
#include "tests/content/color_expectations.h"

namespace orvant::velmora {
namespace {

namespace engine = ::velmora::engine;

using engine::Vec4;

using testing_colors::ExpectColor;
using testing_colors::Rgb;

// A kit template: an emitter of `part` on an object of its own.
TrailEmitterFactory EmitterOf(BodyPart part, TrailVisualizationMode mode) {
  return [part, mode](engine::World& world) {
    auto* emitter = world.CreateObject("Made Emitter")->AddComponent<HumanTrailEmitter>(part);
    emitter->visualization_mode = mode;
    return emitter;
  };
}

class AssetsManagerTest : public ::testing::Test {
 protected:
  engine::World world;
  engine::World::Scope scope{world};
  AssetsProperties* properties =
      world.CreateObject("Element Properties")->AddComponent<AssetsProperties>();
  AssetsManager* manager = world.CreateObject("Assets Manager")->AddComponent<AssetsManager>();
};

TEST_F(AssetsManagerTest, DefaultGroupsHoldTheCatalogueAndFourTrailKits) {
  ASSERT_EQ(manager->Avatar_groups_length(), 3u);
  const AvatarType types[] = {AvatarType::Dummy, AvatarType::Man, AvatarType::Woman};
  for (int32_t i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    const AvatarGroup* group = manager->GetAvatarGroup(i);
    ASSERT_NE(group, nullptr);
    EXPECT_EQ(group->Avatar_type, types[i]);
    EXPECT_EQ(group->Model_elements.size(), 25u);
    EXPECT_TRUE(group->Has_asset_bundle_elements());
    for (const ModelElement& element : group->Model_elements)
      EXPECT_EQ(element.Avatar_type, types[i]);
    ASSERT_EQ(group->Model_trails.size(), 4u);
    EXPECT_EQ(group->Model_trails[2].Body_part, BodyPart::LAnkle);
    EXPECT_EQ(manager->GetModelStandard(types[i]), nullptr);
  }
  EXPECT_EQ(manager->GetAvatarGroup(-1), nullptr);
  EXPECT_EQ(manager->GetAvatarGroup(3), nullptr);
}

TEST_F(AssetsManagerTest, GroupByTypeFallsBackToTheFirstGroup) {
  EXPECT_EQ(manager->GetAvatarGroup(AvatarType::Woman), manager->GetAvatarGroup(2));
  EXPECT_EQ(manager->GetAvatarGroup(AvatarType::Auto), manager->GetAvatarGroup(0));
  EXPECT_EQ(manager->GetAvatarGroup(AvatarType::Girl), manager->GetAvatarGroup(0));
  ModelElement element;
  element.Avatar_type = AvatarType::Man;
  EXPECT_EQ(manager->GetAvatarGroup(element), manager->GetAvatarGroup(1));
  manager->avatar_groups.clear();
  EXPECT_EQ(manager->GetAvatarGroup(AvatarType::Dummy), nullptr);
  EXPECT_EQ(manager->GetModelElement(AvatarType::Dummy, FigureSkatingAction::Axel,
                                     FigureSkatingFeature::Jump_1_Turn, FigureSkatingOption::None),
            nullptr);
}

TEST_F(AssetsManagerTest, CatalogueEntryMatchesActionFeatureAndOption) {
  ModelElement* lutz =
      manager->GetModelElement(AvatarType::Man, FigureSkatingAction::Lutz,
                               FigureSkatingFeature::Jump_3_Turns, FigureSkatingOption::None);
  ASSERT_NE(lutz, nullptr);
  EXPECT_EQ(lutz->Avatar_type, AvatarType::Man);
  EXPECT_EQ(lutz->Action, FigureSkatingAction::Lutz);
  EXPECT_EQ(lutz->Feature, FigureSkatingFeature::Jump_3_Turns);
  // The entry itself, so the content can mark it.
  EXPECT_EQ(lutz, &manager->GetAvatarGroup(AvatarType::Man)->Model_elements[15]);

  EXPECT_EQ(
      manager->GetModelElement(AvatarType::Man, FigureSkatingAction::Lutz,
                               FigureSkatingFeature::Jump_3_Turns, FigureSkatingOption::Study),
      nullptr);
  EXPECT_EQ(manager->GetModelElement(AvatarType::Man, FigureSkatingAction::Flip,
                                     FigureSkatingFeature::Waltz_jump, FigureSkatingOption::None),
            nullptr);

  auto* details = world.CreateObject("Details")->AddComponent<ModelFigureSkaterDetails>();
  details->Avatar(AvatarType::Woman);
  details->Action(FigureSkatingAction::Axel);
  details->Feature(FigureSkatingFeature::Waltz_jump);
  ModelElement* waltz = manager->GetModelElement(details);
  ASSERT_NE(waltz, nullptr);
  EXPECT_EQ(waltz->Avatar_type, AvatarType::Woman);
  EXPECT_EQ(waltz->Feature, FigureSkatingFeature::Waltz_jump);
  EXPECT_EQ(manager->GetModelElement(nullptr), nullptr);
}

TEST_F(AssetsManagerTest, AvatarColoursStayInsideThePalette) {
  manager->SetAvatarColor(AvatarType::Man, 3);
  EXPECT_EQ(manager->GetAvatarGroup(AvatarType::Man)->Avatar_color_index, 3);
  ExpectColor(manager->GetAvatarColor(AvatarType::Man), Rgb(255, 225, 75));
  manager->SetAvatarColor(AvatarType::Man, 9);
  EXPECT_EQ(manager->GetAvatarGroup(AvatarType::Man)->Avatar_color_index, 0);
  ExpectColor(manager->GetAvatarColor(AvatarType::Man), Rgb(60, 55, 55));
  ExpectColor(manager->GetAvatarColor(int32_t{7}), Rgb(60, 55, 55));
  ExpectColor(manager->GetAvatarColor(int32_t{6}), Rgb(195, 190, 175));

  // The dummy records its strips in grey, the others in the first colour.
  ExpectColor(manager->GetAvatarRecordingColor(AvatarType::Dummy), Rgb(128, 128, 128));
  ExpectColor(manager->GetAvatarRecordingColor(AvatarType::Woman), Rgb(0, 0, 0));

  // A type without a group: white, and nothing is stored anywhere.
  manager->SetAvatarColor(AvatarType::Boy, 2);
  ExpectColor(manager->GetAvatarColor(AvatarType::Boy), Vec4(1.0f));
  ExpectColor(manager->GetAvatarRecordingColor(AvatarType::Boy), Vec4(1.0f));
  for (const AvatarGroup& group : manager->avatar_groups) EXPECT_NE(group.Avatar_color_index, 2);

  // The element properties' palette is the one used.
  properties->avatar_colors = {Rgb(1, 2, 3), Rgb(4, 5, 6)};
  manager->SetAvatarColor(AvatarType::Woman, 3);
  EXPECT_EQ(manager->GetAvatarGroup(AvatarType::Woman)->Avatar_color_index, 0);
  manager->SetAvatarColor(AvatarType::Woman, 1);
  ExpectColor(manager->GetAvatarColor(AvatarType::Woman), Rgb(4, 5, 6));
}

TEST_F(AssetsManagerTest, StoredAvatarChoicesFollowTheGroups) {
  manager->avatar_groups[1].Avatar_color_key = "VELMORA_Man_Color";
  manager->Avatar_color_index(1, 5);
  manager->Avatar_color_index(2, 9);
  manager->Avatar_color_index(3, 4);  // no such group
  const std::vector<StoredColorChoice> choices = manager->Avatar_color_choices();
  ASSERT_EQ(choices.size(), 3u);
  EXPECT_EQ(choices[1].key_name, "VELMORA_Man_Color");
  EXPECT_EQ(choices[1].color_index, 5);
  EXPECT_EQ(choices[2].color_index, 0);
  EXPECT_EQ(choices[0].color_index, 0);
}

TEST_F(AssetsManagerTest, TrailEmittersAreMadeFromTheGroupsKits) {
  AvatarGroup& man = *manager->GetAvatarGroup(AvatarType::Man);
  man.Model_trails[0].Trail_emitter_prefab =
      EmitterOf(BodyPart::LWrist, TrailVisualizationMode::Always);
  man.Model_trails[0].Trail_emitter_name = "Trail Emitter LWrist";

  const TrailKit* kit =
      manager->GetTrailEmitterPrefab(AvatarType::Man, BodyPart::LWrist, FigureSkatingOption::Study);
  EXPECT_EQ(kit, &man.Model_trails[0]);  // every option shares the kits
  HumanTrailEmitter* emitter = manager->CreateTrailEmitter(world, AvatarType::Man, BodyPart::LWrist,
                                                           FigureSkatingOption::None);
  ASSERT_NE(emitter, nullptr);
  EXPECT_EQ(emitter->Object().Name(), "Trail Emitter LWrist");
  EXPECT_EQ(emitter->Body_part(), BodyPart::LWrist);

  // A kit without a template, a body part without a kit.
  EXPECT_EQ(manager->CreateTrailEmitter(world, AvatarType::Man, BodyPart::RWrist,
                                        FigureSkatingOption::None),
            nullptr);
  EXPECT_EQ(
      manager->GetTrailEmitterPrefab(AvatarType::Man, BodyPart::Head, FigureSkatingOption::None),
      nullptr);
}

TEST_F(AssetsManagerTest, SkaterWithoutEmittersTakesTheKitsInItsTrailColours) {
  properties->SetTrailColor(BodyPart::RAnkle, 2);
  for (AvatarGroup& group : manager->avatar_groups) {
    group.Model_trails[1].Trail_emitter_prefab =
        EmitterOf(BodyPart::RWrist, TrailVisualizationMode::Always);
    group.Model_trails[3].Trail_emitter_prefab =
        EmitterOf(BodyPart::RAnkle, TrailVisualizationMode::Surface);
  }
  engine::SceneObject* skater = world.CreateObject("Woman(Clone)");
  skater->SetActive(false);
  engine::SceneObject* base = world.CreateObject("Base", skater);
  std::vector<engine::WeakRef<AnatomyJoint>> joints;
  for (BodyPart part : {BodyPart::RWrist, BodyPart::RAnkle, BodyPart::Head}) {
    auto* joint = world.CreateObject("Joint", base)->AddComponent<AnatomyJoint>();
    joint->body_part = part;
    joints.push_back(joint);
  }
  auto* model = skater->AddComponent<ModelFigureSkater>();
  model->avatar_type = AvatarType::Woman;
  model->model_base_transform = base;
  model->animator = skater->AddComponent<engine::animation::Animator>();
  model->anatomy_joints = joints;
  skater->SetActive(true);

  auto* wrist = dynamic_cast<HumanTrailEmitter*>(model->Hand_right_trail_emitter());
  auto* ankle = dynamic_cast<HumanTrailEmitter*>(model->Foot_right_trail_emitter());
  ASSERT_NE(wrist, nullptr);
  ASSERT_NE(ankle, nullptr);
  EXPECT_EQ(wrist->Parent_model(), model);
  EXPECT_EQ(wrist->Transform().Parent(), joints[0]->Joint_transform());
  EXPECT_EQ(ankle->Trail_holder_transform()->Object().Name(), "Trail Holder for Woman RAnkle");
  ExpectColor(ankle->Trail_color(), Rgb(255, 25, 0));
  ExpectColor(ankle->Trail_material()->Color(), Rgb(255, 25, 0));
  ExpectColor(wrist->Trail_color(), Rgb(0, 0, 0));
  // The head has no kit: its slot stays empty.
  EXPECT_EQ(model->trail_emitters[2].Get(), nullptr);
}

TEST_F(AssetsManagerTest, ReferenceModelIsReadWhileItLives) {
  engine::SceneObject* object = world.CreateObject("Man Standard");
  object->SetActive(false);
  auto* standard = object->AddComponent<ModelFigureSkater>();
  standard->avatar_type = AvatarType::Man;
  standard->feature = FigureSkatingFeature::Standard;
  manager->GetAvatarGroup(AvatarType::Man)->Quality_standard = standard;
  EXPECT_EQ(manager->GetModelStandard(AvatarType::Man), standard);
  EXPECT_EQ(manager->GetModelStandard(AvatarType::Woman), nullptr);
  world.Destroy(object);
  world.Frame(0.125f);
  EXPECT_EQ(manager->GetModelStandard(AvatarType::Man), nullptr);
}

}  // namespace
}  // namespace orvant::velmora
