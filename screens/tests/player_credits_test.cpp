/*
 * Checks the end credits from the arithmetic of their ease up to the text read from a resource,
 * calling the player's static functions directly without opening its screen. The ease test needs
 * no engine. The others share a fixture that loads a scene with one canvas, under which they place
 * their own columns and cards. Time passes only as frames are run, so the timed tests note a start
 * and then step the clock to each sample. The positions expected of the roll rest on the ease that
 * the first test pins down.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>

#include "engine/core/application.h"
#include "engine/core/scene.h"
#include "engine/core/scene_object.h"
#include "engine/core/time.h"
#include "engine/testing/engine_fixture.h"
#include "engine/ui/canvas.h"
#include "engine/ui/layout.h"
#include "engine/ui/text.h"
#include "platform/tween/tween.h"
#include "export/credits/end_credits.h"
#include "screens/player/player_controller.h"

namespace Skitmaster {
namespace {

using engine::Vector2;
using engine::testing::RunFrames;
using engine::ui::RectTransform;
using P = PlayerController;

TEST(CreditsRollTest, TheEaseRunsStraightThenSlowsToAStopAtTheEnd) {
  const float f = 0.1f;
  // The speed is 1 up to x = 1 - f and then falls to 0 as 1 - u squared, with u going from 0 to 1.
  // The distance covered is 0.9 + 0.1 * 2/3 = 0.96667, which is 1 - f/3. CubicDecay divides by it
  // so that the roll ends at exactly 1.
  const float end = P::CubicDecayFade(f, 1.0f);
  EXPECT_NEAR(end, 1.0f - f / 3.0f, 1e-6f);
  struct Case {
    float x, expected;
  } cases[] = {{0.0f, 0.0f}, {0.45f, 0.45f / end}, {0.9f, 0.9f / end}, {1.0f, 1.0f}};
  for (const Case& c : cases) EXPECT_NEAR(P::CubicDecay(f, c.x), c.expected, 1e-6f) << c.x;
  // The two pieces meet with the same value and slope, and the roll stops at x = 1.
  const float h = 1e-3f;
  EXPECT_NEAR(P::CubicDecay(f, 0.9f - h), P::CubicDecayFade(f, 0.9f - h) / end, 1e-6f);
  // Takes one point on each side of the seam at 0.9, so a change of slope there would show in the
  // difference.
  EXPECT_NEAR((P::CubicDecay(f, 0.9f + h) - P::CubicDecay(f, 0.9f - h)) / (2 * h), 1.0f / end, 1e-2f);
  // Measured from one side, because the curve ends at 1.
  EXPECT_NEAR((P::CubicDecay(f, 1.0f) - P::CubicDecay(f, 1.0f - h)) / h, 0.0f, 2e-2f);
  // Called the way the tween library calls an ease: 9 s out of 20 s is x = 0.45. The two numbers
  // after them must leave the result unchanged.
  EXPECT_NEAR(P::CubicDecayCurve(f, 9.0f, 20.0f, 1.70158f, 0.0f), P::CubicDecay(f, 0.45f), 1e-7f);
}

class CreditsTest : public engine::testing::EngineTest {
 protected:
  // The scene has to be registered before it can be loaded, and its builder is what sets root_. No
  // test may use root_ before the load and the frame after it.
  void SetUp() override {
    engine::Screen::SetSize(1280, 800);
    platform::tween::Tweens::Init({});
    engine::SceneManager::RegisterScene("Credits", [this](engine::Scene& s) {
      auto* root = engine::SceneObject::Create("Canvas", &s);
      root->AddComponent<RectTransform>()->StretchToParent();
      root->AddComponent<engine::ui::Canvas>();
      root_ = root;
    });
    engine::SceneManager::LoadScene("Credits");
    RunFrames(1);
  }
  RectTransform* Column(float height) {
    auto* o = engine::SceneObject::Create("Column", root_.Get());
    auto* rect = o->AddComponent<RectTransform>();
    rect->PlaceAt(Vector2(0.5f, 0.0f), Vector2(0.0f), Vector2(900.0f, height), Vector2(0.5f, 1.0f));
    return rect;
  }
  // Runs frames until the game clock has reached `seconds` since `start`.
  static void RunTo(double start, double seconds) {
    while (engine::Time::time() - start < seconds - 1e-6) RunFrames(1);
  }
  // The canvas object, parent of what the tests create.
  engine::Ref<engine::SceneObject> root_;
};

TEST_F(CreditsTest, TheHeightSetsTheLengthOfTheRoll) {
  // 2,000 units roll for 20 s: straight on at about 103.4 units a second
  // until 18 s, then slowing to a stop at their height.
  RectTransform* rect = Column(2000.0f);
  platform::tween::Tween roll = P::RollCredits(rect);
  // 2000 units in 20 s makes 100 units a second on average.
  EXPECT_FLOAT_EQ(roll.Duration(), 20.0f);
  RunFrames(1);  // the tween takes its start here
  // The tween began with the frame just run, so that frame's length is taken off to find the
  // moment it started.
  const double start = engine::Time::time() - engine::Time::deltaTime();
  // Dividing by 1 - 0.1/3 turns the average 100 units a second into 103.45 for the straight part:
  // 931 units at 9 s and 1862 at 18 s. For the last sample g(x) = x - (x - 0.9)^3 / 0.03, so
  // g(0.975) = 0.96094 against g(1) = 0.96667.
  struct Sample {
    double t;
    float y, tolerance;
  } samples[] = {{9.0, 9.0f * 2000.0f / 20.0f / (1.0f - 0.1f / 3.0f), 2.0f},
                 {18.0, 18.0f * 2000.0f / 20.0f / (1.0f - 0.1f / 3.0f), 2.0f},
                 // x = 0.975: 2000 (g(1) - g(0.975)) / g(1) = 11.85 units to go
                 {19.5, 1988.15f, 2.0f}};
  for (const Sample& s : samples) {
    RunTo(start, s.t);
    EXPECT_NEAR(rect->anchoredPosition().y, s.y, s.tolerance) << "at " << s.t << " s";
    EXPECT_TRUE(roll.IsActive());
  }
  // Stops one frame before the end, so that the next frame shows how far the roll still moves when
  // it is almost at rest.
  RunTo(start, 20.0 - 1.0 / 60.0);
  const float before = rect->anchoredPosition().y;
  RunFrames(1);
  EXPECT_LT(rect->anchoredPosition().y - before, 0.05f) << "it comes to rest";
  RunFrames(1);
  EXPECT_FLOAT_EQ(rect->anchoredPosition().y, 2000.0f);
  EXPECT_FALSE(roll.IsActive());

  // Short credits slow down over their whole roll instead of jumping; none
  // at all are done at once.
  EXPECT_FLOAT_EQ(P::FadeShare(P::RollDuration(100.0f)), 1.0f);
  EXPECT_FLOAT_EQ(P::FadeShare(P::RollDuration(400.0f)), 0.5f);
  RectTransform* shortRect = Column(100.0f);
  P::RollCredits(shortRect);
  RunFrames(2);
  EXPECT_GT(shortRect->anchoredPosition().y, 0.0f);
  // With a share of 1 the roll starts at 1 / (1 - 1/3) = 1.5 times its average speed. Two frames
  // at 100 units a second then cover at most 5 units.
  EXPECT_LT(shortRect->anchoredPosition().y, 100.0f * 2.0f / 60.0f * 1.5f + 0.01f) << "no jump at the start";
  RectTransform* empty = Column(0.0f);
  empty->SetAnchoredPosition(Vector2(0.0f, 0.0f));
  // No height means no duration, and a division by it would put a NaN into the position.
  platform::tween::Tween none = P::RollCredits(empty);
  RunFrames(1);
  EXPECT_FALSE(none.IsActive());
  EXPECT_TRUE(std::isfinite(empty->anchoredPosition().y));
  EXPECT_FLOAT_EQ(empty->anchoredPosition().y, 0.0f);
}

TEST_F(CreditsTest, TheTitleCardFadesInHoldsAndFadesOut) {
  auto* card = engine::SceneObject::Create("Card", root_.Get());
  card->AddComponent<RectTransform>()->StretchToParent();
  auto* group = card->AddComponent<engine::ui::CanvasGroup>();
  group->SetAlpha(0.0f);
  bool ended = false;
  double endedAt = -1.0;
  // An empty component, there only to own the task.
  struct Runner : engine::Component {};
  auto* runner = card->AddComponent<Runner>();
  const double start = engine::Time::time();
  // A coroutine keeps its parameters in its own frame but not a lambda's captures, so all it needs
  // is passed in.
  auto show = [](engine::ui::CanvasGroup* g, bool* done, double* at) -> engine::FrameTask {
    auto title = P::ShowTitle(g);
    co_await std::move(title);
    *done = true;
    *at = engine::Time::time();
  };
  runner->StartTask(show(group, &ended, &endedAt));
  // Fade in for 1 s, hold until 2.5 s, fade out until 3.5 s. Halfway through a fade, out-quad has
  // covered 1 - 0.5 * 0.5 = 0.75 of the way: alpha 0.75 going in and 0.25 going out.
  struct Sample {
    double t;
    float alpha, tolerance;
  } samples[] = {{0.5, 0.75f, 0.03f},  // the library's default ease, out-quad
                 {1.0, 1.0f, 1e-6f},   {2.0, 1.0f, 1e-6f}, {2.5, 1.0f, 0.03f},
                 {3.0, 0.25f, 0.04f},  {3.5, 0.0f, 0.03f}, {3.6, 0.0f, 1e-6f}};
  for (const Sample& s : samples) {
    RunTo(start, s.t);
    EXPECT_NEAR(group->alpha(), s.alpha, s.tolerance) << "at " << s.t << " s";
    // The sample at 2.5 s lies right on the moment the task ends, so it is left out.
    if (s.t <= 2.5 - 1e-3) {
      EXPECT_FALSE(ended) << "at " << s.t << " s";
    }
  }
  ASSERT_TRUE(ended);
  // The task is done when the fade-out starts, not when it finishes, so whoever awaits it goes on
  // while the card is still fading.
  EXPECT_GT(endedAt - start, 2.5);
  // A frame after the fade-out began, which itself waits on frames.
  EXPECT_LT(endedAt - start, 2.5 + 4.0 / 60.0);
}

TEST_F(CreditsTest, SectionsAreAsTallAsTheirTextAndTheColumnAddsThemUp) {
  auto prefab = EndCredits::MakeSectionPrefab();
  auto* column = engine::SceneObject::Create("Column", root_.Get());
  column->AddComponent<RectTransform>()->SetSizeDelta(Vector2(900.0f, 0.0f));
  column->AddComponent<engine::ui::VerticalLayoutGroup>()->SetSpacing(20.0f);
  // These take places 0 and 1 in the column, which is why the sections start at index 2.
  for (float h : {100.0f, 50.0f}) {
    auto* fixed = engine::SceneObject::Create("Fixed", column);
    fixed->AddComponent<RectTransform>();
    fixed->AddComponent<engine::ui::LayoutElement>()->SetMinHeight(h);
  }
  int index = 2;
  // The index is passed by reference and goes up by one with each section, from 2 to 5, so the
  // sections stand in the order of the calls.
  auto* three = P::AddCreditSection(*prefab, "STARRING", {"Pip", "Nell", "Bolt"}, column, index);
  auto* one = P::AddCreditSection(*prefab, "DIRECTED BY", {"Me"}, column, index);
  // A section without names still gets its header and takes up just the header's height.
  auto* none = P::AddCreditSection(*prefab, "SHOT ON LOCATION AT", {}, column, index);
  EXPECT_EQ(index, 5);
  EXPECT_EQ(three->GetSiblingIndex(), 2);
  EXPECT_EQ(none->GetSiblingIndex(), 4);

  auto* lines = three->children()[1]->GetComponent<engine::ui::Text>();
  EXPECT_EQ(lines->text(), "Pip\nNell\nBolt");
  const float threeHeight = three->GetComponent<engine::ui::LayoutElement>()->minHeight();
  EXPECT_FLOAT_EQ(threeHeight, lines->GetPreferredHeight(EndCredits::WIDTH) + EndCredits::HEADER_HEIGHT);
  const float oneHeight = one->GetComponent<engine::ui::LayoutElement>()->minHeight();
  // A factor of 2.5 rather than 3, because the height of a text need not grow by exactly the same
  // amount for each line.
  EXPECT_GT(threeHeight - EndCredits::HEADER_HEIGHT, 2.5f * (oneHeight - EndCredits::HEADER_HEIGHT))
      << "three lines need about three times the room of one";
  EXPECT_FLOAT_EQ(none->GetComponent<engine::ui::LayoutElement>()->minHeight(), EndCredits::HEADER_HEIGHT);

  P::AdjustCreditsHeight(column);
  // The spacing is counted once for each of the five sections, the last one included: 5 * 20 =
  // 100, on top of the 150 of the two fixed ones.
  const float expected = 100.0f + 50.0f + threeHeight + oneHeight + EndCredits::HEADER_HEIGHT + 5 * 20.0f;
  EXPECT_FLOAT_EQ(column->GetComponent<RectTransform>()->sizeDelta().y, expected);
  EXPECT_FLOAT_EQ(column->GetComponent<RectTransform>()->sizeDelta().x, 900.0f) << "the width is kept";
}

TEST_F(CreditsTest, ACreditLineStandsOnceAfterTheNamesOfTheCastItAppliesTo) {
  Cartoons::Character a, b, c;
  a.BundleName = "characters/robo-red";
  b.BundleName = "characters/robo-blue";
  c.BundleName = "characters/pip";
  std::vector<std::string> names = {"Red", "Blue", "Pip"};
  // Both robots match the first entry, since their bundle names begin with its slug, yet its line
  // is added once. Nobody matches the dragon entry, so that adds nothing. A single line break
  // parts the credit lines from the names.
  P::AddAccredidations(names, {a, b, c},
                       {{"characters/robo", "Robots by the Tin Can Club"}, {"characters/dragon", "Dragons by Someone"}});
  EXPECT_EQ(names, (std::vector<std::string>{"Red", "Blue", "Pip", "\n", "Robots by the Tin Can Club"}));

  // The resource as it is written, and as it must not be.
  const auto folder = std::filesystem::temp_directory_path() / ("skit-credits-" + std::to_string(::getpid()));
  // The folder's name holds the process id, so test runs side by side don't write into each
  // other's resources.
  std::filesystem::create_directories(folder / "Credits");
  engine::Application::Config config;
  config.resourcesPath = folder.string();
  engine::Application::Configure(config);
  engine::testing::LogCapture log;
  // A missing resource is a normal case: the result is empty and nothing is logged as an error.
  EXPECT_FALSE(P::FindAccreditations()) << "no resource, no credit lines";
  EXPECT_EQ(log.Count(engine::LogType::Exception) + log.Count(engine::LogType::Error), 0);
  // The stream is a temporary, closed at the end of the statement, so the whole text is on disk
  // before it is read.
  std::ofstream(folder / "Credits/ThirdPartyCharacterAccreditation.yaml")
      << "Accreditations:\n  - {Slug: characters/robo, Text_en: Robots by the Tin Can Club}\n";
  auto found = P::FindAccreditations();
  ASSERT_TRUE(found);
  ASSERT_EQ(found->size(), 1u);
  EXPECT_EQ((*found)[0].Text_en, "Robots by the Tin Can Club");
  EXPECT_TRUE(log.Contains(engine::LogType::Info, "accredidations:"));
  // Three kinds of damage: an entry without Text_en, a file without the expected top key, and text
  // that isn't valid YAML. Unlike a missing file, each must be logged as one exception and still
  // give no result.
  for (const char* damaged : {"Accreditations:\n  - {Slug: a, Text: b}\n", "Credits: []\n", "Accreditations: [unclosed\n"}) {
    std::ofstream(folder / "Credits/ThirdPartyCharacterAccreditation.yaml") << damaged;
    // A new capture for each case, so the count of one belongs to that case alone.
    engine::testing::LogCapture damagedLog;
    EXPECT_FALSE(P::FindAccreditations()) << damaged;
    EXPECT_EQ(damagedLog.Count(engine::LogType::Exception), 1) << damaged;
  }
  std::filesystem::remove_all(folder);
}

}  // namespace
}  // namespace Skitmaster
