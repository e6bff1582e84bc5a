// The menu chain: recorded paths re-open nested menus in order; a path whose
// child is gone stops there and the later paths still run.

#include "ui/actions_chain_control.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/scene_object.h"
#include "engine/ui/button.h"
#include "tests/ui/ui_test_world.h"
#include "ui/action_activity_control.h"

namespace orvant::velmora::modules::generic {
namespace {

using testing::UiTestWorld;

class RootedChain : public ActionsChainControl {
 public:
  engine::Transform* GetRootTransform() override {
    engine::SceneObject* root = root_chain_transform.Get();
    return root != nullptr ? &root->Transform() : nullptr;
  }
};

struct ChainFixture {
  ChainFixture() {
    root = scene.world.CreateObject("Menu");
    chain = root->AddComponent<RootedChain>();
    chain->root_chain_transform = root;
    scene.world.CreateObject("Spacer", root);
    engine::SceneObject* settings = Opener("Settings", root);  // index 1
    Opener("Spacer", settings);
    language = Opener("Language", settings);  // index 1 under Settings
    help = Opener("Help", root);              // index 2
  }
  // A menu entry whose button opens it (and records the opening while saving).
  engine::SceneObject* Opener(const char* name, engine::SceneObject* parent) {
    engine::SceneObject* object = scene.world.CreateObject(name, parent);
    object->AddComponent<ActionActivityControl>();
    auto* button = object->AddComponent<engine::ui::Button>();
    button->On_click().AddListener([this, object] {
      opened.push_back(object->Name());
      chain->RegisterItem(*object);
    });
    return object;
  }

  UiTestWorld scene;
  engine::SceneObject* root = nullptr;
  RootedChain* chain = nullptr;
  engine::SceneObject* language = nullptr;
  engine::SceneObject* help = nullptr;
  std::vector<std::string> opened;
};

TEST(ActionsChainControl, RecordsPathsUpwardsAndRestoresThemDownwards) {
  ChainFixture f;
  f.chain->RegisterItem(*f.language);
  f.chain->RegisterItem(*f.help);
  ASSERT_EQ(f.chain->chain_actions.size(), 2u);
  EXPECT_EQ(f.chain->chain_actions[0], (std::vector<int>{1, 1}));
  EXPECT_EQ(f.chain->chain_actions[1], (std::vector<int>{2}));

  f.chain->RestoreHierarchyState();
  EXPECT_EQ(f.opened, (std::vector<std::string>{"Settings", "Language", "Help"}));
  EXPECT_TRUE(f.chain->Is_saving());
  EXPECT_EQ(f.chain->chain_actions.size(), 2u) << "clicks while restoring record nothing";

  f.chain->RemoveLastItem(true);
  EXPECT_EQ(f.chain->chain_actions.size(), 1u);
  f.chain->RemoveLastItem(false);
  f.chain->RemoveLastItem(false);  // empty: nothing
  EXPECT_TRUE(f.chain->Is_empty());
}

TEST(ActionsChainControl, RestoreStopsAPathAtTheFirstMissingChild) {
  ChainFixture f;
  f.chain->chain_actions = {
      {1, 5}, {1, 9, 4}, {2}};  // paths list indices upwards: top-level 5 and 4 are gone
  f.chain->RestoreHierarchyState();
  EXPECT_EQ(f.opened, (std::vector<std::string>{"Help"}));
  f.opened.clear();
  f.chain->chain_actions = {{7, 1}, {2}};  // Settings exists, its child 7 does not
  f.chain->RestoreHierarchyState();
  EXPECT_EQ(f.opened, (std::vector<std::string>{"Settings", "Help"}));
}

}  // namespace
}  // namespace orvant::velmora::modules::generic
