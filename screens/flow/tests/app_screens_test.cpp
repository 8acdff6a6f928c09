/*
 * Tests the screen names, the flow table and the screen manager, the last by running a small app
 * inside the test engine. The fixture registers a Global scene holding the flow objects and one
 * backing scene per screen, each with a TestScreen controller. These controllers write to a shared
 * journal when they awake and when they are entered, adding the note of any record they took. A
 * test boots to AppStart, requests moves, runs frames until the flow settles, and then reads the
 * journal, the log and the flow's state.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/application.h"
#include "engine/core/scene.h"
#include "engine/core/scene_object.h"
#include "engine/testing/engine_fixture.h"
#include "screens/flow/app_screen_flow.h"
#include "screens/flow/app_screens.h"

namespace Skitmaster {
namespace {

using engine::testing::LogCapture;
using engine::testing::RunFrames;
using engine::testing::RunUntil;
using Vorlo::StateFlow::StateFlowManager;

// An empty note makes Verify fail, so a default-built record is an invalid one.
struct NoteRecord : IRequiredData {
  explicit NoteRecord(std::string note = {}) : note(std::move(note)) {}
  bool Verify() const override { return !note.empty(); }
  std::string note;
};
// Verifies successfully but has a type no TestScreen asks for, so a refusal of it can only come
// from the type.
struct OtherRecord : IRequiredData {
  bool Verify() const override { return true; }
};

TEST(AppScreensEnumTest, NamesParseAndTriggers) {
  EXPECT_EQ(AppScreensEnum::Name(EScreens::AppCredits), "AppCredits");
  EXPECT_EQ(AppScreensEnum::ParseScreenEnum("ExtrudeDrawnCharacter"), EScreens::ExtrudeDrawnCharacter);
  EXPECT_EQ(static_cast<int>(AppScreensEnum::ParseScreenEnum("Invalid")), -1);
  EXPECT_TRUE(AppScreensEnum::IsScreenDefined("StoryArcInterstitial"));
  // Each text fails for its own reason: wrong case, empty, an added space, and a number in place
  // of a name.
  for (const char* bad : {"mainmenu", "", "Main Menu", "23"}) {
    EXPECT_FALSE(AppScreensEnum::IsScreenDefined(bad)) << bad;
    EXPECT_THROW(AppScreensEnum::ParseScreenEnum(bad), engine::ArgumentException) << bad;
  }
  EXPECT_EQ(AppScreensEnum::Hash(EScreens::AppStart, EScreens::MainMenu), "ProceedFromAppStartToMainMenu");
}

TEST(AppScreensEnumTest, OnlyChangesFromTheStartScreenHaveASlideDirection) {
  using EDir = UIUtils::EDirection;
  // Even Invalid works as a target, because the target is replaced by AppStart before the key is
  // built.
  for (EScreens to : {EScreens::MainMenu, EScreens::AppStart, EScreens::Clapboard, EScreens::Invalid}) {
    EXPECT_EQ(AppScreensEnum::GetAnimationDirection(EScreens::AppStart, to), EDir::Down);
  }
  EXPECT_EQ(AppScreensEnum::GetAnimationDirection("AppStart", "StoryArc"), EDir::Down);
  EXPECT_THROW(AppScreensEnum::GetAnimationDirection(EScreens::MainMenu, EScreens::GenreSelect),
               engine::MissingException);
  // The rule runs one way only: AppStart as the target does not supply a direction.
  EXPECT_THROW(AppScreensEnum::GetAnimationDirection(EScreens::GenreSelect, EScreens::AppStart),
               engine::MissingException);
  EXPECT_THROW(AppScreensEnum::GetAnimationDirection("", "MainMenu"), engine::ArgumentException)
      << "the first state has no previous screen";
}

TEST(AppScreenFlowTest, EveryScreenHasItsStateAndEveryRequestedMoveItsTrigger) {
  engine::Engine engine;
  const auto& table = AppScreenFlow::Table();
  auto* animator = engine::SceneObject::Create("Flow")->AddComponent<engine::Animator>(AppScreenFlow::BuildController());
  // Covers values 0 to 22, each of which needs a state. Invalid is left out and checked separately
  // to have none. A screen added after AppCredits needs this bound raised, as does the loop in
  // SetUp.
  for (int v = 0; v <= 22; ++v) {
    const auto screen = static_cast<EScreens>(v);
    const std::string name(AppScreensEnum::Name(screen));
    EXPECT_TRUE(animator->HasState(0, name)) << name;
    EXPECT_EQ(AppScreenFlow::BackingSceneName(screen), name);
  }
  EXPECT_FALSE(animator->HasState(0, "Invalid"));
  EXPECT_EQ(table.entryState, "AppStart");
  // The trigger names are generated here from the table's pairs, so a transition that the built
  // animator lacks a parameter for is reported by name.
  for (const auto& [from, to] : table.transitions) {
    EXPECT_TRUE(animator->HasParameter(StateFlowManager::GenerateStateChangeTriggerParam(from, to)))
        << from << " -> " << to;
  }
  // The main road of a cartoon and the ways home.
  const std::vector<EScreens> road = {EScreens::AppStart,         EScreens::MainMenu,
                                      EScreens::GenreSelect,      EScreens::StoryArc,
                                      EScreens::StoryArcInterstitial, EScreens::BackgroundSelect,
                                      EScreens::CharacterSelect,  EScreens::Animation,
                                      EScreens::MusicSelect,      EScreens::StoryArc,
                                      EScreens::Clapboard,        EScreens::Player,
                                      EScreens::MainMenu,         EScreens::ExportVideo,
                                      EScreens::MainMenu};
  // Checks neighbouring pairs, so the 15 stops give 14 moves, from AppStart to MainMenu up to
  // ExportVideo to MainMenu.
  for (std::size_t i = 1; i < road.size(); ++i) {
    EXPECT_TRUE(AppScreenFlow::IsRequested(road[i - 1], road[i]))
        << AppScreensEnum::Name(road[i - 1]) << " -> " << AppScreensEnum::Name(road[i]);
  }
  EXPECT_FALSE(AppScreenFlow::IsRequested(EScreens::MainMenu, EScreens::Animation));
}

// A screen of the test app: a controller in the screen's backing scene that
// takes a NoteRecord when `needsRecord`, and writes what it is asked.
class TestScreen : public ScreenController {
 public:
  TestScreen(EScreens screen, bool needsRecord, std::shared_ptr<std::vector<std::string>> journal,
             engine::Component* eventSystem)
      : screen_(screen), needsRecord_(needsRecord), journal_(std::move(journal)) {
    _eventSystem = eventSystem;
  }
  EScreens GetScreenName() const override { return screen_; }
  engine::FrameTask OnStateFlowEnterState(std::string previous, std::string current) override {
    // The wait comes before record_ is read, because ScreenStart is what fills it.
    co_await AppScreensManager::PreScreenEnterCoroutine(this);
    // With a record the entry reads like "GenreSelect(genres)"; without one it is the bare state
    // name. The tests compare these exact texts.
    journal_->push_back(current + (record_ ? "(" + record_->note + ")" : ""));
    AppScreensManager::PostScreenEnter(_eventSystem.Get(), true);
  }
  engine::FrameTask OnStateFlowExitState(std::string, std::string) override {
    AppScreensManager::PreScreenExit(_eventSystem.Get());
    // Nothing is awaited on the way out, but the co_return is what makes this function a coroutine
    // that yields a FrameTask.
    co_return;
  }
  // Stays null when the screen needs no record or when ScreenStart found none of the right type.
  std::shared_ptr<NoteRecord> record_;
  std::function<void()> onStart;

 protected:
  // The prefix keeps awake entries apart from enter entries, so a test can tell a screen that was
  // merely created from one that was entered.
  void ScreenAwake() override { journal_->push_back("awake:" + std::string(AppScreensEnum::Name(screen_))); }
  void ScreenStart() override {
    // Runs before the record is taken, so a hook that throws also skips the pop.
    if (onStart) onStart();
    if (needsRecord_) record_ = PopRequiredData<NoteRecord>();
  }

 private:
  EScreens screen_;
  bool needsRecord_;
  // Shared with the fixture, so the entries outlast the controllers when their scenes are
  // unloaded.
  std::shared_ptr<std::vector<std::string>> journal_;
};

// Stands in for a screen's UI event system.
class FakeEventSystem : public engine::Component {};

// Holds the test app and what the tests observe of it. The scene builders capture the fixture and
// run at load time, so they read the hook fields as they are then: a test must set startHook_ and
// hookScreen_ before the scene in question loads.
class AppScreensTest : public engine::testing::EngineTest {
 protected:
  void SetUp() override {
    // The jump target is set through static calls and other tests here change it, so it is cleared
    // before any scene loads.
    AppScreensManager::SetJumpToScreen(EScreens::Invalid);
    engine::SceneManager::RegisterScene(ScreenController::GLOBAL_SCENE_NAME, [this](engine::Scene& s) {
      auto* global = engine::SceneObject::Create("AppScreens", &s);
      global->AddComponent<AppScreensEnum>();
      global->AddComponent<RequiredDataManager>();
      global->AddComponent<engine::Animator>(AppScreenFlow::BuildController());
      auto* flow = global->AddComponent<StateFlowManager>();
      // The enum component must already be on the object, as it is looked up here and handed to
      // the flow.
      flow->SetStateEnumScript(global->GetComponent<AppScreensEnum>());
      global->AddComponent<AppScreensManager>();
      ++globalLoads_;
    });
    for (int v = 0; v <= 22; ++v) {
      const auto screen = static_cast<EScreens>(v);
      // The screen is captured by value, because the builder runs after this loop iteration has
      // ended.
      engine::SceneManager::RegisterScene(AppScreenFlow::BackingSceneName(screen), [this, screen](engine::Scene& s) {
        auto* o = engine::SceneObject::Create(std::string(AppScreensEnum::Name(screen)), &s);
        auto* events = o->AddComponent<FakeEventSystem>();
        // AppStart and MainMenu are opened without a record in these tests, so asking them for one
        // would count as a missing record.
        const bool needsRecord = screen != EScreens::AppStart && screen != EScreens::MainMenu;
        auto* c = o->AddComponent<TestScreen>(screen, needsRecord, journal_, events);
        if (screen == EScreens::AppStart) initialise_ = c;
        if (startHook_ && screen == hookScreen_) c->onStart = startHook_;
      });
    }
  }

  // Brings the app to a settled AppStart and only then marks it as initialised. Tests that request
  // moves through the manager call this first, since the flow objects exist only once Global has
  // loaded.
  void Boot() {
    engine::SceneManager::LoadScene(ScreenController::GLOBAL_SCENE_NAME);
    ASSERT_TRUE(RunUntil([&] { return InScreen("AppStart"); }));
    AppScreensManager::SetIsAppInitialized(true);
  }

  StateFlowManager* Flow() { return AppScreensManager::Instance()->StateFlowManager(); }
  // True only when the named state is current, no transition is running and its sequence has
  // finished. It gives false while there is no manager or no current state yet, so it can be
  // polled from the first frame.
  bool InScreen(const char* name) {
    auto* flow = AppScreensManager::Instance() ? Flow() : nullptr;
    return flow && flow->CurrentState() && flow->CurrentState()->StateName() == name && !flow->IsTransitioning() &&
           !flow->CurrentState()->IsExecutingSequence();
  }

  std::shared_ptr<std::vector<std::string>> journal_ = std::make_shared<std::vector<std::string>>();
  engine::Ref<TestScreen> initialise_;
  std::function<void()> startHook_;
  EScreens hookScreen_ = EScreens::Invalid;
  int globalLoads_ = 0;
};

TEST_F(AppScreensTest, ProceedHandsTheRecordOverOnlyWhenAccepted) {
  Boot();
  ASSERT_TRUE(AppScreensManager::ProceedToScreen(EScreens::MainMenu));
  ASSERT_TRUE(RunUntil([&] { return InScreen("MainMenu"); }));

  // Starts from a different time-out, so the check below shows that the accepted request wrote the
  // default one.
  engine::Screen::SetSleepTimeout(engine::Screen::NeverSleep);
  EXPECT_TRUE(AppScreensManager::ProceedToScreen(EScreens::GenreSelect, std::make_shared<NoteRecord>("genres")));
  EXPECT_EQ(engine::Screen::sleepTimeout(), AppScreensManager::SLEEP_TIMEOUT);
  // A second tap while the change runs is refused and changes nothing.
  engine::Screen::SetSleepTimeout(42);
  // No frame has run since the accepted request, so that change is still under way when this one
  // arrives.
  EXPECT_FALSE(AppScreensManager::ProceedToScreen(EScreens::Preferences, std::make_shared<NoteRecord>("prefs"),
                                                  engine::Screen::NeverSleep));
  // The marker value is still there, so the refused request did not apply NeverSleep.
  EXPECT_EQ(engine::Screen::sleepTimeout(), 42);
  ASSERT_TRUE(RunUntil([&] { return InScreen("GenreSelect"); }));
  // The note is "genres" and not "prefs", so the refused request did not replace the waiting
  // record either.
  EXPECT_EQ(journal_->back(), "GenreSelect(genres)");

  // A move that no screen asks for is refused before anything happens.
  LogCapture log;
  EXPECT_FALSE(AppScreensManager::ProceedToScreen(EScreens::Player, std::make_shared<NoteRecord>("player")));
  EXPECT_TRUE(log.Contains(engine::LogType::Error, "ProceedFromGenreSelectToPlayer"));
  // The slot is empty because GenreSelect took its own record and the refused "player" record was
  // never put in.
  EXPECT_FALSE(RequiredDataManager::Instance()->HasRequiredData());
  // Gives a wrongly started change a few frames to show itself before the state is checked again.
  RunFrames(3);
  EXPECT_TRUE(InScreen("GenreSelect"));
  EXPECT_TRUE(Flow()->GetInterface<Vorlo::StateFlow::IStateFlowEnterExitStateHandler>() != nullptr);
}

TEST_F(AppScreensTest, ScreenWithoutItsRecordGoesHome) {
  Boot();
  ASSERT_TRUE(AppScreensManager::ProceedToScreen(EScreens::MainMenu));
  ASSERT_TRUE(RunUntil([&] { return InScreen("MainMenu"); }));
  // The first pass hands over no record at all, the second a valid one of the wrong type. Both
  // must end at the main menu.
  for (bool wrongType : {false, true}) {
    LogCapture log;
    std::shared_ptr<IRequiredData> record;
    if (wrongType) record = std::make_shared<OtherRecord>();
    // Entries are counted from here. If the journal holds 4, StoryArc's awake entry lands at index
    // 4 and its enter entry at 5, which is before + 1.
    const std::size_t before = journal_->size();
    ASSERT_TRUE(AppScreensManager::ProceedToScreen(EScreens::StoryArc, record));
    // The size condition is needed because the test starts in MainMenu: the screen check alone
    // could pass before StoryArc had been visited.
    ASSERT_TRUE(RunUntil([&] { return journal_->size() >= before + 3 && InScreen("MainMenu"); }));
    EXPECT_EQ((*journal_)[before + 1], "StoryArc") << "entered without a record, and left at once";
    EXPECT_TRUE(log.Contains(engine::LogType::Error, "StoryArc found no hand-over record"));
    EXPECT_EQ(journal_->back(), "MainMenu");
  }
}

TEST_F(AppScreensTest, ScreenStartsAndEventSystems) {
  // A start that throws still counts as started: the enter task goes on.
  hookScreen_ = EScreens::MainMenu;
  startHook_ = [] { throw engine::Exception("start failed"); };
  LogCapture log;
  Boot();
  ASSERT_TRUE(AppScreensManager::ProceedToScreen(EScreens::MainMenu));
  ASSERT_TRUE(RunUntil([&] { return InScreen("MainMenu"); }));
  EXPECT_TRUE(log.Contains(engine::LogType::Exception, "start failed"));
  // The backing scene creates a single root object, so index 0 is the one carrying the controller
  // and its event system.
  auto* menu = engine::SceneManager::GetSceneByName("MainMenu")->GetRootGameObjects()[0];
  EXPECT_TRUE(menu->GetComponent<FakeEventSystem>()->enabled()) << "input on once the screen has entered";

  int exits = 0;
  auto id = AppScreensManager::ScreenExiting().Add([&] { ++exits; });
  ASSERT_TRUE(AppScreensManager::ProceedToScreen(EScreens::Preferences, std::make_shared<NoteRecord>("prefs")));
  RunUntil([&] { return exits > 0; });
  EXPECT_EQ(exits, 1);
  // The handler refers to the local counter, so it is removed before that variable goes out of
  // scope.
  AppScreensManager::ScreenExiting().Remove(id);
  ASSERT_TRUE(RunUntil([&] { return InScreen("Preferences"); }));
}

TEST_F(AppScreensTest, ScreenOpenedOnItsOwnStartsTheAppFirst) {
  AppScreensManager::SetJumpToScreen(EScreens::Invalid);
  // Loads a backing scene directly, with no Boot, so there are no flow objects yet when the screen
  // is created.
  engine::SceneManager::LoadScene("Clapboard");
  auto* clapboard = engine::SceneManager::GetSceneByName("Clapboard")->GetRootGameObjects()[0];
  EXPECT_FALSE(clapboard->activeSelf());
  EXPECT_EQ(AppScreensManager::JumpToScreen(), EScreens::Clapboard);
  // The controller's ScreenAwake has not run: the object was switched off before the screen could
  // begin its work.
  EXPECT_EQ(std::count(journal_->begin(), journal_->end(), "awake:Clapboard"), 0);
  // The load count shows that the screen brought in Global by itself, and exactly once.
  ASSERT_TRUE(RunUntil([&] { return globalLoads_ == 1 && InScreen("AppStart"); }));
  EXPECT_EQ(engine::SceneManager::GetSceneByName("Clapboard"), nullptr) << "Global loads as the only scene";

  // Before start-up has finished, a disabled screen stays registered.
  initialise_->SetEnabled(false);
  EXPECT_NE(Flow()->GetInterface<Vorlo::StateFlow::IStateFlowEnterExitStateHandler>(), nullptr);
  initialise_->SetEnabled(true);

  // Start-up then plays the remembered screen directly.
  AppScreensManager::SetIsAppInitialized(true);
  // The state is triggered on the flow itself below, which carries no record, so the record is put
  // in the slot beforehand for ScreenStart to take.
  RequiredDataManager::Instance()->Push(std::make_shared<NoteRecord>("clap"));
  // The table lists no move from AppStart to Clapboard, so an ordinary request for this change
  // would be refused.
  ASSERT_TRUE(Flow()->TriggerStateChange("Clapboard", true, true));
  AppScreensManager::SetJumpToScreen(EScreens::Invalid);
  ASSERT_TRUE(RunUntil([&] { return InScreen("Clapboard"); }));
  // The note in the entry proves that the screen took the pushed record, just as after an ordinary
  // move.
  EXPECT_EQ(journal_->back(), "Clapboard(clap)");
}

}  // namespace
}  // namespace Skitmaster
