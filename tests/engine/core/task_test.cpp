/*
 * Drives coroutine tasks frame by frame through a World and checks when their waits end and when
 * their frames are destructed. The components here append text to a list or raise a flag as their
 * coroutines advance, and the tests compare that trace with frame numbers taken from the world's
 * clock. A task starts inside StartTask, runs up to its first unfinished wait, and is then resumed
 * by World::Frame. The lifetime tests instead count the live locals of a suspended coroutine, so
 * that ending a task shows as the count falling to zero.
 */
#include "engine/core/task.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/core/world.h"

namespace velmora::engine {
namespace {

// Fixed step of the simulated frames. The expected frame numbers below are derived from it: a wait
// of 0.15 s ends in frame 2, since 0.1 falls short and 0.2 does not.
constexpr float kDt = 0.1f;

// Runs coroutines of its own; `steps` records how far each got.
class Runner : public Component {
 public:
  std::vector<std::string> steps;

  // Both parameters are taken by value because they must live in the coroutine frame: the caller's
  // arguments are gone by the time the task resumes.
  Task Waits(Wait wait, std::string label) {
    steps.push_back(label + ":begin");
    co_await std::move(wait);
    steps.push_back(label + ":end@" + std::to_string(World().Time().Frame_count()));
  }

  Task Inner(int n) {
    steps.push_back("inner:begin");
    co_await Frames(n);
    steps.push_back("inner:end@" + std::to_string(World().Time().Frame_count()));
  }
  // Awaits two child tasks in turn, so the recorded frame numbers tell whether entering or leaving
  // a child costs an extra frame.
  Task Outer() {
    steps.push_back("outer:begin");
    co_await Inner(2);
    steps.push_back("outer:after-inner@" + std::to_string(World().Time().Frame_count()));
    co_await Inner(1);
    steps.push_back("outer:end@" + std::to_string(World().Time().Frame_count()));
  }
};

// Counts how many live instances exist, to see frames destructed.
struct Probe {
  explicit Probe(int* live) : live_(live) { ++*live_; }
  ~Probe() { --*live_; }
  // Points at a counter in the test, which must outlive the coroutine frame that holds the probe,
  // since the destructor writes through it.
  int* live_;
};

// The pointers are copied into the coroutine frame, but what they point to is not, so the caller
// keeps both targets alive until the task has ended.
Task HoldsProbe(int* live, std::string* state) {
  Probe probe(live);
  *state = "waiting";
  // Long enough that the short steps never end it; the task leaves this line by being stopped, and
  // the probe is then destructed with the suspended frame.
  co_await Seconds(100.0);
  *state = "finished";
}

// The members initialise in declaration order, each from the one before, so world has to stay
// first. It is also destructed last.
struct Fixture : ::testing::Test {
  World world;
  SceneObject* object = world.CreateObject("runner");
  Runner* runner = object->AddComponent<Runner>();
  // Hides the wait of the same name inside test bodies, which is why they have to write
  // engine::Frames to get the wait.
  void Frames(int n) {
    for (int i = 0; i < n; ++i) world.Frame(kDt);
  }
};

using TaskWaits = Fixture;

TEST_F(TaskWaits, StartRunsToTheFirstWaitAndWaitsResumeInLaterFrames) {
  struct Case {
    const char* name;
    Wait wait;
    const char* expected_end;
  };
  // Captured by reference in the predicates and in the stage hook, so a change made by the hook is
  // seen at the next poll.
  bool flag = false;
  std::vector<Case> cases;
  cases.push_back({"next", NextFrame(), "next:end@1"});
  cases.push_back({"frames3", engine::Frames(3), "frames3:end@3"});
  cases.push_back({"frames0", engine::Frames(0), "frames0:end@0"});        // no wait at all
  cases.push_back({"seconds", Seconds(0.25), "seconds:end@3"});            // 0.1, 0.2, 0.3
  cases.push_back({"until", Until([&] { return flag; }), "until:end@2"});  // flag set in frame 2
  cases.push_back({"while", While([&] { return !flag; }), "while:end@2"});
  cases.push_back({"until-true", Until([] { return true; }), "until-true:end@0"});
  cases.push_back(
      {"eof", EndOfFrame(), "eof:end@1"});  // awaited between frames: the next one's end
  // Starts run one after another, so the trace is predictable: next:begin, frames3:begin,
  // frames0:begin, and then frames0:end@0 at index 3, ahead of the next case's begin.
  for (Case& c : cases) {
    runner->StartTask(runner->Waits(std::move(c.wait), c.name));
  }
  // Ready waits finished synchronously inside StartTask.
  EXPECT_EQ(runner->steps[3], "frames0:end@0");
  // Host events come before the predicates are polled in a frame, so a flag raised in frame 2 ends
  // both conditional waits in frame 2 and not in frame 3.
  world.AddStageHook(FrameStage::Host_events, [&](World& w) {
    if (w.Time().Frame_count() == 2) flag = true;
  });
  // One frame more than the latest expected end, which is frame 3.
  Frames(4);
  for (const Case& c : cases) {
    // Searches for the entry and does not compare positions, because the order among tasks ending
    // in the same frame is not part of this test.
    EXPECT_NE(std::find(runner->steps.begin(), runner->steps.end(), c.expected_end),
              runner->steps.end())
        << c.expected_end;
  }
}

// A predicate owning heap data, awaited from a named local as task.h asks: the
// address sanitizer sees a double free here if the capture is destroyed twice.
class OwningPredicateRunner : public Component {
 public:
  bool flag = false;
  bool done = false;
  std::string label = "a label long enough to live on the heap, not in the string";
  Task WaitForFlag() {
    // The captured copy of the string gives the predicate heap memory to own, which must survive
    // the move into the awaiter and be released once.
    auto wait = Until([this, copy = label] { return flag && !copy.empty(); });
    co_await std::move(wait);
    done = true;
  }
};

TEST(TaskPredicates, PredicateOwningHeapDataEndsOnceAndIsFreedOnce) {
  World world;
  auto* runner = world.CreateObject("runner")->AddComponent<OwningPredicateRunner>();
  runner->StartTask(runner->WaitForFlag());
  // Polls the predicate once while the flag is down, so the wait is truly suspended before it is
  // allowed to end.
  world.Frame(kDt);
  EXPECT_FALSE(runner->done);
  runner->flag = true;
  world.Frame(kDt);
  EXPECT_TRUE(runner->done);
}

TEST_F(TaskWaits, EndOfFrameAwaitedDuringAFrameResumesAtThatFramesEnd) {
  std::vector<std::string> order;
  world.AddStageHook(FrameStage::Render, [&](World&) { order.push_back("render"); });
  class Starter : public Component {
   public:
    std::vector<std::string>* order = nullptr;
    Task AtEnd() {
      co_await EndOfFrame();
      order->push_back("eof@" + std::to_string(World().Time().Frame_count()));
      // Awaited from within the end-of-frame stage itself, so it has to wait for the next frame;
      // resuming at once would log eof@1 twice.
      co_await EndOfFrame();
      order->push_back("eof@" + std::to_string(World().Time().Frame_count()));
    }
    void OnStart() override { StartTask(AtEnd()); }
  };
  // The pointer can be set after AddComponent because OnStart, which starts the task, does not run
  // before the first frame.
  object->AddComponent<Starter>()->order = &order;
  Frames(2);
  EXPECT_EQ(order, (std::vector<std::string>{"render", "eof@1", "render", "eof@2"}));
}

TEST_F(TaskWaits, UnscaledWaitsRunOnAtTimeScaleZero) {
  world.Time().Time_scale(0.0f);
  runner->StartTask(runner->Waits(Seconds(0.15), "scaled"));
  runner->StartTask(runner->Waits(UnscaledSeconds(0.15), "unscaled"));
  Frames(5);
  EXPECT_EQ(runner->steps,
            (std::vector<std::string>{"scaled:begin", "unscaled:begin", "unscaled:end@2"}));
  // Five frames at scale zero added nothing to the scaled wait. It now needs frames 6 and 7, 0.1 +
  // 0.1, to pass 0.15.
  world.Time().Time_scale(1.0f);
  Frames(2);
  EXPECT_EQ(runner->steps.back(), "scaled:end@7");
}

TEST_F(TaskWaits, NestedTasksRunAsPartOfTheOuterOne) {
  TaskHandle handle = runner->StartTask(runner->Outer());
  EXPECT_EQ(runner->steps, (std::vector<std::string>{"outer:begin", "inner:begin"}));
  // Inner(2) ends in frame 2, and the outer task goes on in that same frame to start Inner(1),
  // which ends in frame 3. The fourth frame shows that nothing more follows.
  Frames(4);
  EXPECT_EQ(runner->steps, (std::vector<std::string>{"outer:begin", "inner:begin", "inner:end@2",
                                                     "outer:after-inner@2", "inner:begin",
                                                     "inner:end@3", "outer:end@3"}));
  EXPECT_FALSE(handle.Is_running());
}

using TaskLifetime = Fixture;

TEST_F(TaskLifetime, TaskDiesWithItsOwnerInEveryWay) {
  enum class End { Stop, StopAll, Disable, Deactivate, Destroy, DestroyObject };
  for (End end :
       {End::Stop, End::StopAll, End::Disable, End::Deactivate, End::Destroy, End::DestroyObject}) {
    SCOPED_TRACE(static_cast<int>(end));
    SceneObject* o = world.CreateObject("owner");
    Runner* r = o->AddComponent<Runner>();
    int live = 0;
    std::string state;
    TaskHandle h = r->StartTask(HoldsProbe(&live, &state));
    EXPECT_TRUE(h.Is_running());
    EXPECT_EQ(live, 1);
    world.Frame(kDt);
    switch (end) {
      case End::Stop:
        h.Stop();
        break;
      case End::StopAll:
        r->StopAllTasks();
        break;
      case End::Disable:
        r->SetEnabled(false);
        break;
      case End::Deactivate:
        o->SetActive(false);
        break;
      case End::Destroy:
        world.Destroy(r);
        break;
      case End::DestroyObject:
        world.Destroy(o);
        break;
    }
    world.Frame(kDt);  // destruction happens at the end of the frame
    EXPECT_FALSE(h.Is_running());
    EXPECT_EQ(live, 0) << "locals of the coroutine frame were destructed";
    EXPECT_EQ(state, "waiting");
    // Re-enabling does not restart a stopped task.
    if (end == End::Disable) r->SetEnabled(true);
    // Limited to the ends that left the owner alive; after Destroy or DestroyObject the raw
    // pointers must not be used.
    if (end == End::Deactivate) o->SetActive(true);
    // A step longer than the 100 s wait, to give a task that had survived or been revived the
    // chance to finish.
    world.Frame(1000.0f);
    EXPECT_EQ(state, "waiting");
    EXPECT_EQ(world.Tasks().Running_count(), 0u);
  }
}

// The live count alone could not tell a body that ran and was torn down from one that never began;
// the untouched state string can.
TEST_F(TaskLifetime, InactiveComponentsCannotStartTasks) {
  int live = 0;
  std::string state;
  object->SetActive(false);
  TaskHandle h = runner->StartTask(HoldsProbe(&live, &state));
  EXPECT_FALSE(h.Is_running());
  EXPECT_EQ(live, 0);
  EXPECT_EQ(state, "");
}

class SelfStopper : public Component {
 public:
  TaskHandle handle;
  int after_stop = 0;
  Task Run() {
    // Also lets StartTask return first, so that handle is assigned before the next line uses it.
    co_await NextFrame();
    handle.Stop();  // takes effect at the next suspension
    ++after_stop;
    Object().SetActive(false);  // deactivating the owner from inside its own task
    ++after_stop;
    // Both requests take hold here. The two increments above have run, the one below does not,
    // which gives the expected 2.
    co_await NextFrame();
    ++after_stop;
  }
};

TEST_F(TaskLifetime, ATaskMayStopItselfOrDisableItsOwner) {
  auto* s = object->AddComponent<SelfStopper>();
  s->handle = s->StartTask(s->Run());
  Frames(3);
  EXPECT_EQ(s->after_stop, 2);
  EXPECT_FALSE(s->handle.Is_running());
}

TEST_F(TaskLifetime, WorldTeardownEndsNestedTasks) {
  // Declared outside the inner scope because the probes still write to it while the world is torn
  // down.
  int live = 0;
  {
    World w;
    class Nest : public Component {
     public:
      int* live = nullptr;
      Task Leaf() {
        Probe p(live);
        co_await Seconds(10.0);
      }
      Task Middle() {
        Probe p(live);
        // The child task is a temporary kept in this coroutine's frame while it is awaited, so
        // ending the outer task has to destruct two frames, one probe in each.
        co_await Leaf();
      }
    };
    auto* n = w.CreateObject("n")->AddComponent<Nest>();
    n->live = &live;
    n->StartTask(n->Middle());
    w.Frame(kDt);
    EXPECT_EQ(live, 2);
  }
  EXPECT_EQ(live, 0);
}

}  // namespace
}  // namespace velmora::engine
