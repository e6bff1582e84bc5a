#pragma once

// ActionsChainControl: records which nested menus were opened, as paths of
// sibling indices from each opened item up to the root, and re-opens them in
// order by clicking the buttons of the ActionActivityControls along each path.

#include <vector>

#include "engine/core/component.h"
#include "engine/core/weak_ref.h"

namespace velmora::engine {
class Transform;
}

namespace orvant::velmora::modules::generic {

namespace engine = ::velmora::engine;

enum class ChainWorkingMode { Saving = 0, Restoring = 1 };

class ActionsChainControl : public engine::Component {
 public:
  engine::WeakRef<engine::SceneObject> root_chain_transform;
  ChainWorkingMode working_mode = ChainWorkingMode::Saving;
  // Each path lists sibling indices from the item upwards.
  std::vector<std::vector<int>> chain_actions;

  bool Is_empty() const { return chain_actions.empty(); }
  bool Is_saving() const { return working_mode == ChainWorkingMode::Saving; }
  bool Is_restoring() const { return working_mode == ChainWorkingMode::Restoring; }

  // The top of every path (exclusive); none makes the scene root the top.
  virtual engine::Transform* GetRootTransform() { return nullptr; }

  // Records the path of `item` (only while saving).
  void RegisterItem(engine::SceneObject& item);
  // Drops the last path, when there is one.
  void RemoveLastItem(bool invoke_items);
  // Walks every path from the top down, clicking each step's activity button.
  // A path whose next child no longer exists stops there; the later paths run.
  void RestoreHierarchyState();
};

}  // namespace orvant::velmora::modules::generic
