// The frame loop of a World, written once. Each frame, in this order:
//
//   1. Host events        FrameStage::Host_events hooks (the host's per-frame work;
//                         the application's input manager is an ordinary early
//                         component and reads World::Input() in its OnUpdate).
//   2. Pending starts     OnStart of components that became active and enabled since
//                         the last frame (OnCreated/OnEnabled already ran when they were
//                         added or activated). Components added here start here too.
//   3. Update             OnUpdate of started, active and enabled components, in
//                         creation order. Components added during this pass start at
//                         the next frame's step 2.
//   4. Task resumption    tasks whose frame, time or predicate wait is over.
//   5. Animation          OnAnimate of components (the state animator), then
//                         FrameStage::Animation hooks (skinned animation).
//   6. Late update        OnLateUpdate: after animation, before contacts and rendering.
//   7. Trigger contacts   FrameStage::Physics_contacts hooks (OnTriggerEnter/Exit).
//   8. Rendering          FrameStage::Render hooks (cameras by depth, then canvases).
//   9. End of frame       FrameStage::End_of_frame hooks, then tasks waiting for
//                         EndOfFrame().
//  10. Destruction        objects and components passed to Destroy: OnDisabled (if
//                         enabled), then OnDestroyed, children before their parent;
//                         they leave every list and the Instance registry, and their
//                         weak handles read null.
//  11. Level switch       a requested level: every object not kept is destroyed the
//                         same way, then the level's builder runs.

#include "engine/core/check.h"
#include "engine/core/world.h"

namespace velmora::engine {

void World::Frame(float dt) {
  VELMORA_CHECK_OR_RETURN(!in_frame_);  // Frame is not re-entrant
  Scope scope(*this);
  in_frame_ = true;
  past_end_of_frame_ = false;
  time_.BeginFrame(dt);

  RunHooks(FrameStage::Host_events);
  RunPendingStarts();
  RunUpdates();
  tasks_.ResumeFrameWaits();
  RunAnimation();
  RunLateUpdates();
  RunHooks(FrameStage::Physics_contacts);
  RunHooks(FrameStage::Render);
  RunHooks(FrameStage::End_of_frame);
  past_end_of_frame_ = true;
  tasks_.ResumeEndOfFrameWaits();
  RunDeferredDestruction();
  RunLevelSwitch();

  in_frame_ = false;
}

void World::RunHooks(FrameStage stage) {
  ++hooks_running_;
  const std::size_t count = hooks_.size();  // hooks added now run from the next frame
  for (std::size_t i = 0; i < count; ++i) {
    Hook* hook = hooks_[i].get();
    if (hook->stage == stage && !hook->removed) hook->function(*this);
  }
  if (--hooks_running_ == 0) {
    std::erase_if(hooks_, [](const std::unique_ptr<Hook>& h) { return h->removed; });
  }
}

void World::RunPendingStarts() {
  std::vector<Component*> waiting;
  for (std::size_t i = 0; i < pending_start_.size(); ++i) {
    Component* c = pending_start_[i];
    if (c->started_ || c->destroying_) continue;
    if (!c->hooks_enabled_) {
      waiting.push_back(c);  // inactive or disabled: starts once it is active and enabled
      continue;
    }
    c->started_ = true;
    c->OnStart();
  }
  pending_start_ = std::move(waiting);
}

void World::RunUpdates() {
  const std::size_t count = components_.size();
  for (std::size_t i = 0; i < count; ++i) {
    Component* c = components_[i];
    if (c && c->started_ && c->hooks_enabled_) c->OnUpdate();
  }
}

void World::RunAnimation() {
  const std::size_t count = components_.size();
  for (std::size_t i = 0; i < count; ++i) {
    Component* c = components_[i];
    if (c && c->started_ && c->hooks_enabled_) c->OnAnimate();
  }
  RunHooks(FrameStage::Animation);
}

void World::RunLateUpdates() {
  const std::size_t count = components_.size();
  for (std::size_t i = 0; i < count; ++i) {
    Component* c = components_[i];
    if (c && c->started_ && c->hooks_enabled_) c->OnLateUpdate();
  }
}

void World::RunDeferredDestruction() {
  // Hooks may request more destruction; loop until nothing is left.
  while (!destroy_components_.empty() || !destroy_objects_.empty()) {
    for (std::size_t i = 0; i < destroy_components_.size(); ++i) {
      Component* c = destroy_components_[i];
      if (!c) continue;
      destroy_components_[i] = nullptr;
      DestroyComponentNow(*c);
    }
    destroy_components_.clear();
    for (std::size_t i = 0; i < destroy_objects_.size(); ++i) {
      SceneObject* object = destroy_objects_[i];
      if (!object) continue;
      destroy_objects_[i] = nullptr;
      DestroyObjectNow(*object);
    }
    destroy_objects_.clear();
  }
  CompactLists();
}

void World::RunLevelSwitch() {
  if (!level_pending_) return;
  if (pending_async_) {
    LevelLoad::State& load = *pending_async_;
    if (load.steps < 3) {
      ++load.steps;
      load.progress = 0.3f * static_cast<float>(load.steps);
      if (load.steps == 3) load.progress = 0.9f;
      return;
    }
    if (!load.allow_activation) return;
  }
  const std::string name = pending_level_;
  std::shared_ptr<LevelLoad::State> async = std::move(pending_async_);
  pending_async_ = nullptr;
  level_pending_ = false;
  SwitchLevel(name);
  CompactLists();
  if (async) {
    async->progress = 1.0f;
    async->done = true;
  }
}

}  // namespace velmora::engine
