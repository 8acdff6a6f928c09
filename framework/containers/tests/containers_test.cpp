/*
 * Tests the container templates with small local types and counters, checking the order and number
 * of calls as well as results. Actions append to a list or raise a counter, and the expectations
 * compare those after a fixed run of calls. The tests that need engine frames or objects derive
 * from EngineTest and move time on with RunFrames, while log output is read through LogCapture.
 */
#include <gtest/gtest.h>

#include "engine/core/scene_object.h"
#include "engine/testing/engine_fixture.h"
#include "framework/containers/finite_state_machine.h"
#include "framework/containers/immutable_dictionary.h"
#include "framework/containers/lazy_value.h"
#include "framework/containers/limited_cache.h"
#include "framework/containers/list_extensions.h"
#include "framework/containers/memo_hash_set.h"
#include "framework/containers/singleton.h"

namespace Skitmaster {
namespace {

using engine::testing::EngineTest;
using engine::testing::LogCapture;
using engine::testing::RunFrames;

// Neither enum has `<<`, so the log shows numbers; S::C is 2, which the undefined-state test looks
// for.
enum class S { A, B, C };
enum class E { Go, Stay, Blocked };

TEST(FiniteStateMachineTest, OrderOfEffects) {
  FiniteStateMachine<S, E> fsm;
  std::vector<std::string> log;
  bool allow = false;
  fsm.DefineState(S::A)
      .OnEnter([&] { log.push_back("enter A"); })
      .OnExit([&] { log.push_back("exit A"); })
      .OnEvent(E::Go).Goto(S::B).Do([&] { log.push_back("action"); })
      .OnEvent(E::Stay).Do([&] { log.push_back("stay"); })
      .OnEvent(E::Blocked).Goto(S::B).If([&] { return allow; }).Do([&] { log.push_back("blocked action"); });
  fsm.DefineState(S::B).OnEnter([&] { log.push_back("enter B"); });
  EXPECT_THROW(fsm.State(), engine::InvalidOperationException);
  fsm.Start(S::A);
  // Stay has no Goto, so it targets A itself: the action runs, but no exit or enter.
  fsm.TriggerEvent(E::Stay);
  // `allow` stays false, so neither the action nor the move to B happens.
  fsm.TriggerEvent(E::Blocked);
  fsm.TriggerEvent(E::Go);
  fsm.TriggerEvent(E::Go);  // not defined in B
  fsm.SetState(S::B);       // already there
  EXPECT_EQ(fsm.State(), S::B);
  EXPECT_EQ(log, (std::vector<std::string>{"enter A", "stay", "action", "exit A", "enter B"}));
}

TEST(FiniteStateMachineTest, UndefinedStateIgnoresEventsUntilTheNextChange) {
  LogCapture capture;
  FiniteStateMachine<S, E> fsm;
  int entered = 0;
  fsm.DefineState(S::A).OnEnter([&] { ++entered; }).OnEvent(E::Go).Goto(S::B);
  fsm.Start(S::C);
  EXPECT_TRUE(capture.Contains(engine::LogType::Error, "Entered undefined state 2"));
  // A defines Go, but the current state is C, which has no transitions.
  fsm.TriggerEvent(E::Go);
  EXPECT_EQ(fsm.State(), S::C);
  fsm.SetState(S::A);
  EXPECT_EQ(entered, 1);
  // Nested events run at once, inside the current one.
  FiniteStateMachine<int, int> chain;
  std::vector<int> entries;
  chain.DefineState(0).OnEvent(1).Goto(1);
  chain.DefineState(1).OnEnter([&] {
    entries.push_back(1);
    // The machine is already in 1 when its enter action runs, so event 2 is found and the move to
    // 2 finishes before the outer TriggerEvent returns.
    chain.TriggerEvent(2);
  }).OnEvent(2).Goto(2);
  chain.DefineState(2).OnEnter([&] { entries.push_back(2); });
  chain.Start(0);
  chain.TriggerEvent(1);
  EXPECT_EQ(entries, (std::vector<int>{1, 2}));
  EXPECT_EQ(chain.State(), 2);
  using Machine = FiniteStateMachine<S, E>;
  Machine unopened;
  // DefineState alone opens no transition, so Goto has nothing to fill in.
  EXPECT_THROW(unopened.DefineState(S::A).Goto(S::B), engine::InvalidOperationException);
}

TEST(LazyValueTest, EmptyResultsAreNotRemembered) {
  int loads = 0;
  LazyValue<std::shared_ptr<int>> empty([&] {
    ++loads;
    return std::shared_ptr<int>();
  });
  empty.Value();
  empty.Value();
  EXPECT_EQ(loads, 2);
  // `loads` is already 2, so this loader gives 3; a second run would give 4.
  LazyValue<int> once([&] { return ++loads; });
  EXPECT_EQ(static_cast<const int&>(once), 3);
  EXPECT_EQ(once.Value(), 3);
}

TEST(LimitedCacheTest, DropsTheLeastRecentlyUsed) {
  LogCapture capture;
  LimitedCache<std::string, std::shared_ptr<int>> cache(2);
  auto v = [](int i) { return std::make_shared<int>(i); };
  cache.Put("a", v(1));
  cache.Put("b", v(2));
  EXPECT_EQ(*cache.Get("a"), 1);
  // Get made the order b, a; adding c makes three entries, so b at the front goes.
  cache.Put("c", v(3));
  EXPECT_TRUE(cache.ContainsKey("a"));
  EXPECT_FALSE(cache.ContainsKey("b"));
  EXPECT_TRUE(cache.ContainsKey("c"));
  cache.Put("a", v(10));  // keeps its place: a is still the oldest
  // The order is a, c before this, then c, d.
  cache.Put("d", v(4));
  EXPECT_FALSE(cache.ContainsKey("a"));
  EXPECT_EQ(cache.Get("zzz"), nullptr);
  cache.Put("e", nullptr);
  // The null was refused, so c and d are still there.
  EXPECT_EQ(cache.Count(), 2);
  EXPECT_TRUE(capture.Contains(engine::LogType::Error, "attempting to cache a null sprite"));
  EXPECT_TRUE(capture.Contains(engine::LogType::Info, "LimitedCache overwriting value:a"));
}

class MemoHashSetTest : public EngineTest {};

TEST_F(MemoHashSetTest, RefreshesAtMostOncePerFrame) {
  int refreshes = 0;
  MemoHashSet<int> set([&](std::unordered_set<int>& s) {
    ++refreshes;
    // Each refresh inserts its own number: the set is {1} in the first frame and {2} after the
    // next.
    s.insert(refreshes);
  });
  for (int i = 0; i < 10; ++i) set.Contains(1);
  EXPECT_EQ(refreshes, 1);
  RunFrames(1);
  EXPECT_TRUE(set.Contains(2));
  // Contains has already refreshed in this frame.
  EXPECT_FALSE(set.TryRefresh());
  EXPECT_EQ(refreshes, 2);
}

TEST(SingletonTest, FirstFactoryWins) {
  struct Thing { int id; };
  Singleton<Thing>::Release();
  auto a = Singleton<Thing>::Initialize([] { return std::make_shared<Thing>(Thing{1}); });
  auto b = Singleton<Thing>::Initialize([] { return std::make_shared<Thing>(Thing{2}); });
  EXPECT_EQ(a->id, 1);
  // The second factory was not run; b is the object a points to.
  EXPECT_EQ(b->id, 1);
  Singleton<Thing>::Release();
  EXPECT_EQ(Singleton<Thing>::Instance(), nullptr);
}

TEST(ContainersTest, ImmutableDictionaryAndShuffle) {
  Vorlo::Core::CollectionUtils::ImmutableDictionary<int, int> dict(std::map<int, int>{{1, 10}});
  EXPECT_TRUE(dict.ContainsKey(1));
  EXPECT_EQ(dict[1], 10);
  EXPECT_THROW(dict[2], engine::MissingException);

  std::vector<int> none, one{7}, many{1, 2, 3, 4, 5, 6, 7, 8};
  ListExtensions::Shuffle(none);
  ListExtensions::Shuffle(one);
  ListExtensions::Shuffle(many);
  EXPECT_TRUE(none.empty());
  EXPECT_EQ(one, std::vector<int>{7});
  // The order is random, so sorting checks that no item was lost or doubled.
  std::sort(many.begin(), many.end());
  EXPECT_EQ(many, (std::vector<int>{1, 2, 3, 4, 5, 6, 7, 8}));
}

class ListExtensionsTest : public EngineTest {};

TEST_F(ListExtensionsTest, RemoveAtAndDestroy) {
  std::vector<engine::SceneObject*> list{engine::SceneObject::Create("a"), engine::SceneObject::Create("b")};
  // Turns false once the object is destroyed, which shows when that happens.
  engine::Ref<engine::SceneObject> a(list[0]);
  ListExtensions::RemoveAtAndDestroy(list, 0);
  EXPECT_EQ(list.size(), 1u);
  EXPECT_TRUE(a);  // destroyed at the end of the frame
  RunFrames(1);
  EXPECT_FALSE(a);
  EXPECT_THROW(ListExtensions::RemoveAtAndDestroy(list, 3), engine::ArgumentException);
}

}  // namespace
}  // namespace Skitmaster

namespace Skitmaster {
namespace {

// 0 must not be taken for null: int does not compare with nullptr, so the loader runs once and the
// cache accepts the value.
TEST(LazyValueTest, ZeroIsAValueNotANull) {
  int loads = 0;
  LazyValue<int> zero([&] {
    ++loads;
    return 0;
  });
  zero.Value();
  zero.Value();
  EXPECT_EQ(loads, 1);
  LimitedCache<int, int> ints(2);
  ints.Put(1, 0);
  EXPECT_TRUE(ints.ContainsKey(1));
}

}  // namespace
}  // namespace Skitmaster
