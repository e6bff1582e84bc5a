/*
 * Keeps a world's objects and components in creation-ordered lists, answers lookups over them and
 * tears them down. Destroy only flags and queues a target; DestroyObjectNow and
 * DestroyComponentNow do the real teardown, and both go through EndComponent for the hooks.
 * Teardown leaves null slots in the lists, so index loops already walking them stay valid, and
 * CompactLists later closes the gaps and renumbers. Level requests are recorded by RequestLevel,
 * while SwitchLevel destroys the roots not kept, flushes the destruction queue and then runs the
 * builder.
 */
#include "engine/core/world.h"

#include <algorithm>

#include "engine/core/check.h"
#include "engine/core/diagnostics.h"

namespace velmora::engine {
namespace {
// One slot per thread; Scope saves and restores it, so scopes nest and must end in reverse order.
thread_local World* current_world = nullptr;
}  // namespace

const std::string& LevelLoad::Level_name() const {
  // The function returns a reference, so an empty handle needs a string that outlives the call.
  static const std::string empty;
  return state_ ? state_->name : empty;
}

World* World::Current() { return current_world; }

World::Scope::Scope(World& world) : previous_(current_world) { current_world = &world; }
World::Scope::~Scope() { current_world = previous_; }

World::World()
    : instances_([this](bool (*match)(const Component*)) { return FindFirstComponent(match); }),
      tasks_(*this) {}

World::~World() {
  Scope scope(*this);
  // Hooks may create objects while tearing down; a few passes settle it.
  for (int pass = 0; pass < 16 && live_objects_ > 0; ++pass) {
    // size() is reread each step, so roots appended by hooks are met in the same pass. A further
    // pass catches an object that a hook moved to the root at an index already passed.
    for (std::size_t i = 0; i < objects_.size(); ++i) {
      SceneObject* object = objects_[i].get();
      if (object && object->Transform().Parent() == nullptr) DestroyObjectNow(*object);
    }
  }
  destroy_objects_.clear();
  destroy_components_.clear();
  CompactLists();
}

SceneObject* World::CreateObject(std::string name, SceneObject* parent) {
  auto owned = std::make_unique<SceneObject>(SceneObject::Passkey{}, *this, std::move(name));
  SceneObject* object = owned.get();
  // Must equal the slot about to be filled: DestroyObjectNow finds the owning pointer through this
  // index.
  object->world_index_ = objects_.size();
  objects_.push_back(std::move(owned));
  ++live_objects_;
  if (parent) {
    VELMORA_CHECK_OR_RETURN(&parent->World() == this, object);  // left at the root
    object->Transform().SetParent(&parent->Transform(), false);
  }
  return object;
}

void World::Destroy(SceneObject* object) {
  // The flags keep a target from being queued twice, and one already being torn down from being
  // queued at all, which would leave a dangling pointer in the queue.
  if (!object || object->destroy_pending_ || object->destroying_) return;
  VELMORA_CHECK_OR_RETURN(&object->World() == this);
  object->destroy_pending_ = true;
  destroy_objects_.push_back(object);
}

void World::Destroy(Component* component) {
  if (!component || component->destroy_pending_ || component->destroying_) return;
  VELMORA_CHECK_OR_RETURN(&component->World() == this);
  component->destroy_pending_ = true;
  destroy_components_.push_back(component);
}

void World::KeepAcrossLevels(SceneObject* object) {
  if (!object) return;
  // SwitchLevel tests kept_ on roots only, so a kept child left in place would still be destroyed
  // along with its parent.
  if (object->Transform().Parent()) object->Transform().SetParent(nullptr, true);
  object->kept_ = true;
}

bool World::Doomed(const SceneObject& object) {
  // Starts at the object itself and climbs to the root: a grandchild of a pending object is doomed
  // although its own flags are clear.
  for (const engine::Transform* t = &object.Transform(); t; t = t->Parent()) {
    if (t->Object().destroy_pending_ || t->Object().destroying_) return true;
  }
  return false;
}

// Accepts null because the component list may hold empty slots. Only the object's activity is
// tested, so a disabled component on an active object is still findable.
bool World::Findable(const Component* c, bool include_inactive) {
  if (!c || c->destroy_pending_ || c->destroying_) return false;
  const SceneObject* object = c->object_;
  if (!include_inactive && !object->Active_in_hierarchy()) return false;
  return !Doomed(*object);
}

Component* World::FindFirstComponent(bool (*match)(const Component*)) const {
  for (Component* c : components_) {
    if (Findable(c, true) && match(c)) return c;
  }
  return nullptr;
}

SceneObject* World::FindObject(std::string_view name, bool include_inactive) const {
  for (const auto& object : objects_) {
    if (!object || object->Name() != name) continue;
    if (!include_inactive && !object->Active_in_hierarchy()) continue;
    // A doomed match doesn't end the search: if "Door" is destroyed and another "Door" is created
    // in the same frame, the new one is returned.
    if (!Doomed(*object)) return object.get();
  }
  return nullptr;
}

std::vector<SceneObject*> World::FindObjectsWithTag(std::string_view tag,
                                                    bool include_inactive) const {
  std::vector<SceneObject*> out;
  for (const auto& object : objects_) {
    if (!object || object->Tag() != tag) continue;
    if (!include_inactive && !object->Active_in_hierarchy()) continue;
    if (!Doomed(*object)) out.push_back(object.get());
  }
  return out;
}

std::vector<SceneObject*> World::Root_objects() const {
  std::vector<SceneObject*> out;
  for (const auto& object : objects_) {
    // Tests destroying_ rather than Doomed, so a root whose destruction is only requested is still
    // listed.
    if (object && !object->destroying_ && object->Transform().Parent() == nullptr) {
      out.push_back(object.get());
    }
  }
  return out;
}

StageHookId World::AddStageHook(FrameStage stage, std::function<void(World&)> hook) {
  const StageHookId id = next_hook_id_++;
  hooks_.push_back(std::make_unique<Hook>(Hook{id, stage, std::move(hook), false}));
  return id;
}

void World::RemoveStageHook(StageHookId id) {
  // While hooks are running the entry is only marked, since erasing would shift the list under the
  // loop. A later call made with no hooks running erases every marked entry.
  for (auto& hook : hooks_) {
    if (hook->id == id) hook->removed = true;
  }
  if (hooks_running_ == 0) {
    std::erase_if(hooks_, [](const std::unique_ptr<Hook>& h) { return h->removed; });
  }
}

void World::BroadcastFocus(bool focused) {
  // The count is taken once, so components created by a hook miss this broadcast. Each slot is
  // read afresh because hooks may grow the list or null an entry.
  const std::size_t count = components_.size();
  for (std::size_t i = 0; i < count; ++i) {
    if (Component* c = components_[i]; c && c->hooks_enabled_) c->OnFocus(focused);
  }
}

void World::BroadcastLowMemory() {
  const std::size_t count = components_.size();
  for (std::size_t i = 0; i < count; ++i) {
    if (Component* c = components_[i]; c && c->hooks_enabled_) c->OnLowMemory();
  }
}

void World::BroadcastQuit() {
  const std::size_t count = components_.size();
  for (std::size_t i = 0; i < count; ++i) {
    if (Component* c = components_[i]; c && c->hooks_enabled_) c->OnQuit();
  }
}

void World::RegisterComponent(Component& component) {
  component.world_index_ = components_.size();
  // Unlike world_index_, this number isn't changed by compaction.
  component.creation_order_ = next_creation_order_++;
  components_.push_back(&component);
}

void World::EndComponent(Component& c) {
  if (c.destroying_) return;
  instances_.Unregister(&c);
  if (c.hooks_enabled_) {
    // Cleared before OnDisabled so that broadcasts skip the component from here on.
    c.hooks_enabled_ = false;
    tasks_.StopAll(c);
    c.OnDisabled();
  }
  c.destroying_ = true;
  if (c.created_) c.OnDestroyed();
  // Stops tasks that OnDisabled or OnDestroyed may have started after the first StopAll.
  tasks_.StopAll(c);
  instances_.Unregister(&c);  // in case its hooks asked for itself
  if (!c.started_) std::erase(pending_start_, &c);
  // Runs after the hooks because OnDisabled may itself call Destroy on this component, which
  // queues it while destroying_ is still false.
  if (c.destroy_pending_)
    std::replace(destroy_components_.begin(), destroy_components_.end(), &c,
                 static_cast<Component*>(nullptr));
  components_[c.world_index_] = nullptr;
  lists_dirty_ = true;
  // Expires the weak handles last, so they still resolve inside the component's own hooks.
  c.life_.reset();
}

void World::DestroyComponentNow(Component& component) {
  SceneObject& object = *component.object_;
  EndComponent(component);
  auto& list = object.components_;
  // Searched only after EndComponent, since hooks may have changed the object's list. Moving the
  // pointer out first delays the delete until the list is consistent again.
  auto it = std::find_if(list.begin(), list.end(), [&](const std::unique_ptr<Component>& p) {
    return p.get() == &component;
  });
  if (it == list.end()) return;
  std::unique_ptr<Component> owned = std::move(*it);
  list.erase(it);
}

void World::DestroyObjectNow(SceneObject& object) {
  if (object.destroying_) return;
  object.destroying_ = true;
  if (object.destroy_pending_) {
    std::replace(destroy_objects_.begin(), destroy_objects_.end(), &object,
                 static_cast<SceneObject*>(nullptr));
  }
  // Children first: a child's OnDestroyed still finds its parent.
  while (!object.Transform().children_.empty()) {
    engine::Transform* child = object.Transform().children_.back();
    if (child->Object().destroying_) {
      child->DetachFromParent();  // being destroyed further up the stack
      continue;
    }
    DestroyObjectNow(child->Object());
  }
  // Components are ended here but freed with the object; the size is reread so that those added by
  // hooks are ended too.
  for (std::size_t i = 0; i < object.components_.size(); ++i) EndComponent(*object.components_[i]);
  object.Transform().DetachFromParent();
  object.life_.reset();
  // Leaves a null slot and deletes the object on return, after the count is updated. The caller's
  // reference is dead from then on.
  std::unique_ptr<SceneObject> owned = std::move(objects_[object.world_index_]);
  --live_objects_;
  lists_dirty_ = true;
}

// Must not run while a loop is indexing these lists. Slots A, null, B become A, B, and B's index
// drops from 2 to 1, keeping world_index_ equal to the position.
void World::CompactLists() {
  if (!lists_dirty_) return;
  lists_dirty_ = false;
  std::erase(objects_, nullptr);
  for (std::size_t i = 0; i < objects_.size(); ++i) objects_[i]->world_index_ = i;
  std::erase(components_, nullptr);
  for (std::size_t i = 0; i < components_.size(); ++i) components_[i]->world_index_ = i;
}

void World::RegisterLevel(std::string name, std::function<void(World&)> builder) {
  levels_[std::move(name)] = std::move(builder);
}

bool World::Has_level(std::string_view name) const { return levels_.count(std::string(name)) > 0; }

bool World::RequestLevel(std::string_view name, std::shared_ptr<LevelLoad::State> async) {
  // Checked first, so an unknown name leaves an earlier pending request untouched.
  if (!Has_level(name)) {
    Log(Severity::Error, "Level not registered: " + std::string(name));
    return false;
  }
  // Whoever polls the replaced load sees it finish as failed instead of waiting forever. A plain
  // LoadLevel passes null and so also replaces an asynchronous load.
  if (pending_async_ && pending_async_ != async) {
    pending_async_->failed = true;  // replaced by this request
    pending_async_->done = true;
  }
  pending_level_ = std::string(name);
  level_pending_ = true;
  pending_async_ = std::move(async);
  return true;
}

bool World::LoadLevel(std::string_view name) { return RequestLevel(name, nullptr); }

LevelLoad World::LoadLevelAsync(std::string_view name) {
  auto state = std::make_shared<LevelLoad::State>();
  state->name = std::string(name);
  if (!RequestLevel(name, state)) {
    // The caller still gets a usable handle, already done and failed, with progress 0.
    state->failed = true;
    state->done = true;
  }
  return LevelLoad(state);
}

bool World::LoadLevelNow(std::string_view name) {
  VELMORA_CHECK_OR_RETURN(!in_frame_, false);
  if (!Has_level(name)) {
    Log(Severity::Error, "Level not registered: " + std::string(name));
    return false;
  }
  // Teardown hooks and the builder run outside a frame here, so World::Current() has to be set for
  // them.
  Scope scope(*this);
  SwitchLevel(std::string(name));
  return true;
}

void World::SwitchLevel(const std::string& name) {
  for (std::size_t i = 0; i < objects_.size(); ++i) {
    SceneObject* object = objects_[i].get();
    if (object && !object->kept_ && object->Transform().Parent() == nullptr) {
      DestroyObjectNow(*object);
    }
  }
  RunDeferredDestruction();  // whatever the hooks asked to destroy goes with the level
  // Set before the builder runs, so Loaded_level() already gives the new name inside it.
  loaded_level_ = name;
  const std::function<void(World&)> builder = levels_.at(name);  // a builder may register levels
  builder(*this);
}

}  // namespace velmora::engine
