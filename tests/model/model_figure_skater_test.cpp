/*
 * Checks how a version record names its scene object and what identity a figure skater reports.
 * Make configures the components on an inactive object in a small world and then activates it.
 * AssignModelName then sets a name that the tests read back from both the record and the object.
 * Without a naming component in the world, the name is put together from the skater's avatar,
 * action, feature and option; with one, the answer of GetModelName decides.
 */
#include "model/model_figure_skater.h"

#include <gtest/gtest.h>

#include <string>

#include "engine/core/scene_object.h"
#include "engine/core/world.h"
#include "model/model_version.h"

namespace orvant::velmora {
namespace {

namespace engine = ::velmora::engine;

// The content manager's naming of the running generation.
class FakeNaming : public engine::Component, public ModelNamingLink {
 public:
  std::string GetModelName(AvatarType avatar, FigureSkatingAction, FigureSkatingFeature,
                           FigureSkatingOption) const override {
    // The answer depends on the avatar alone, so one fake serves both outcomes of the naming test:
    // Man is renamed, Woman is not.
    return avatar == AvatarType::Man ? "Man" : "";
  }
};

struct Named {
  engine::World world;
  // Built from the world, so it has to be declared after it; members are destroyed in reverse
  // order, which ends the scope first.
  engine::World::Scope scope{world};

  // A skater object named "Instance" with a version record and, unless
  // `without_skater`, a figure skater of that identity.
  ModelVersion* Make(AvatarType avatar, FigureSkatingAction action, FigureSkatingFeature feature,
                     FigureSkatingOption option, bool without_skater = false) {
    engine::SceneObject* root = world.CreateObject("Instance");
    root->SetActive(false);
    if (!without_skater) {
      auto* skater = root->AddComponent<ModelFigureSkater>();
      skater->animation_type = ModelAnimationType::None;
      skater->avatar_type = avatar;
      skater->action = action;
      skater->feature = feature;
      skater->option = option;
    }
    auto* version = root->AddComponent<ModelVersion>();
    root->SetActive(true);
    // The component belongs to the object in `world`, so the pointer must not be used after this
    // Named is gone.
    return version;
  }
};

TEST(ModelVersion, NamesTheObjectAfterItsElement) {
  struct Case {
    AvatarType avatar;
    FigureSkatingAction action;
    FigureSkatingFeature feature;
    FigureSkatingOption option;
    const char* name;
  };
  // The parts are joined by single blanks in the order avatar, action, feature, option. An option
  // of None adds neither text nor blank, while Study adds " Study".
  const Case cases[] = {
      {AvatarType::Woman, FigureSkatingAction::Axel, FigureSkatingFeature::Jump_2_Turns,
       FigureSkatingOption::None, "Woman AXEL 2 Turns"},
      {AvatarType::Woman, FigureSkatingAction::Axel, FigureSkatingFeature::Jump_2_Turns,
       FigureSkatingOption::Study, "Woman AXEL 2 Turns Study"},
      {AvatarType::Man, FigureSkatingAction::ToeLoop, FigureSkatingFeature::Waltz_jump,
       FigureSkatingOption::None, "Man TOE LOOP Waltz Jump"},
      // No action text: two blanks in a row; Muscles has no text: a closing blank.
      {AvatarType::Dummy, FigureSkatingAction::Idle, FigureSkatingFeature::Standard,
       FigureSkatingOption::Muscles, "Dummy  Standard "},
  };
  for (const Case& c : cases) {
    // A new world for each row, so no object of an earlier row can affect the name.
    Named named;
    ModelVersion* version = named.Make(c.avatar, c.action, c.feature, c.option);
    version->AssignModelName();
    EXPECT_EQ(version->Model_name(), c.name);
    EXPECT_EQ(version->Object().Name(), c.name);
  }
}

TEST(ModelVersion, FollowsTheGenerationsNamingAndKeepsTheNameWhenEmpty) {
  Named named;
  named.world.CreateObject("Content")->AddComponent<FakeNaming>();
  ModelVersion* man = named.Make(AvatarType::Man, FigureSkatingAction::Lutz,
                                 FigureSkatingFeature::Jump_3_Turns, FigureSkatingOption::None);
  man->AssignModelName();
  EXPECT_EQ(man->Object().Name(), "Man");
  ModelVersion* woman = named.Make(AvatarType::Woman, FigureSkatingAction::Lutz,
                                   FigureSkatingFeature::Jump_3_Turns, FigureSkatingOption::None);
  woman->AssignModelName();
  // "Instance" is the name Make gave the object, so this shows that it was not renamed.
  EXPECT_EQ(woman->Object().Name(), "Instance");

  // Without a figure skater the configured model name is used as it stands.
  ModelVersion* plain = named.Make(AvatarType::Man, FigureSkatingAction::None,
                                   FigureSkatingFeature::None, FigureSkatingOption::None, true);
  // Make drops the identity arguments when there is no skater, and the fake naming is still in the
  // world: Man would give "Man" if it were asked.
  plain->model_name = "Ice Mannequin";
  plain->AssignModelName();
  EXPECT_EQ(plain->Object().Name(), "Ice Mannequin");
}

TEST(ModelFigureSkater, IdentityDefaultsAndTheStandardFeature) {
  Named named;
  ModelVersion* version = named.Make(AvatarType::Dummy, FigureSkatingAction::None,
                                     FigureSkatingFeature::None, FigureSkatingOption::None);
  const ModelFigureSkater* skater = version->Object().GetComponent<ModelFigureSkater>();
  EXPECT_EQ(skater->Feature(), FigureSkatingFeature::None);
  // Pins the number behind None, which the enum comparison above would not notice changing.
  EXPECT_EQ(static_cast<int>(skater->Feature()), -1);
  EXPECT_EQ(skater->Spin(), FigureSkatingSpin::Counterclockwise);
  EXPECT_FALSE(skater->Is_standard());
  // Belongs to no scene object: Is_standard and Content_option answer from the fields alone.
  ModelFigureSkater standard;
  standard.feature = FigureSkatingFeature::Standard;
  EXPECT_TRUE(standard.Is_standard());
  standard.option = FigureSkatingOption::Study;
  EXPECT_EQ(standard.Content_option(), FigureSkatingOption::Study);
}

}  // namespace
}  // namespace orvant::velmora
