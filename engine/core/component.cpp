/*
 * Turns changes in a component's enabled flag and its object's activity into hook calls.
 * SetEnabled goes through SyncHooks, which compares the wanted state with created_ and
 * hooks_enabled_ and runs just the hooks that are due. StartTask and StopAllTasks reach the
 * scheduler through World(), so they need an attached component.
 */
#include "engine/core/component.h"

#include <cstdlib>

#include "engine/core/check.h"
#include "engine/core/scene_object.h"
#include "engine/core/world.h"

namespace velmora::engine {

SceneObject& Component::Object() const {
  if (object_ == nullptr) {
    // Not yet attached (still in its constructor): there is no object to hand out,
    // so even a release build cannot go on past the report.
    VELMORA_CHECK(object_ != nullptr);
    std::abort();
  }
  return *object_;
}

Transform& Component::Transform() const { return Object().Transform(); }

World& Component::World() const { return Object().World(); }

void Component::SetEnabled(bool enabled) {
  if (enabled_ == enabled) return;
  enabled_ = enabled;
  if (object_) SyncHooks();
}

bool Component::Is_active_and_enabled() const {
  return enabled_ && object_ != nullptr && object_->Active_in_hierarchy();
}

bool Component::Can_run_tasks() const { return Is_active_and_enabled() && !destroying_; }

TaskHandle Component::StartTask(Task task) { return World().Tasks().Start(*this, std::move(task)); }

void Component::StopAllTasks() { World().Tasks().StopAll(*this); }

void Component::SyncHooks() {
  if (destroying_ || object_ == nullptr) return;
  if (!created_ && object_->Active_in_hierarchy()) {
    // Set before the hook, so a nested SyncHooks, say from SetEnabled inside OnCreated, cannot run
    // OnCreated twice.
    created_ = true;
    OnCreated();
    if (destroying_) return;
  }
  if (!created_) return;
  // Read after OnCreated, so a component that disabled itself there gets no OnEnabled.
  const bool want = Is_active_and_enabled();
  if (want && !hooks_enabled_) {
    hooks_enabled_ = true;
    OnEnabled();
  } else if (!want && hooks_enabled_) {
    hooks_enabled_ = false;
    World().Tasks().StopAll(*this);
    OnDisabled();
  }
}

}  // namespace velmora::engine
