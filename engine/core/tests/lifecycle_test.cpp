/*
 * Checks when component callbacks run by recording each one as a string and comparing the list
 * with the expected order. A Recorder appends its tag and the callback's name to the vector behind
 * g_calls, which the LifecycleTest fixture points at its own member while a test runs. Tests build
 * objects, step the engine with RunFrames, and often clear the list so that a comparison covers
 * one phase only. Counter writes to the same list, and Linker carries a reference through the
 * cloning test.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/core/scene_object.h"
#include "engine/testing/engine_fixture.h"

namespace engine {
namespace {

using engine::testing::EngineTest;
using engine::testing::RunFrames;

// Does not own the vector. It is null while no LifecycleTest exists, and the writers below then
// drop their entry.
std::vector<std::string>* g_calls = nullptr;

class Recorder : public Component {
 public:
  explicit Recorder(std::string tag = "R") : tag_(std::move(tag)) {}
  // Runs inside Update after the entry is noted, so whatever it triggers shows up in the list
  // behind this component's own "Update".
  std::function<void()> onUpdate;

 protected:
  void Awake() override { Note("Awake"); }
  void OnEnable() override { Note("OnEnable"); }
  void Start() override { Note("Start"); }
  void Update() override {
    Note("Update");
    if (onUpdate) onUpdate();
  }
  void LateUpdate() override { Note("LateUpdate"); }
  void OnDisable() override { Note("OnDisable"); }
  void OnDestroy() override { Note("OnDestroy"); }

 private:
  void Note(const char* what) {
    if (g_calls) g_calls->push_back(tag_ + "." + what);
  }
  std::string tag_;
};

class LifecycleTest : public EngineTest {
 protected:
  LifecycleTest() { g_calls = &calls; }
  // This body runs before the member vector dies and before the base fixture is torn down, so a
  // callback fired during that teardown finds null rather than a dead vector.
  ~LifecycleTest() override { g_calls = nullptr; }
  std::vector<std::string> calls;
};

TEST_F(LifecycleTest, AwakeAndOnEnableRunBeforeAddComponentReturns) {
  auto* obj = SceneObject::Create("a");
  obj->AddComponent<Recorder>();
  EXPECT_EQ(calls, (std::vector<std::string>{"R.Awake", "R.OnEnable"}));
  RunFrames(2);
  // Start appears once, ahead of the first Update; the second frame adds only Update and
  // LateUpdate.
  EXPECT_EQ(calls, (std::vector<std::string>{"R.Awake", "R.OnEnable", "R.Start", "R.Update", "R.LateUpdate",
                                             "R.Update", "R.LateUpdate"}));
}

TEST_F(LifecycleTest, ComponentAddedMidFrameStartsBeforeEndOfFrameAndUpdatesNextFrame) {
  auto* obj = SceneObject::Create("a");
  auto* first = obj->AddComponent<Recorder>("A");
  RunFrames(1);
  calls.clear();
  first->onUpdate = [&] {
    obj->AddComponent<Recorder>("B");
    first->onUpdate = nullptr;
  };
  bool startedAtEndOfFrame = false;
  // The lambda captures nothing and takes pointers as parameters, because a coroutine copies its
  // parameters into its own frame. Captures would stay in the temporary lambda object, which is
  // gone when the task resumes at the end of the frame.
  first->StartTask([](bool* flag, std::vector<std::string>* c) -> FrameTask {
    co_await EndOfFrame();
    *flag = std::find(c->begin(), c->end(), "B.Start") != c->end();
  }(&startedAtEndOfFrame, &calls));
  RunFrames(1);
  EXPECT_TRUE(startedAtEndOfFrame);
  // B woke inside A's Update, started the same frame, and first updates next frame.
  EXPECT_EQ(calls, (std::vector<std::string>{"A.Update", "B.Awake", "B.OnEnable", "B.Start", "A.LateUpdate"}));
  calls.clear();
  RunFrames(1);
  // The Updates of both components come before either LateUpdate, so the list is grouped by phase
  // and not by component.
  EXPECT_EQ(calls, (std::vector<std::string>{"A.Update", "B.Update", "A.LateUpdate", "B.LateUpdate"}));
}

TEST_F(LifecycleTest, DeactivatingAnAncestorDisablesDescendantsAndReactivationEnablesThem) {
  auto* root = SceneObject::Create("root");
  auto* child = SceneObject::Create("child", root);
  child->AddComponent<Recorder>("C");
  RunFrames(1);
  calls.clear();
  root->SetActive(false);
  EXPECT_EQ(calls, (std::vector<std::string>{"C.OnDisable"}));
  EXPECT_FALSE(child->activeInHierarchy());
  // The child's own flag is untouched by the ancestor; only the combined state changed. That is
  // why reactivating the root is enough to bring the child back.
  EXPECT_TRUE(child->activeSelf());
  RunFrames(1);
  // The one entry is the OnDisable from above; the frame added nothing.
  EXPECT_EQ(calls.size(), 1u) << "no Update while inactive";
  root->SetActive(true);
  EXPECT_EQ(calls.back(), "C.OnEnable");
}

TEST_F(LifecycleTest, InactiveObjectWakesOnFirstActivation) {
  auto* obj = SceneObject::Create("a");
  obj->SetActive(false);
  obj->AddComponent<Recorder>();
  // Awake is held back together with OnEnable while the object is inactive. Both then run inside
  // SetActive(true), with no frame in between.
  EXPECT_TRUE(calls.empty());
  obj->SetActive(true);
  EXPECT_EQ(calls, (std::vector<std::string>{"R.Awake", "R.OnEnable"}));
}

TEST_F(LifecycleTest, DisabledComponentIsAwakeButNotEnabled) {
  auto* obj = SceneObject::Create("a");
  obj->SetActive(false);
  auto* r = obj->AddComponent<Recorder>();
  r->SetEnabled(false);
  obj->SetActive(true);
  // Awake needs only an active object, while OnEnable also needs the component itself to be
  // enabled.
  EXPECT_EQ(calls, (std::vector<std::string>{"R.Awake"}));
  RunFrames(1);
  EXPECT_EQ(calls.size(), 1u);
  r->SetEnabled(true);
  RunFrames(1);
  // Start waited as well: it runs in the first frame after the component is enabled, not in the
  // earlier frame when it was merely awake.
  EXPECT_EQ(calls, (std::vector<std::string>{"R.Awake", "R.OnEnable", "R.Start", "R.Update", "R.LateUpdate"}));
}

TEST_F(LifecycleTest, DestroyIsDeferredToTheEndOfTheFrameAndHandlesGoEmpty) {
  auto* parent = SceneObject::Create("p");
  auto* child = SceneObject::Create("c", parent);
  auto* comp = child->AddComponent<Recorder>("C");
  // The refs are taken while the objects are alive, because the raw pointers must not be used
  // after the frame that destroys them.
  Ref<SceneObject> parentRef(parent);
  Ref<Recorder> compRef(comp);
  RunFrames(1);
  calls.clear();
  bool aliveInEndOfFrame = false;
  // The component destroys its own parent object from within Update, so it must survive the rest
  // of that frame.
  comp->onUpdate = [&] { Object::Destroy(parent); };
  comp->StartTask([](Ref<SceneObject> p, bool* alive) -> FrameTask {
    co_await EndOfFrame();
    *alive = static_cast<bool>(p);
  }(parentRef, &aliveInEndOfFrame));
  RunFrames(1);
  EXPECT_TRUE(aliveInEndOfFrame) << "destroyed objects live until the frame ends";
  EXPECT_FALSE(parentRef);
  EXPECT_FALSE(compRef);
  // LateUpdate still runs after the Destroy call, and OnDisable comes before OnDestroy.
  EXPECT_EQ(calls, (std::vector<std::string>{"C.Update", "C.LateUpdate", "C.OnDisable", "C.OnDestroy"}));
  // Going through an emptied ref throws instead of following a null pointer.
  EXPECT_THROW(compRef->enabled(), MissingException);
  EXPECT_EQ(SceneManager::GetActiveScene()->rootCount(), 0);
}

class Counter : public Component {
 public:
  // The entry is the reason, a plus sign and the number: Add(2, "first") records "first+2".
  void Add(int n, const std::string& why) {
    if (g_calls) g_calls->push_back(why + "+" + std::to_string(n));
  }
};

TEST_F(LifecycleTest, ACallbackWhileAliveReachesItsObjectUntilItIsDestroyed) {
  auto* object = SceneObject::Create("o");
  const std::function<void(int, const std::string&)> callback =
      WhileAlive(object->AddComponent<Counter>(), &Counter::Add);
  callback(2, "first");
  callback(3, "second");
  Object::Destroy(object);
  // Destroy has been called but no frame has ended, so this call still arrives. The one after
  // RunFrames does nothing and does not throw.
  callback(4, "until the frame ends");
  RunFrames(1);
  callback(7, "after");
  // A ref that was never set counts like one whose object is gone: the call is dropped.
  WhileAlive(Ref<Counter>(), &Counter::Add)(1, "never set");
  EXPECT_EQ(calls, (std::vector<std::string>{"first+2", "second+3", "until the frame ends+4"}));
}

TEST_F(LifecycleTest, DestroyingAComponentLeavesItsObject) {
  auto* obj = SceneObject::Create("a");
  auto* r = obj->AddComponent<Recorder>();
  Object::Destroy(r);
  EXPECT_EQ(obj->GetComponent<Recorder>(), r) << "still there until the frame ends";
  RunFrames(1);
  EXPECT_EQ(obj->GetComponent<Recorder>(), nullptr);
  EXPECT_NE(obj->transform(), nullptr);
}

class Linker : public Component {
 public:
  Ref<SceneObject> target;
  int value = 0;
  // Lets a clone exchange a target inside the copied hierarchy for that target's copy. A target
  // outside it is expected to stay as it was.
  void RemapReferences(const ReferenceMap& map) override { map.Remap(target); }
};

TEST_F(LifecycleTest, InstantiateCopiesHierarchyAndRemapsInnerReferences) {
  auto prefab = SceneObject::CreateDetached("Hero");
  auto arm = SceneObject::CreateDetached("Arm");
  arm->SetParent(prefab.get(), false);
  auto* outside = SceneObject::Create("outside");
  auto* link = prefab->AddComponent<Linker>();
  // This target lies inside the template, so the clone must point at its own arm; the arm's
  // target, set below, lies outside.
  link->target = Ref<SceneObject>(prefab->children()[0].get());
  link->value = 7;
  auto* other = prefab->children()[0]->AddComponent<Linker>();
  other->target = Ref<SceneObject>(outside);
  prefab->children()[0]->AddComponent<Recorder>("Arm");
  EXPECT_TRUE(calls.empty()) << "templates are not woken";

  SceneObject* copy = SceneObject::Instantiate(*prefab);
  EXPECT_EQ(copy->name(), "Hero(Clone)");
  ASSERT_EQ(copy->children().size(), 1u);
  SceneObject* copiedArm = copy->children()[0].get();
  EXPECT_EQ(copy->GetComponent<Linker>()->value, 7);
  EXPECT_EQ(copy->GetComponent<Linker>()->target.Get(), copiedArm);
  EXPECT_EQ(copiedArm->GetComponent<Linker>()->target.Get(), outside) << "outside references stay";
  // Only the clone's Recorder wakes, and it does so before Instantiate returns. The Linkers record
  // nothing.
  EXPECT_EQ(calls, (std::vector<std::string>{"Arm.Awake", "Arm.OnEnable"}));
}

TEST_F(LifecycleTest, ReparentingIntoAnInactiveParentDisables) {
  auto* off = SceneObject::Create("off");
  off->SetActive(false);
  auto* obj = SceneObject::Create("obj");
  obj->AddComponent<Recorder>();
  calls.clear();
  obj->SetParent(off);
  EXPECT_EQ(calls, (std::vector<std::string>{"R.OnDisable"}));
  // The object is already a child of "off", so this would close a cycle and is refused.
  EXPECT_THROW(off->SetParent(obj), InvalidOperationException);
}

}  // namespace
}  // namespace engine
