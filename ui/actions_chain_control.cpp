#include "ui/actions_chain_control.h"

#include "engine/core/scene_object.h"
#include "engine/core/transform.h"
#include "engine/core/world.h"
#include "engine/ui/button.h"
#include "ui/action_activity_control.h"

namespace orvant::velmora::modules::generic {

namespace {
// Index among the children of the parent, or among the World's roots at the top.
int IndexUnder(engine::Transform& transform, engine::World& world) {
  if (transform.Parent() != nullptr) return transform.Sibling_index();
  const std::vector<engine::SceneObject*> roots = world.Root_objects();
  for (std::size_t i = 0; i < roots.size(); ++i) {
    if (roots[i] == &transform.Object()) return static_cast<int>(i);
  }
  return -1;
}

engine::SceneObject* ChildAt(engine::Transform* parent, int index, engine::World& world) {
  if (index < 0) return nullptr;
  if (parent == nullptr) {
    const std::vector<engine::SceneObject*> roots = world.Root_objects();
    return static_cast<std::size_t>(index) < roots.size() ? roots[static_cast<std::size_t>(index)]
                                                          : nullptr;
  }
  const auto& children = parent->Children();
  return static_cast<std::size_t>(index) < children.size()
             ? &children[static_cast<std::size_t>(index)]->Object()
             : nullptr;
}
}  // namespace

void ActionsChainControl::RegisterItem(engine::SceneObject& item) {
  if (working_mode != ChainWorkingMode::Saving) return;
  engine::Transform* root = GetRootTransform();
  std::vector<int>& path = chain_actions.emplace_back();
  for (engine::Transform* t = &item.Transform(); t != nullptr && t != root; t = t->Parent()) {
    path.push_back(IndexUnder(*t, World()));
  }
}

void ActionsChainControl::RemoveLastItem(bool /*invoke_items*/) {
  // Walking the path first has no effect of its own, so dropping it is all.
  if (!chain_actions.empty()) chain_actions.pop_back();
}

void ActionsChainControl::RestoreHierarchyState() {
  engine::Transform* root = GetRootTransform();
  working_mode = ChainWorkingMode::Restoring;
  // Clicks may register items; they are ignored while restoring, so the list
  // does not change under the walk. Copy anyway: a click may remove paths.
  const std::vector<std::vector<int>> paths = chain_actions;
  for (const std::vector<int>& path : paths) {
    engine::Transform* current = root;
    for (auto it = path.rbegin(); it != path.rend(); ++it) {
      engine::SceneObject* child = ChildAt(current, *it, World());
      if (child == nullptr) break;  // the menu below is gone: nothing further to open
      if (child->GetComponent<ActionActivityControl>() != nullptr) {
        if (auto* button = child->GetComponent<engine::ui::Button>()) button->On_click().Invoke();
      }
      current = &child->Transform();
    }
  }
  working_mode = ChainWorkingMode::Saving;
}

}  // namespace orvant::velmora::modules::generic
