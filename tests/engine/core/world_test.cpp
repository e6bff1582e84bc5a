/*
 * Exercises World as the owner of objects, components, levels, stage hooks and the clock, mostly
 * by comparing logs of callbacks with an exact expected order. Recorder components and stage hooks
 * append to a shared list, World::Frame moves the world on, and the list then shows what ran and
 * in which order. Creation and enabling take effect at once, the start hook waits for a frame, and
 * destruction and level switches wait for the end of one. Further tests cover lookups, the
 * registry of single instances, and the separate Input and diagnostics helpers.
 */
#include "engine/core/world.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/diagnostics.h"
#include "engine/core/instance_component.h"

namespace velmora::engine {
namespace {

// Records every hook call as "<label>.<hook>" into a shared log.
class Recorder : public Component {
 public:
  // The log is borrowed, not owned. It must outlive the world, because hooks still write to it
  // while the world is being torn down.
  Recorder(std::vector<std::string>* log, std::string label)
      : log_(log), label_(std::move(label)) {}
  void OnCreated() override { Note("created"); }
  void OnEnabled() override { Note("enabled"); }
  void OnStart() override { Note("start"); }
  void OnUpdate() override { Note("update"); }
  void OnLateUpdate() override { Note("late"); }
  void OnDisabled() override { Note("disabled"); }
  void OnDestroyed() override { Note("destroyed"); }

 private:
  // The log is shared by several recorders, so the label tells whose hook ran, as in "a.start".
  void Note(const char* hook) { log_->push_back(label_ + "." + hook); }
  std::vector<std::string>* log_;
  std::string label_;
};

using HookLog = std::vector<std::string>;

TEST(WorldLifecycle, HooksOfAnInstantiationRunInFrameOrder) {
  HookLog log;  // outlives the world, whose teardown still records
  World world;
  SceneObject* a = world.CreateObject("a");
  a->AddComponent<Recorder>(&log, "a");
  EXPECT_EQ(log, (HookLog{"a.created", "a.enabled"}));  // at once, start waits for the frame
  log.clear();

  // Marks the render stage in the same log, which pins the late update to a place before
  // rendering.
  world.AddStageHook(FrameStage::Render, [&](World&) { log.push_back("render"); });
  world.Frame(0.02f);
  EXPECT_EQ(log, (HookLog{"a.start", "a.update", "a.late", "render"}));
  log.clear();

  // A component added during OnUpdate: created and enabled at once, started
  // (and updated) only from the next frame.
  class Spawner : public Component {
   public:
    explicit Spawner(HookLog* log) : log_(log) {}
    void OnUpdate() override {
      // One spawn is enough: without this guard a second object would be created in the next frame
      // and spoil the expected log.
      if (done_) return;
      done_ = true;
      // Adds an object while the world is going through its updates, so the newcomer must not slip
      // into the pass already running.
      Object().World().CreateObject("b")->AddComponent<Recorder>(log_, "b");
    }
    HookLog* log_;
    bool done_ = false;
  };
  a->AddComponent<Spawner>(&log);
  world.Frame(0.02f);  // Spawner starts this frame and spawns
  // b.created falls between a.update and a.late because AddComponent calls its hooks directly from
  // within Spawner's update.
  EXPECT_EQ(log, (HookLog{"a.update", "b.created", "b.enabled", "a.late", "render"}));
  log.clear();
  world.Frame(0.02f);
  // b.start comes ahead of a.update: pending starts run before the update pass, and that pass then
  // finishes before the late updates begin.
  EXPECT_EQ(log, (HookLog{"b.start", "a.update", "b.update", "a.late", "b.late", "render"}));
}

TEST(WorldLifecycle, LevelLoadDestroysChildrenFirstThenBuildsAndStartsNextFrame) {
  HookLog log;  // outlives the world, whose teardown still records
  World world;
  // The builder is stored and run at each load, so what it captures by reference has to stay alive
  // as long as loads can happen.
  world.RegisterLevel("One", [&](World& w) {
    SceneObject* root = w.CreateObject("root");
    root->AddComponent<Recorder>(&log, "root");
    SceneObject* child = w.CreateObject("child", root);
    child->AddComponent<Recorder>(&log, "child");
  });
  world.RegisterLevel(
      "Two", [&](World& w) { w.CreateObject("two")->AddComponent<Recorder>(&log, "two"); });
  ASSERT_TRUE(world.LoadLevelNow("One"));
  // Uses up the start hooks of the first level, so that the cleared log holds just the frame that
  // switches.
  world.Frame(0.02f);
  log.clear();

  // Only queues the switch. The old level still gets its full update and late update in the frame
  // below before it is torn down.
  ASSERT_TRUE(world.LoadLevel("Two"));
  EXPECT_EQ(world.Loaded_level(), "One");  // switches at the end of the frame
  world.Frame(0.02f);
  // Teardown goes from child to root, with disabled before destroyed for each, and the new level
  // is built after the old one has gone. two.start is missing because it waits for the next frame.
  EXPECT_EQ(log, (HookLog{"root.update", "child.update", "root.late", "child.late",
                          "child.disabled", "child.destroyed", "root.disabled", "root.destroyed",
                          "two.created", "two.enabled"}));
  EXPECT_EQ(world.Loaded_level(), "Two");
  EXPECT_EQ(world.FindObject("root"), nullptr);
  EXPECT_EQ(world.Object_count(), 1u);
  log.clear();
  world.Frame(0.02f);
  EXPECT_EQ(log, (HookLog{"two.start", "two.update", "two.late"}));
}

TEST(WorldLifecycle, DeactivationDisablesTheSubtreeAndDefersCreation) {
  HookLog log;  // outlives the world, whose teardown still records
  World world;
  SceneObject* parent = world.CreateObject("parent");
  SceneObject* child = world.CreateObject("child", parent);
  // Deactivated before the recorder is added, so even the created hook is held back.
  parent->SetActive(false);
  child->AddComponent<Recorder>(&log, "child");
  EXPECT_TRUE(log.empty());  // created when it first becomes active
  // Active_self is the object's own switch, which nobody touched; Active_in_hierarchy also takes
  // the ancestors into account.
  EXPECT_TRUE(child->Active_self());
  EXPECT_FALSE(child->Active_in_hierarchy());
  world.Frame(0.02f);
  EXPECT_TRUE(log.empty());

  // Releases the held hooks inside the call itself; start still waits for the frame.
  parent->SetActive(true);
  EXPECT_EQ(log, (HookLog{"child.created", "child.enabled"}));
  world.Frame(0.02f);
  parent->SetActive(false);
  // A frame while inactive, to show that no update follows child.disabled.
  world.Frame(0.02f);
  EXPECT_EQ(log, (HookLog{"child.created", "child.enabled", "child.start", "child.update",
                          "child.late", "child.disabled"}));

  // Reparenting under an inactive object deactivates, under an active one reactivates.
  log.clear();
  // The parent is still inactive, so becoming a root makes the child active again. It was created
  // and started before, and neither hook repeats.
  child->Transform().SetParent(nullptr);
  EXPECT_EQ(log, (HookLog{"child.enabled"}));
  child->Transform().SetParent(&parent->Transform());
  EXPECT_EQ(log, (HookLog{"child.enabled", "child.disabled"}));
}

TEST(WorldLifecycle, DisabledComponentStartsWhenEnabled) {
  HookLog log;  // outlives the world, whose teardown still records
  World world;
  SceneObject* a = world.CreateObject("a");
  Recorder* r = a->AddComponent<Recorder>(&log, "a");
  // Disabled before the first frame, so start is still owed; the frame below must neither run nor
  // drop it.
  r->SetEnabled(false);
  world.Frame(0.02f);
  EXPECT_EQ(log, (HookLog{"a.created", "a.enabled", "a.disabled"}));
  r->SetEnabled(true);
  // The owed start runs now, followed by the first update in the same frame.
  world.Frame(0.02f);
  EXPECT_EQ(log, (HookLog{"a.created", "a.enabled", "a.disabled", "a.enabled", "a.start",
                          "a.update", "a.late"}));
}

TEST(WorldObjects, DestroyIsDeferredAndWeakRefsReadNull) {
  HookLog log;  // outlives the world, whose teardown still records
  World world;
  SceneObject* a = world.CreateObject("a");
  SceneObject* child = world.CreateObject("child", a);
  Recorder* r = child->AddComponent<Recorder>(&log, "child");
  // Weak references do not keep their target alive, so they can report its end without touching
  // freed memory.
  WeakRef<SceneObject> weak_object = child->Weak();
  WeakRef<Recorder> weak_component = r->Weak<Recorder>();
  // Marks the parent and so dooms the child too. Until the end of the frame the child still exists
  // and its pointer holds, but lookups already skip it.
  world.Destroy(a);
  EXPECT_EQ(weak_object.Get(), child);
  EXPECT_EQ(world.FindObjectOfType<Recorder>(), nullptr);  // pending destruction is not found
  EXPECT_EQ(world.FindObject("child"), nullptr);           // nor what lies under it
  world.Frame(0.02f);
  EXPECT_FALSE(weak_object);
  EXPECT_FALSE(weak_component);
  EXPECT_EQ(world.Object_count(), 0u);
  EXPECT_EQ(log.back(), "child.destroyed");
}

TEST(WorldObjects, DestroyingOneComponentKeepsTheObject) {
  HookLog log;  // outlives the world, whose teardown still records
  World world;
  SceneObject* a = world.CreateObject("a");
  Recorder* r = a->AddComponent<Recorder>(&log, "a");
  // Gives the first of the two updates counted below; the frame after Destroy gives the second.
  world.Frame(0.02f);
  world.Destroy(r);
  world.Frame(0.02f);
  EXPECT_EQ(a->Component_count(), 0u);
  EXPECT_EQ(log.back(), "a.destroyed");
  EXPECT_EQ(std::count(log.begin(), log.end(), "a.update"), 2);  // lives to the end of its frame
}

// On destruction, destroys another object and creates a fresh one.
class Chain : public Component {
 public:
  WeakRef<SceneObject> next;  // may be gone by the time this runs
  void OnDestroyed() override {
    // Get may return null, as it does for c below, so Destroy has to accept a null pointer.
    World().Destroy(next.Get());
    // The new object carries no component, so it asks for no further work and the chain comes to
    // an end.
    World().CreateObject("born-in-teardown");
  }
};

TEST(WorldObjects, DestructionRequestedByDestructionHooksCompletesInTheSameFrame) {
  World world;
  SceneObject* a = world.CreateObject("a");
  SceneObject* b = world.CreateObject("b");
  SceneObject* c = world.CreateObject("c", b);
  a->AddComponent<Chain>()->next = b;
  c->AddComponent<Chain>()->next = a;  // destroyed before c: reads null
  WeakRef<SceneObject> wb = b;
  WeakRef<SceneObject> wc = c;
  // Trace of the frame below: a goes, and its hook requests b and creates an object. b then takes
  // c along, whose hook finds a already gone and creates the second object.
  world.Destroy(a);
  world.Frame(0.02f);
  EXPECT_FALSE(wb);
  EXPECT_FALSE(wc);
  EXPECT_EQ(world.Object_count(), 2u);  // the two born while tearing down
  // Both newcomers were created without a parent, so they must also show up as roots.
  EXPECT_EQ(world.Root_objects().size(), 2u);
}

// Empty types for the lookup tests; the second has no instance, which gives a type query that must
// come back empty.
struct Marker : Component {};
struct OtherMarker : Component {};

TEST(WorldObjects, FindByTypeNameAndTagHonourInactive) {
  World world;
  SceneObject* a = world.CreateObject("a");
  SceneObject* b = world.CreateObject("b", a);
  SceneObject* c = world.CreateObject("c");
  b->Tag("Player");
  Marker* ma = a->AddComponent<Marker>();
  Marker* mb = b->AddComponent<Marker>();
  Marker* mc = c->AddComponent<Marker>();
  // Makes b inactive through its parent as well, leaving c as the one active object.
  a->SetActive(false);
  EXPECT_EQ(world.FindObjectsOfType<Marker>(), (std::vector<Marker*>{mc}));
  EXPECT_EQ(world.FindObjectsOfType<Marker>(true), (std::vector<Marker*>{ma, mb, mc}));
  EXPECT_EQ(world.FindObjectOfType<Marker>(), mc);
  EXPECT_EQ(world.FindObjectOfType<OtherMarker>(true), nullptr);
  EXPECT_EQ(world.FindObject("b"), nullptr);
  EXPECT_EQ(world.FindObject("b", true), b);
  EXPECT_EQ(world.FindObjectsWithTag("Player", true), (std::vector<SceneObject*>{b}));
  // The search includes the object it starts from, so ma comes before the child's mb.
  EXPECT_EQ(a->GetComponentsInChildren<Marker>(true), (std::vector<Marker*>{ma, mb}));
  EXPECT_TRUE(a->GetComponentsInChildren<Marker>().empty());
  // The upward search also begins at the object itself, so b's own marker wins over its parent's.
  EXPECT_EQ(b->GetComponentInParent<Marker>(), mb);
  EXPECT_EQ(a->Transform().Find("b"), &b->Transform());
  // Roots are listed whether active or not; b is left out because it has a parent.
  EXPECT_EQ(world.Root_objects(), (std::vector<SceneObject*>{a, c}));
}

TEST(WorldObjects, SiblingOrder) {
  World world;
  SceneObject* p = world.CreateObject("p");
  SceneObject* x = world.CreateObject("x", p);
  SceneObject* y = world.CreateObject("y", p);
  SceneObject* z = world.CreateObject("z", p);
  // The order goes from x, y, z to z, x, y, so x is now at index 1.
  z->Transform().SetSiblingIndex(0);
  EXPECT_EQ(z->Transform().Sibling_index(), 0);
  EXPECT_EQ(p->Transform().Child(1), &x->Transform());
  // An index past the end means last place: z, x, y becomes z, y, x.
  x->Transform().SetSiblingIndex(99);  // clamped
  EXPECT_EQ(p->Transform().Children(),
            (std::vector<Transform*>{&z->Transform(), &y->Transform(), &x->Transform()}));
}

class Manager : public InstanceComponent<Manager> {
 public:
  // Tells the instances apart, since pointers would not show which load an instance came from.
  int id = 0;
};

TEST(InstanceRegistry, FirstRegistersLaterDoNotAndReloadReregisters) {
  World world;
  // Captured by reference, so numbering goes on across loads: 1 and 2 in the first, 3 and 4 in the
  // second.
  int next_id = 1;
  world.RegisterLevel("L", [&](World& w) {
    w.CreateObject("m1")->AddComponent<Manager>()->id = next_id++;
    w.CreateObject("m2")->AddComponent<Manager>()->id = next_id++;
  });
  ASSERT_TRUE(world.LoadLevelNow("L"));
  ASSERT_NE(Manager::Instance(world), nullptr);
  // m1 was created first and holds the place; m2 exists beside it without replacing it.
  EXPECT_EQ(Manager::Instance(world)->id, 1);
  EXPECT_TRUE(Manager::Instance(world)->Is_instance());

  world.LoadLevel("L");
  // The reload takes effect in this frame: the old registration has to leave before the new m1 can
  // take its place with id 3.
  world.Frame(0.02f);
  ASSERT_NE(Manager::Instance(world), nullptr);
  EXPECT_EQ(Manager::Instance(world)->id, 3);  // the old one left with its level

  // Destroyed instance leaves; the next query finds the survivor (inactive included).
  SceneObject* m2 = world.FindObject("m2");
  // Switched off so that the search for a replacement passes only if it looks at inactive objects
  // too.
  m2->SetActive(false);
  world.Destroy(Manager::Instance(world));
  world.Frame(0.02f);
  EXPECT_EQ(Manager::Instance(world)->id, 4);

  {
    // Makes this world the current one until the scope ends, which is what lets Get work without
    // an argument.
    World::Scope scope(world);
    EXPECT_EQ(Instance<Manager>::Get(), Manager::Instance(world));
  }
  EXPECT_EQ(Instance<Manager>::Get(), nullptr);  // no world is current outside frames and scopes
}

TEST(InstanceRegistry, PlainComponentsAreFoundOnceAndRegistered) {
  World world;
  // A miss must not be remembered, or the query after the component is added would still return
  // null.
  EXPECT_EQ(Instance<Marker>::Get(world), nullptr);
  Marker* m = world.CreateObject("m")->AddComponent<Marker>();
  EXPECT_EQ(Instance<Marker>::Get(world), m);
  // The component does not register itself, so this entry comes from the query above, which stored
  // what it found.
  EXPECT_EQ(world.Instances().Lookup(typeid(Marker)), m);
  world.Destroy(m);
  world.Frame(0.02f);
  // The entry has to go along with the component, otherwise the registry would hand out a dangling
  // pointer.
  EXPECT_EQ(world.Instances().Lookup(typeid(Marker)), nullptr);
}

TEST(WorldLevels, AsyncLoadReportsProgressAndWaitsForActivation) {
  World world;
  int built = 0;
  world.RegisterLevel("Main", [&](World& w) {
    ++built;
    w.CreateObject("main");
  });
  SceneObject* kept = world.CreateObject("kept");
  SceneObject* kept_child = world.CreateObject("kept_child", kept);
  world.CreateObject("dropped");
  // Keeps the whole subtree: kept_child is not named here, yet it has to survive as well.
  world.KeepAcrossLevels(kept);

  LevelLoad load = world.LoadLevelAsync("Main");
  // Set before the first frame, so the load cannot switch on its own when it is ready.
  load.Allow_activation(false);
  std::vector<float> progress;
  for (int i = 0; i < 5; ++i) {
    world.Frame(0.02f);
    progress.push_back(load.Progress());
  }
  // Progress rises by 0.3 a frame, then holds at 0.9 for as long as activation is barred. The
  // vectors are compared exactly, without a tolerance.
  EXPECT_EQ(progress, (std::vector<float>{0.3f, 0.6f, 0.9f, 0.9f, 0.9f}));
  EXPECT_FALSE(load.Is_done());
  // The builder belongs to the activation step, so nothing of the new level exists during the
  // hold.
  EXPECT_EQ(built, 0);
  load.Allow_activation(true);
  world.Frame(0.02f);
  EXPECT_TRUE(load.Is_done());
  EXPECT_FALSE(load.Failed());
  EXPECT_EQ(load.Progress(), 1.0f);
  EXPECT_EQ(built, 1);
  EXPECT_EQ(world.Loaded_level(), "Main");
  // The same pointer as before, so the object was carried over and not rebuilt.
  EXPECT_EQ(world.FindObject("kept"), kept);
  EXPECT_EQ(world.FindObject("kept_child"), kept_child);
  EXPECT_EQ(world.FindObject("dropped"), nullptr);
  EXPECT_NE(world.FindObject("main"), nullptr);
}

TEST(WorldLevels, UnknownLevelIsAnErrorResult) {
  World world;
  // Has to exist before the failing calls, because a sink receives only what is logged during its
  // lifetime.
  CaptureSink sink;
  EXPECT_FALSE(world.LoadLevel("Nowhere"));
  LevelLoad load = world.LoadLevelAsync("Nowhere");
  // A failed load counts as done, so code that waits for Is_done does not wait for ever; Failed
  // tells the two outcomes apart.
  EXPECT_TRUE(load.Is_done());
  EXPECT_TRUE(load.Failed());
  EXPECT_TRUE(sink.Contains(Severity::Error, "Level not registered: Nowhere"));
  // A rejected request must leave nothing queued that would act at the end of this frame.
  world.Frame(0.02f);
  EXPECT_EQ(world.Loaded_level(), "");
}

TEST(WorldStages, HooksRunInFrameOrderAndCanBeRemoved) {
  HookLog log;  // outlives the world, whose teardown still records
  World world;
  // The hooks are added out of stage order on purpose, so the log can match only if the stage
  // decides and not the order of adding.
  world.AddStageHook(FrameStage::End_of_frame, [&](World&) { log.push_back("end"); });
  world.AddStageHook(FrameStage::Render, [&](World&) { log.push_back("render"); });
  world.AddStageHook(FrameStage::Physics_contacts, [&](World&) { log.push_back("contacts"); });
  world.AddStageHook(FrameStage::Animation, [&](World&) { log.push_back("animation"); });
  const StageHookId host = world.AddStageHook(FrameStage::Host_events, [&](World& w) {
    log.push_back("host");
    // Ids count from 1 in the order of adding. The removed hook's stage is still to come in this
    // frame, so "end" does not appear even once.
    w.RemoveStageHook(1);  // the end-of-frame hook, removed while hooks run
  });
  world.Frame(0.02f);
  EXPECT_EQ(log, (HookLog{"host", "animation", "contacts", "render"}));
  // Removal between frames, using the id that AddStageHook returned.
  world.RemoveStageHook(host);
  log.clear();
  world.Frame(0.02f);
  EXPECT_EQ(log, (HookLog{"animation", "contacts", "render"}));
}

TEST(Time, ScaleAffectsOnlyScaledTime) {
  World world;
  world.Time().Time_scale(0.5f);
  world.Frame(0.1f);
  world.Time().Time_scale(0.0f);
  world.Frame(0.1f);
  EXPECT_EQ(world.Time().Frame_count(), 2);
  EXPECT_FLOAT_EQ(world.Time().Delta_time(), 0.0f);
  EXPECT_FLOAT_EQ(world.Time().Unscaled_delta_time(), 0.1f);
  // The first frame adds 0.1 * 0.5 = 0.05 and the second adds nothing, while unscaled time gains
  // 0.1 in both.
  EXPECT_NEAR(world.Time().Time_since_start(), 0.05, 1e-6);
  EXPECT_NEAR(world.Time().Unscaled_time(), 0.2, 1e-6);
  // Negative scales and negative steps are clamped to zero, so time can stand still but not run
  // backwards.
  world.Time().Time_scale(-3.0f);
  EXPECT_EQ(world.Time().Time_scale(), 0.0f);
  world.Frame(-1.0f);
  EXPECT_EQ(world.Time().Unscaled_delta_time(), 0.0f);
}

TEST(Input, BeginFrameClearsOneFrameState) {
  Input input;
  input.SetKey(Key::Escape, true);
  input.SetMouseButton(MouseButton::Left, true);
  input.touches.push_back({1, {10, 20}, {}, TouchPhase::Began});
  input.touches.push_back({2, {30, 40}, {}, TouchPhase::Ended});
  input.text = "é";
  EXPECT_TRUE(input.Pressed(Key::Escape));
  // A key that is down stays held but is no longer newly pressed. The ended touch is dropped, the
  // one that began turns stationary, and typed text is cleared.
  input.BeginFrame();
  EXPECT_TRUE(input.Held(Key::Escape));
  EXPECT_FALSE(input.Pressed(Key::Escape));
  EXPECT_TRUE(input.Held(MouseButton::Left));
  ASSERT_EQ(input.touches.size(), 1u);
  EXPECT_EQ(input.touches[0].phase, TouchPhase::Stationary);
  EXPECT_TRUE(input.text.empty());
  // Released reports the change from down to up, so the key has to be still held from before.
  input.SetKey(Key::Escape, false);
  EXPECT_TRUE(input.Released(Key::Escape));
}

TEST(Diagnostics, SilentByDefaultAndCaptureSinksListenWhileAlive) {
  // Sent while no sink exists. It is not kept for later, as the count of two in the outer sink
  // confirms.
  Log(Severity::Message, "nobody hears this");
  CaptureSink outer;
  {
    CaptureSink inner;
    // Reaches both sinks; the inner one does not shadow the outer.
    Log(Severity::Warning, "both");
    EXPECT_EQ(inner.Records().size(), 1u);
  }
  Log(Severity::Error, "outer only");
  // The two records are "both" and "outer only": the inner sink stopped listening at the end of
  // its scope, and the outer one went on.
  ASSERT_EQ(outer.Records().size(), 2u);
  EXPECT_EQ(outer.Records()[1].severity, Severity::Error);
  EXPECT_EQ(outer.Records()[1].text, "outer only");
}

}  // namespace
}  // namespace velmora::engine
