/*
 * Keeps the UiSystem's record of enabled groups and masks up to date as these components are
 * switched on and off, and answers from the groups whether an object may be interacted with.
 */
#include "engine/ui/canvas_group.h"

#include <typeinfo>

#include "engine/core/scene_object.h"
#include "engine/core/transform.h"
#include "engine/core/world.h"
#include "engine/ui/rect_mask.h"
#include "engine/ui/ui_system.h"

namespace velmora::engine::ui {

namespace {
UiSystem* SystemOf(engine::World& world) {
  return static_cast<UiSystem*>(world.Instances().Lookup(typeid(UiSystem)));
}
}  // namespace

void CanvasGroup::OnEnabled() {
  if (UiSystem* system = SystemOf(World())) system->RegisterGroup(*this);
}
void CanvasGroup::OnDisabled() {
  if (UiSystem* system = SystemOf(World())) system->UnregisterGroup(*this);
}
void RectMask::OnEnabled() {
  if (UiSystem* system = SystemOf(World())) system->RegisterMask(*this);
}
void RectMask::OnDisabled() {
  if (UiSystem* system = SystemOf(World())) system->UnregisterMask(*this);
}

bool GroupsAllowInteraction(SceneObject& object) {
  // One blocking group above the object is enough; an interactable group nested inside it does not
  // lift the block. Without a UiSystem, interaction is allowed.
  UiSystem* system = SystemOf(object.World());
  if (system == nullptr) return true;
  for (CanvasGroup* group : system->Groups()) {
    if (!group->Interactable() && object.Transform().IsChildOf(group->Transform())) return false;
  }
  return true;
}

}  // namespace velmora::engine::ui
