#pragma once

// World: owns the scene objects of a running program with their components, the
// Instance registry, time, input, tasks, levels and the frame loop. The host
// owns one; tests build their own. Main thread only.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/input.h"
#include "engine/core/instance_registry.h"
#include "engine/core/scene_object.h"
#include "engine/core/task_scheduler.h"
#include "engine/core/time.h"

namespace velmora::engine {

// Points of the frame where libraries above core plug in; see frame_loop.cpp
// for the whole order.
enum class FrameStage {
  Host_events,       // first thing in a frame
  Animation,         // after components' OnAnimate, before OnLateUpdate
  Physics_contacts,  // after OnLateUpdate: trigger enter/exit
  Render,            // after contacts: cameras by depth, then canvases
  End_of_frame,      // after rendering, before end-of-frame task waits
};

using StageHookId = std::uint64_t;

// Progress of an asynchronous level load. The load reports 0 → 0.9 over a few
// frames, holds at 0.9 while activation is not allowed, then switches levels
// at the level-switch point and reads 1 and done.
class LevelLoad {
 public:
  LevelLoad() = default;
  float Progress() const { return state_ ? state_->progress : 0.0f; }
  bool Is_done() const { return !state_ || state_->done; }
  // The level was unknown, or a later load request replaced this one.
  bool Failed() const { return !state_ || state_->failed; }
  bool Allow_activation() const { return state_ && state_->allow_activation; }
  void Allow_activation(bool allow) {
    if (state_) state_->allow_activation = allow;
  }
  const std::string& Level_name() const;

 private:
  friend class World;
  struct State {
    std::string name;
    float progress = 0.0f;
    int steps = 0;  // frames of loading reported so far
    bool done = false;
    bool failed = false;
    bool allow_activation = true;
  };
  explicit LevelLoad(std::shared_ptr<State> state) : state_(std::move(state)) {}
  std::shared_ptr<State> state_;
};

class World {
 public:
  World();
  // Destroys every object with its hooks, children first.
  ~World();
  World(const World&) = delete;
  World& operator=(const World&) = delete;

  // The World running a frame (or the level builder, or an explicit Scope) on
  // this thread, else nullptr. For code with no World at hand; code that has one
  // uses it.
  static World* Current();
  // Makes `world` current for its lifetime, for work outside frames (host set-up, tests).
  class Scope {
   public:
    explicit Scope(World& world);
    ~Scope();
    Scope(const Scope&) = delete;
    Scope& operator=(const Scope&) = delete;

   private:
    World* previous_;
  };

  // --- objects ---
  // A new active object with identity transform, a root or the last child of `parent`.
  SceneObject* CreateObject(std::string name, SceneObject* parent = nullptr);
  // Requests destruction at the deferred-destruction point of this (or, outside a
  // frame, the next) frame. Children go with their object; each object's children
  // are destroyed before it. Null and repeated requests are ignored.
  void Destroy(SceneObject* object);
  void Destroy(Component* component);
  // Survives level switches. A child is first moved to the root, keeping its world pose.
  void KeepAcrossLevels(SceneObject* object);

  // Live components of type T (not pending destruction), in creation order.
  // Without include_inactive, components on objects inactive in the hierarchy are skipped.
  template <class T>
  std::vector<T*> FindObjectsOfType(bool include_inactive = false) const {
    std::vector<T*> out;
    for (Component* c : components_) {
      if (!Findable(c, include_inactive)) continue;
      if (auto* t = dynamic_cast<T*>(c)) out.push_back(t);
    }
    return out;
  }
  template <class T>
  T* FindObjectOfType(bool include_inactive = false) const {
    for (Component* c : components_) {
      if (!Findable(c, include_inactive)) continue;
      if (auto* t = dynamic_cast<T*>(c)) return t;
    }
    return nullptr;
  }
  // Destruction is requested for `component` or an object above it (it is no
  // longer found, and goes at this frame's destruction point).
  static bool Pending_destruction(const Component& component) {
    return !Findable(&component, true);
  }
  // First object (creation order) named `name`; nullptr when none. Objects
  // pending destruction (or under one) are not found.
  SceneObject* FindObject(std::string_view name, bool include_inactive = false) const;
  std::vector<SceneObject*> FindObjectsWithTag(std::string_view tag,
                                               bool include_inactive = false) const;
  std::vector<SceneObject*> Root_objects() const;
  std::size_t Object_count() const { return live_objects_; }

  // --- frame ---
  // Runs one frame lasting `dt` unscaled seconds, in the order of frame_loop.cpp.
  void Frame(float dt);
  engine::Time& Time() { return time_; }
  const engine::Time& Time() const { return time_; }
  // This frame's input, filled by the host before Frame.
  engine::Input& Input() { return input_; }
  const engine::Input& Input() const { return input_; }

  StageHookId AddStageHook(FrameStage stage, std::function<void(World&)> hook);
  void RemoveStageHook(StageHookId id);

  bool In_frame() const { return in_frame_; }
  // Inside a frame and before its end-of-frame point.
  bool Before_end_of_frame() const { return in_frame_ && !past_end_of_frame_; }

  // Calls OnFocus / OnLowMemory / OnQuit on every active and enabled component.
  void BroadcastFocus(bool focused);
  void BroadcastLowMemory();
  void BroadcastQuit();

  InstanceRegistry& Instances() { return instances_; }
  TaskScheduler& Tasks() { return tasks_; }

  // --- levels ---
  // A builder creates a level's objects and components.
  void RegisterLevel(std::string name, std::function<void(World&)> builder);
  bool Has_level(std::string_view name) const;
  // Switches at the level-switch point of this (or the next) frame: destroys every
  // object not kept, then runs the builder. Unknown names: false and an error
  // diagnostic. A later request replaces an earlier one.
  bool LoadLevel(std::string_view name);
  LevelLoad LoadLevelAsync(std::string_view name);
  // Switches at once; only outside a frame (start-up, tests).
  bool LoadLevelNow(std::string_view name);
  const std::string& Loaded_level() const { return loaded_level_; }

 private:
  friend class SceneObject;
  friend class Component;

  struct Hook {
    StageHookId id;
    FrameStage stage;
    std::function<void(World&)> function;
    bool removed;
  };

  // Pending destruction itself or through an ancestor.
  static bool Doomed(const SceneObject& object);
  static bool Findable(const Component* c, bool include_inactive);
  Component* FindFirstComponent(bool (*match)(const Component*)) const;

  // Frame stages (frame_loop.cpp).
  void RunHooks(FrameStage stage);
  void RunPendingStarts();
  void RunUpdates();
  void RunAnimation();
  void RunLateUpdates();
  void RunDeferredDestruction();
  void RunLevelSwitch();

  void RegisterComponent(Component& component);
  void DestroyObjectNow(SceneObject& object);
  void DestroyComponentNow(Component& component);
  void EndComponent(Component& component);
  void CompactLists();
  void SwitchLevel(const std::string& name);
  bool RequestLevel(std::string_view name, std::shared_ptr<LevelLoad::State> async);

  engine::Time time_;
  engine::Input input_;
  InstanceRegistry instances_;
  TaskScheduler tasks_;

  std::vector<std::unique_ptr<SceneObject>> objects_;  // creation order; null slots until compacted
  std::vector<Component*> components_;                 // creation order; null slots until compacted
  std::size_t live_objects_ = 0;
  uint64_t next_creation_order_ = 1;
  bool lists_dirty_ = false;
  std::vector<Component*> pending_start_;
  std::vector<SceneObject*> destroy_objects_;
  std::vector<Component*> destroy_components_;

  std::vector<std::unique_ptr<Hook>> hooks_;  // boxed: a running hook may add hooks
  int hooks_running_ = 0;
  StageHookId next_hook_id_ = 1;

  std::unordered_map<std::string, std::function<void(World&)>> levels_;
  std::string loaded_level_;
  std::string pending_level_;
  bool level_pending_ = false;
  std::shared_ptr<LevelLoad::State> pending_async_;

  bool in_frame_ = false;
  bool past_end_of_frame_ = false;
};

}  // namespace velmora::engine
