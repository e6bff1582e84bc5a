#pragma once

// CanvasGroup: settings for a whole subtree. Alpha multiplies into every graphic
// below (nested groups multiply); a non-interactable group disables the controls
// below; a group that does not block raycasts makes its graphics invisible to
// pointer hit tests.

#include "engine/core/component.h"

namespace velmora::engine::ui {

class CanvasGroup : public Component {
 public:
  float Alpha() const { return alpha_; }
  void Alpha(float alpha) { alpha_ = alpha < 0.0f ? 0.0f : (alpha > 1.0f ? 1.0f : alpha); }
  bool Interactable() const { return interactable_; }
  void Interactable(bool interactable) { interactable_ = interactable; }
  bool Blocks_raycasts() const { return blocks_raycasts_; }
  void Blocks_raycasts(bool blocks) { blocks_raycasts_ = blocks; }

  // Enabled groups are known to the UiSystem, so objects without a group above
  // them pay nothing for groups.
  void OnEnabled() override;
  void OnDisabled() override;

 private:
  float alpha_ = 1.0f;
  bool interactable_ = true;
  bool blocks_raycasts_ = true;
};

// Whether `object` sits under no non-interactable CanvasGroup.
bool GroupsAllowInteraction(SceneObject& object);

}  // namespace velmora::engine::ui
