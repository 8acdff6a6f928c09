/*
 * Checks how scenes are registered, loaded, unloaded and searched. The fixture registers two
 * scenes as builder functions, each holding one Counter, so the static counts tell how many scene
 * objects woke or were destroyed. Asynchronous calls return an operation that is done only after a
 * frame, so those tests look at it before and after RunFrames.
 */
#include <gtest/gtest.h>

#include "engine/core/scene_object.h"
#include "engine/testing/engine_fixture.h"

namespace engine {
namespace {

using engine::testing::EngineTest;
using engine::testing::LogCapture;
using engine::testing::RunFrames;

class Counter : public Component {
 public:
  // Static because the components are made inside the scene builders, out of the tests' reach, and
  // because the destroy count has to outlive them.
  static inline int awakes = 0;
  static inline int destroys = 0;

 protected:
  void Awake() override { ++awakes; }
  void OnDestroy() override { ++destroys; }
};

class SceneTest : public EngineTest {
 protected:
  SceneTest() {
    // Static counts carry over between tests in one process, so each test starts them from zero.
    Counter::awakes = Counter::destroys = 0;
    SceneManager::RegisterScene("Global", [](Scene&) { SceneObject::Create("keeper")->AddComponent<Counter>(); });
    SceneManager::RegisterScene("Menu", [](Scene& s) {
      // The scene is passed explicitly, since an additive load leaves another scene active while
      // this one is filled.
      auto* root = SceneObject::Create("menu root", &s);
      SceneObject::Create("button", root)->AddComponent<Counter>();
    });
  }
};

TEST_F(SceneTest, FindTakesTheFirstActiveObjectOfTheName) {
  auto* first = SceneObject::Create("canvas");
  auto* nested = SceneObject::Create("canvas", SceneObject::Create("holder"));
  EXPECT_EQ(SceneObject::Find("canvas"), first);
  first->SetActive(false);
  EXPECT_EQ(SceneObject::Find("canvas"), nested);
  // "nested" is still active itself, but its holder is not; Find goes by the state of the whole
  // parent chain.
  nested->parent()->SetActive(false);
  EXPECT_EQ(SceneObject::Find("canvas"), nullptr);
  EXPECT_EQ(SceneObject::Find("nothing"), nullptr);
  // An object kept across scene loads is found too.
  auto* kept = SceneObject::Create("kept");
  SceneManager::DontDestroyOnLoad(kept);
  EXPECT_EQ(SceneObject::Find("kept"), kept);
}

TEST_F(SceneTest, RegistrationOrderIsTheBuildIndex) {
  EXPECT_EQ(SceneManager::BuildIndexOf("Global"), 0);
  EXPECT_EQ(SceneManager::BuildIndexOf("Menu"), 1);
  // An unregistered name gives -1 rather than an error.
  EXPECT_EQ(SceneManager::BuildIndexOf("Nope"), -1);
}

TEST_F(SceneTest, AdditiveAsyncLoadCompletesNextFrameWithObjectsAwake) {
  SceneManager::LoadScene("Global");
  std::vector<std::string> loaded;
  SceneManager::sceneLoaded().Add([&](Scene* s, LoadSceneMode) { loaded.push_back(s->name()); });
  AsyncOperation op = SceneManager::LoadSceneAsync("Menu", LoadSceneMode::Additive);
  EXPECT_FALSE(op.isDone());
  // The one Awake belongs to the "Global" scene; the builder of "Menu" has not woken its button
  // yet.
  EXPECT_EQ(Counter::awakes, 1);
  RunFrames(1);
  EXPECT_TRUE(op.isDone());
  EXPECT_FALSE(op.failed());
  EXPECT_EQ(Counter::awakes, 2);
  // The listener was added after "Global" had loaded, so it reports only the second scene.
  EXPECT_EQ(loaded, std::vector<std::string>{"Menu"});
  EXPECT_EQ(SceneManager::sceneCount(), 2);
  EXPECT_EQ(SceneManager::GetActiveScene()->name(), "Global") << "additive loads keep the active scene";
  Scene* menu = SceneManager::GetSceneByName("Menu");
  ASSERT_NE(menu, nullptr);
  EXPECT_EQ(menu->GetRootGameObjects()[0]->name(), "menu root");
}

TEST_F(SceneTest, UnloadDestroysTheScenesObjectsOnly) {
  SceneManager::LoadScene("Global");
  SceneManager::LoadScene("Menu", LoadSceneMode::Additive);
  AsyncOperation op = SceneManager::UnloadSceneAsync("Menu");
  RunFrames(1);
  EXPECT_TRUE(op.isDone());
  // Only the button's Counter was destroyed; the keeper in "Global" would have made it 2.
  EXPECT_EQ(Counter::destroys, 1);
  EXPECT_EQ(SceneManager::sceneCount(), 1);
  EXPECT_EQ(SceneManager::GetSceneByName("Menu"), nullptr);
}

TEST_F(SceneTest, SingleLoadReplacesScenesButKeepsSurvivors) {
  Scene* global = SceneManager::LoadScene("Global");
  SceneObject* keeper = global->GetRootGameObjects()[0];
  Ref<SceneObject> keeperRef(keeper);
  SceneObject* child = SceneObject::Create("child", keeper);
  SceneManager::DontDestroyOnLoad(child);  // the whole hierarchy survives
  SceneManager::LoadScene("Menu");
  EXPECT_TRUE(keeperRef);
  EXPECT_EQ(keeper->scene()->name(), "DontDestroyOnLoad");
  EXPECT_EQ(SceneManager::GetActiveScene()->name(), "Menu");
  // The keeper holds the only Counter that the single load could have destroyed.
  EXPECT_EQ(Counter::destroys, 0);
}

TEST_F(SceneTest, UnknownSceneIsAClearErrorNotACrash) {
  LogCapture log;
  AsyncOperation op = SceneManager::LoadSceneAsync("Missing");
  // A failed load is done at once, without a frame, so code that waits for isDone does not wait
  // for ever.
  EXPECT_TRUE(op.isDone());
  EXPECT_TRUE(op.failed());
  EXPECT_TRUE(log.Contains(LogType::Error, "Missing"));
}

TEST_F(SceneTest, UnloadUnusedAssetsRunsFreersNextFrame) {
  int freed = 0;
  engine().AddUnusedAssetFreer([&] { ++freed; });
  AsyncOperation op = SceneManager::UnloadUnusedAssets();
  // The call only schedules the freers; they run in the next frame.
  EXPECT_EQ(freed, 0);
  RunFrames(1);
  EXPECT_EQ(freed, 1);
  EXPECT_TRUE(op.isDone());
}

}  // namespace
}  // namespace engine
