#include "engine/core/action_list.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace velmora::engine {
namespace {

struct Listener {
  std::vector<int> got;
  void A(int v) { got.push_back(v); }
  void B(int v) { got.push_back(100 + v); }
  void Peek(int v) const { peeked += v; }
  mutable int peeked = 0;
};

struct Derived : Listener {
  void C(int v) { got.push_back(200 + v); }
};

TEST(ActionList, MemberEntriesAreIdentifiedByObjectAndFunction) {
  ActionList<int> list;
  Listener x, y;
  list.Add(&x, &Listener::A);
  list.Add(&x, &Listener::A);
  list.Add(&x, &Listener::B);
  list.Add(&y, &Listener::A);
  EXPECT_FALSE(list.Remove(&y, &Listener::B));  // never added
  EXPECT_TRUE(list.Remove(&x, &Listener::A));   // one of the two
  list.Invoke(1);
  EXPECT_EQ(x.got, (std::vector<int>{1, 101}));
  EXPECT_EQ(y.got, (std::vector<int>{1}));
  EXPECT_TRUE(list.Contains(&x, &Listener::A));
  EXPECT_TRUE(list.Remove(&x, &Listener::A));
  EXPECT_FALSE(list.Contains(&x, &Listener::A));
  EXPECT_EQ(list.Count(), 2u);

  // A derived object at the same address with a different member is a different entry.
  Derived d;
  list.Add(&d, &Derived::C);
  EXPECT_FALSE(list.Remove(static_cast<Listener*>(&d), &Listener::A));
  EXPECT_TRUE(list.Remove(&d, &Derived::C));

  const Listener& cx = x;
  list.Add(&cx, &Listener::Peek);
  list.Invoke(5);
  EXPECT_EQ(x.peeked, 5);
  EXPECT_TRUE(list.Remove(&cx, &Listener::Peek));
}

TEST(ActionList, TokensAndSubscriptionsRemoveFreeCallables) {
  ActionList<int> list;
  int sum = 0;
  const auto token = list.Add([&](int v) { sum += v; });
  {
    Subscription s = list.Subscribe([&](int v) { sum += 10 * v; });
    list.Invoke(1);
    EXPECT_EQ(sum, 11);
  }
  list.Invoke(1);
  EXPECT_EQ(sum, 12);
  EXPECT_TRUE(list.Remove(token));
  EXPECT_FALSE(list.Remove(token));
  EXPECT_TRUE(list.Empty());

  // A subscription may outlive its list, and moves with it.
  Subscription late;
  {
    auto owner = std::make_unique<ActionList<int>>();
    late = owner->Subscribe([](int) {});
    ActionList<int> moved = std::move(*owner);
    EXPECT_EQ(moved.Count(), 1u);
    late.Disconnect();
    EXPECT_EQ(moved.Count(), 0u);
    late = moved.Subscribe([](int) {});
  }
  EXPECT_TRUE(late.Connected());
  late.Disconnect();  // list gone: nothing to do, no crash
}

TEST(ActionList, RemovalAndAdditionWhileInvokingAreSafe) {
  ActionList<> list;
  std::vector<int> calls;
  ActionList<>::Token second = 0;
  list.Add([&] {
    calls.push_back(1);
    list.Remove(second);                    // a later entry: skipped this time
    list.Add([&] { calls.push_back(4); });  // added now: next invocation
  });
  second = list.Add([&] { calls.push_back(2); });
  ActionList<>::Token self = 0;
  self = list.Add([&] {
    calls.push_back(3);
    list.Remove(self);  // removing the running entry
  });
  list.Invoke();
  EXPECT_EQ(calls, (std::vector<int>{1, 3}));
  calls.clear();
  list.Invoke();
  EXPECT_EQ(calls, (std::vector<int>{1, 4}));

  // Destroying the list from a callback.
  auto owned = std::make_unique<ActionList<>>();
  int after = 0;
  owned->Add([&] { owned.reset(); });
  owned->Add([&] { ++after; });
  owned->Invoke();
  EXPECT_EQ(owned, nullptr);
  EXPECT_EQ(after, 1);  // the call that began still reaches every entry present
}

}  // namespace
}  // namespace velmora::engine
