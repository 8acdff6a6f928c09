// Puppeteering through the real input path: scripted fingers go through
// Input, the touch cache and the stage's touch router (the record screen's
// stage step in small, StageTouchDriver) to the characters and the camera
// of a stage with a setting and characters made in code.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "data/db/db.h"
#include "data/testing/data_fixture.h"
#include "data/testing/stored_rows.h"
#include "engine/animation/animator.h"
#include "engine/animation/animator_controller.h"
#include "engine/core/application.h"
#include "engine/core/scene.h"
#include "engine/core/scene_object.h"
#include "engine/core/time.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics.h"
#include "stage/canvas/skit_canvas.h"
#include "stage/characters/character.h"
#include "stage/characters/character_state.h"
#include "stage/characters/limb.h"
#include "stage/medallions/medallion.h"
#include "stage/testing/stage_touch_driver.h"
#include "stage/testing/test_character.h"
#include "stage/testing/test_setting.h"
#include "stage/tests/scripted_fingers.h"
#include "stage/touch/animation_touch_action_manager.h"
#include "stage/touch/camera_touch_actions.h"
#include "stage/touch/pinch.h"
#include "stage/touch/walk_screen.h"

namespace Skitmaster {
namespace {

using engine::SceneObject;
using engine::Vector2;
using engine::Vector3;
using engine::testing::LogCapture;

using testing::TestCharacter;

class StageTouch : public testing::ScriptedFingersTest {
 protected:
  explicit StageTouch(engine::EngineConfig config = {}) : ScriptedFingersTest(config) {}

  void SetUp() override {
    engine::Screen::SetSize(1280, 720);
    engine::Screen::SetDpi(160.0f);
    stage = testing::LoadStageScene();
    ASSERT_TRUE(stage);
    testing::AddTestSetting(stage);
    stage->SetCameraPosition(Vector3(0.0f, 0.8f, -12.0f));
    driver = SceneObject::Create("Driver")->AddComponent<testing::StageTouchDriver>();
    driver->Setup(stage, engine::Physics::AllLayers);
    Frame();
  }

  TestCharacter Make(const std::string& name, Vector3 at, int level) {
    return testing::MakeTestCharacter(stage->Characters(), name, at, level);
  }

  Vector2 Screen(const Vector3& world) const { return stage->WorldToScreenPoint(world); }
  Vector2 Screen(const SceneObject* o, Vector3 local = Vector3(0.0f)) const {
    return Screen(o->transform()->TransformPoint(local));
  }
  // The drag scheme of the app-state row, which new drags read.
  static void UseScheme(Drag3D::Scheme scheme) {
    auto& db = Cartoons::DB::Connection();
    Cartoons::AppMomentos m = Cartoons::AppMomentos::GetMomentos(db);
    m.CharacterDragScheme = scheme;
    Cartoons::testing::Save(m, db);
  }
  // The world point on the stage plane under a screen point.
  Vector3 World(const Vector2& screen) const { return stage->ScreenToWorldPoint(screen); }

  // Moves a finger from `from` by `step` pixels a frame, `frames` times.
  Vector2 Slide(int finger, Vector2 from, Vector2 step, int frames) {
    for (int i = 0; i < frames; ++i) {
      from += step;
      Frame({Event::TouchMove(finger, from)});
    }
    return from;
  }
  void Idle(int frames) {
    for (int i = 0; i < frames; ++i) Frame();
  }
  template <class T>
  int Count() const {
    int n = 0;
    for (const auto& a : driver->Actions()) n += dynamic_cast<T*>(a.get()) ? 1 : 0;
    return n;
  }
  static float DegreesBetween(Vector3 a, Vector3 b) {
    return glm::degrees(std::acos(std::clamp(glm::dot(glm::normalize(a), glm::normalize(b)), -1.0f, 1.0f)));
  }
  static float YAngle(const engine::Transform* t) {
    const Vector3 f = t->localRotation() * Vector3(0, 0, 1);
    return glm::degrees(std::atan2(f.x, f.z));
  }

  Cartoons::testing::TempDataFolder folder;
  SkitCanvas* stage = nullptr;
  testing::StageTouchDriver* driver = nullptr;
};

TEST_F(StageTouch, ADragCarriesTheCharacterUnderTheFingerTurnsItWalksAndStopsItTalking) {
  TestCharacter pip = Make("Pip", Vector3(0.0f), 2);
  Make("Bolt", Vector3(-1.5f, 0.0f, 0.0f), 0);
  Make("Nell", Vector3(1.5f, 0.0f, 0.0f), 1);
  const Vector3 start = pip.position();
  Vector2 finger = Screen(pip.body);
  {
    LogCapture log;
    Frame({Event::TouchDown(1, finger)});
    EXPECT_TRUE(log.Contains(engine::LogType::Info, "Pip 0"));
  }
  ASSERT_EQ(Count<Drag3D>(), 1);
  EXPECT_EQ(pip.character->SortingLayer(), 0) << "the touched character comes to the front";
  EXPECT_EQ(stage->Characters()->transform()->Find("Bolt")->sceneObject()->GetComponent<Character>()->SortingLayer(), 1);
  EXPECT_EQ(pip.animator()->GetInteger("Action"), CharacterState::TALK);
  EXPECT_TRUE(pip.animator()->GetBool("IsTalking"));

  // 0.12 world units to the right: below the turn and talk thresholds.
  const float unitsPerPixel = World(Vector2(1.0f, 0.0f)).x - World(Vector2(0.0f)).x;
  finger = Slide(1, finger, Vector2(0.04f / unitsPerPixel, 0.0f), 3);
  EXPECT_NEAR(pip.position().x, start.x + 0.12f, 1e-3f) << "the character keeps its offset to the finger";
  EXPECT_EQ(pip.animator()->GetFloat("Speed"), 0.0f);
  EXPECT_NEAR(YAngle(pip.character->TurningTransform()), 0.0f, 0.01f);

  // On to 0.6: it turns right, walks and stops talking.
  finger = Slide(1, finger, Vector2(0.04f / unitsPerPixel, 0.0f), 12);
  EXPECT_NEAR(pip.position().x, start.x + 0.6f, 1e-3f);
  EXPECT_NEAR(pip.position().y, start.y, 1e-4f);
  Idle(12);
  EXPECT_NEAR(YAngle(pip.character->TurningTransform()), Character::RIGHT_Y_ANGLE, 0.5f);
  EXPECT_GT(pip.animator()->GetFloat("Speed"), 0.3f);
  EXPECT_FALSE(pip.animator()->GetBool("IsTalking"));

  // Let go after more than a quarter second: idle, no action, the walk blends out in 0.5 s.
  Frame({Event::TouchUp(1, finger)});
  EXPECT_TRUE(driver->Actions().empty());
  EXPECT_EQ(pip.animator()->GetInteger("Action"), CharacterState::IDLE);
  EXPECT_FALSE(pip.animator()->IsTriggerSet("CharacterAction"));
  Idle(31);
  EXPECT_EQ(pip.animator()->GetFloat("Speed"), 0.0f);

  // A quick tap makes the character do its action.
  Frame({Event::TouchDown(2, Screen(pip.body))});
  Frame({Event::TouchUp(2, Screen(pip.body))});
  EXPECT_TRUE(pip.animator()->IsTriggerSet("CharacterAction"));
}

TEST_F(StageTouch, ASecondFingerOnTheDraggedCharacterTurnsTheDragIntoAPinchAndBack) {
  TestCharacter pip = Make("Pip", Vector3(0.0f, 0.0f, 2.0f), 0);
  const Vector2 a = Screen(pip.body, Vector3(0.0f, -0.25f, 0.0f));
  Vector2 b = Screen(pip.body, Vector3(0.0f, 0.25f, 0.0f));
  Frame({Event::TouchDown(1, a)});
  ASSERT_EQ(Count<Drag3D>(), 1);
  {
    LogCapture log;
    Frame({Event::TouchDown(2, b)});
    EXPECT_TRUE(log.Contains(engine::LogType::Info, "transforming character drag to pinch:1 0"));
  }
  ASSERT_EQ(Count<Pinch>(), 1);
  EXPECT_EQ(driver->Actions().size(), 1u);
  EXPECT_FALSE(pip.animator()->IsTriggerSet("CharacterAction")) << "a drag that became a pinch is no tap";

  // Spread to twice the distance and turn the line between the fingers a quarter turn clockwise.
  const float d = glm::length(b - a);
  b = a + Vector2(2.0f * d, 0.0f);
  Frame({Event::TouchMove(2, b)});
  EXPECT_NEAR(pip.character->CurrentScale(), 2.0f, 1e-3f);
  const Vector3 up = pip.character->transform()->rotation() * Vector3(0, 1, 0);
  EXPECT_NEAR(up.x, 1.0f, 1e-3f) << "turned 90 degrees clockwise, as the fingers were";
  EXPECT_NEAR(pip.position().z, 0.0f, 1e-5f) << "a pinched character comes to depth 0";

  // Lifting either finger ends the pinch; the other one then drives nothing.
  Frame({Event::TouchUp(2, b)});
  EXPECT_TRUE(driver->Actions().empty());
  const Vector3 rest = pip.position();
  Slide(1, a, Vector2(20.0f, 0.0f), 5);
  EXPECT_EQ(pip.position(), rest);
  Frame({Event::TouchUp(1, a)});

  // Put down again, the finger drags once more.
  const Vector2 c = Screen(pip.body);
  Frame({Event::TouchDown(3, c)});
  EXPECT_EQ(Count<Drag3D>(), 1);
  Slide(3, c, Vector2(10.0f, 0.0f), 3);
  EXPECT_GT(pip.position().x, rest.x);
}

TEST_F(StageTouch, AFingerBendsALimbWithinItsLimitsAndNoFurther) {
  TestCharacter pip = Make("Pip", Vector3(0.0f), 0);
  const Vector3 pivot = pip.joint->transform()->position();
  const Vector3 rest = pip.tip->transform()->position() - pivot;
  auto fingerAt = [&](float degrees) {
    const float r = glm::radians(degrees);
    return Screen(pivot + 0.4f * Vector3(-std::sin(r), -std::cos(r), 0.0f));
  };
  auto bend = [&] { return DegreesBetween(rest, pip.tip->transform()->position() - pivot); };

  Frame({Event::TouchDown(1, Screen(pip.tip, Vector3(0.0f, 0.2f, 0.0f)))});
  ASSERT_EQ(Count<LimbManipulation>(), 1);
  struct {
    float asked, bent;
  } cases[] = {{30.0f, 30.0f}, {90.0f, 45.0f}, {-20.0f, 20.0f}, {-170.0f, 45.0f}};
  for (auto c : cases) {
    SCOPED_TRACE(c.asked);
    Frame({Event::TouchMove(1, fingerAt(c.asked))});
    Idle(45);  // the pose blends in, restarting its quarter-second fade each frame the finger holds it
    EXPECT_NEAR(bend(), c.bent, 0.5f);
  }
  // Held longer than a tap, the limb stays posed after the finger lifts.
  Frame({Event::TouchUp(1, fingerAt(-170.0f))});
  Idle(20);
  EXPECT_NEAR(bend(), 45.0f, 0.5f);
  EXPECT_FALSE(pip.animator()->IsTriggerSet("CharacterAction"));

  // A tap on the limb: the character does its action and the limb relaxes.
  Frame({Event::TouchDown(2, Screen(pip.tip, Vector3(0.0f, 0.2f, 0.0f)))});
  Frame({Event::TouchUp(2, Screen(pip.tip, Vector3(0.0f, 0.2f, 0.0f)))});
  Idle(20);
  EXPECT_TRUE(pip.animator()->IsTriggerSet("CharacterAction"));
  EXPECT_NEAR(pip.limb->OverrideAmount(), 0.0f, 1e-4f);

  // Grabbing the torso releases a posed limb back to its animation.
  Frame({Event::TouchDown(3, Screen(pip.tip, Vector3(0.0f, 0.2f, 0.0f)))});
  Frame({Event::TouchMove(3, fingerAt(40.0f))});
  Idle(45);
  Frame({Event::TouchUp(3, fingerAt(40.0f))});
  EXPECT_GT(pip.limb->OverrideAmount(), 0.99f);
  Frame({Event::TouchDown(4, Screen(pip.body))});
  Idle(20);
  EXPECT_NEAR(pip.limb->OverrideAmount(), 0.0f, 1e-4f);
}

struct EdgeCase {
  const char* name;
  Vector2 step;          // pixels a frame toward the edge
  Vector2 medallion;     // where its medallion settles (x or y: -1 for "anywhere on that edge")
  float goRotZ;
  int direction;         // the animator's "Direction" after the pull (0: unchanged)
};

void PrintTo(const EdgeCase& c, std::ostream* os) { *os << c.name; }

class StageTouchEdges : public StageTouch, public ::testing::WithParamInterface<EdgeCase> {};

TEST_P(StageTouchEdges, ACharacterCarriedToAnEdgeWalksOffLeavesAMedallionAndIsPulledBackUnderTheFinger) {
  const EdgeCase c = GetParam();
  TestCharacter pip = Make("Pip", Vector3(0.0f), 0);
  Vector2 finger = Screen(pip.body);
  Frame({Event::TouchDown(1, finger)});
  for (int i = 0; i < 200 && Count<WalkOffScreen>() == 0; ++i) finger = Slide(1, finger, c.step, 1);
  ASSERT_EQ(Count<WalkOffScreen>(), 1) << "the finger reached the edge's gutter moving out";
  Frame({Event::TouchUp(1, finger)});
  for (int i = 0; i < 300 && driver->WalkedOff().empty(); ++i) Frame();
  ASSERT_EQ(driver->WalkedOff().size(), 1u);
  EXPECT_EQ(driver->WalkedOff()[0], pip.character);
  EXPECT_TRUE(driver->Actions().empty());
  EXPECT_EQ(pip.animator()->GetInteger("Action"), CharacterState::IDLE);

  Idle(10);
  auto medallions = driver->Medallions();
  ASSERT_EQ(medallions.size(), 1u);
  Medallion* m = medallions[0];
  EXPECT_EQ(m->Character(), pip.character);
  const Vector3 at = m->transform()->position();
  if (c.medallion.x >= 0) {
    EXPECT_NEAR(at.x, c.medallion.x, 0.5f);
  }
  if (c.medallion.y >= 0) {
    EXPECT_NEAR(at.y, c.medallion.y, 0.5f);
  }
  EXPECT_EQ(m->transform()->localScale(), Vector3(1.0f)) << "popped in";
  EXPECT_NEAR(std::fmod(glm::degrees(glm::eulerAngles(m->transform()->localRotation()).z) + 360.0f, 360.0f), c.goRotZ,
              0.5f);

  // A finger on the medallion pulls the character in: it walks to the finger
  // in a quarter second, its medallion point under it, then follows as a drag.
  const Vector2 inward = -glm::normalize(c.step);
  Vector2 press = Vector2(at) + inward * 20.0f;
  engine::Ref<Medallion> pressed(m);
  Frame({Event::TouchDown(5, press)});
  Frame();
  ASSERT_EQ(Count<WalkOnScreen>(), 1);
  EXPECT_FALSE(pressed) << "a pressed medallion goes at once";
  EXPECT_EQ(pip.animator()->GetInteger("Action"), CharacterState::WALK);
  EXPECT_EQ(pip.animator()->GetInteger("Direction"), c.direction);
  press = Slide(5, press, inward * 8.0f, 8);
  Idle(12);
  ASSERT_EQ(Count<Drag3D>(), 1) << "the walk-on hands over to a drag after a quarter second";
  EXPECT_LT(glm::length(Screen(pip.character->MedallionPoint()->position()) - press), 1.0f);
  const Vector2 before = Screen(pip.character->MedallionPoint()->position());
  press = Slide(5, press, inward * 10.0f, 5);
  EXPECT_LT(glm::length(Screen(pip.character->MedallionPoint()->position()) - (before + inward * 50.0f)), 1.0f);
  Frame({Event::TouchUp(5, press)});
  // (One body below the bottom edge the character needs a medallion again
  // for its first steps in; that one shrinks away.)
  Idle(10);
  EXPECT_TRUE(driver->Medallions().empty());
}

INSTANTIATE_TEST_SUITE_P(
    Edges, StageTouchEdges,
    ::testing::Values(
        // Off the top near the middle: the medallion is pushed out of the dead
        // zone (x 480..800 on y = 720) to its far end, toward x = 0.
        EdgeCase{"Top", Vector2(0.0f, 12.0f), Vector2(480.0f, 720.0f), 0.0f, 0},
        // Off the bottom near the middle, where the take's buttons stand: out
        // of that dead zone too, toward x = W.
        EdgeCase{"Bottom", Vector2(0.0f, -12.0f), Vector2(800.0f, 0.0f), 180.0f, 0},
        EdgeCase{"Right", Vector2(12.0f, 0.0f), Vector2(1280.0f, -1.0f), 270.0f, -1},
        EdgeCase{"Left", Vector2(-12.0f, 0.0f), Vector2(0.0f, -1.0f), 90.0f, 1}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(StageTouch, APanAndAZoomStopAtTheSettingsBounds) {
  Frame({Event::TouchDown(1, Vector2(1200.0f, 100.0f))});
  ASSERT_EQ(Count<BackgroundDrag>(), 1);
  Frame({Event::TouchMove(1, Vector2(1195.0f, 100.0f))});
  EXPECT_EQ(stage->CameraPosition(), Vector3(0.0f, 0.8f, -12.0f)) << "within the tap tolerance the camera stays";
  Vector2 p = Slide(1, Vector2(1195.0f, 100.0f), Vector2(-100.0f, 0.0f), 1);
  EXPECT_NEAR(stage->CameraPosition().x, World(Vector2(105.0f, 0.0f)).x - World(Vector2(0.0f)).x, 1e-3f)
      << "the scenery follows the finger: 105 pixels since it went down";
  p = Slide(1, p, Vector2(-100.0f, 0.0f), 30);
  const float edge = stage->CameraPosition().x;
  Slide(1, p, Vector2(-100.0f, 0.0f), 10);
  EXPECT_NEAR(stage->CameraPosition().x, edge, 1e-4f);
  // The camera's right edge of view meets the setting's edge at x = 8.
  EXPECT_NEAR(World(Vector2(1280.0f, 360.0f)).x, 8.0f, 0.01f);
  Frame({Event::TouchUp(1, Vector2(0.0f, 100.0f))});
  Idle(60);
  EXPECT_NEAR(World(Vector2(1280.0f, 360.0f)).x, 8.0f, 0.01f) << "the glide stays inside too";

  // Two fingers spread: the camera comes closer, no closer than z = -10.
  Vector2 a(400.0f, 300.0f), b(600.0f, 300.0f);
  Frame({Event::TouchDown(2, a)});
  Frame({Event::TouchDown(3, b)});
  ASSERT_EQ(Count<BackgroundPinch>(), 1);
  Frame({Event::TouchMove(2, Vector2(390.0f, 300.0f)), Event::TouchMove(3, Vector2(610.0f, 300.0f))});
  EXPECT_NEAR(stage->CameraPosition().z, -12.0f * 200.0f / 220.0f, 0.01f);
  Frame({Event::TouchMove(2, Vector2(100.0f, 300.0f)), Event::TouchMove(3, Vector2(900.0f, 300.0f))});
  EXPECT_NEAR(stage->CameraPosition().z, -10.0f, 1e-4f);
  // Pinched together the camera backs away, no further than z = -40.
  Frame({Event::TouchMove(2, Vector2(499.0f, 300.0f)), Event::TouchMove(3, Vector2(501.0f, 300.0f))});
  EXPECT_GE(stage->CameraPosition().z, -40.0f - 1e-4f);
  EXPECT_LT(stage->CameraPosition().z, -12.0f);
  Frame({Event::TouchUp(2, Vector2(499.0f, 300.0f)), Event::TouchUp(3, Vector2(501.0f, 300.0f))});
  EXPECT_TRUE(driver->Actions().empty());
}

TEST_F(StageTouch, AFlickInAFrameOfNoTimeHandsOnTheLastVelocity) {
  Vector2 p(900.0f, 100.0f);
  Frame({Event::TouchDown(1, p)});
  p = Slide(1, p, Vector2(-30.0f, 0.0f), 4);
  engine::Time::SetTimeScale(0.0f);  // the last frame takes no game time
  p = Slide(1, p, Vector2(-30.0f, 0.0f), 1);
  Frame({Event::TouchUp(1, p)});
  engine::Time::SetTimeScale(1.0f);
  const Vector3 v = stage->CameraVelocity();
  EXPECT_TRUE(std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z));
  EXPECT_NEAR(v.x, 60.0f * 30.0f * (World(Vector2(1.0f, 0.0f)).x - World(Vector2(0.0f)).x), 0.01f);
}

TEST_F(StageTouch, AMedallionShrinksAwayOnceItsCharacterIsBackInView) {
  TestCharacter pip = Make("Pip", Vector3(0.0f), 0);
  Vector2 finger = Screen(pip.body);
  Frame({Event::TouchDown(1, finger)});
  for (int i = 0; i < 200 && Count<WalkOffScreen>() == 0; ++i) finger = Slide(1, finger, Vector2(12.0f, 0.0f), 1);
  Frame({Event::TouchUp(1, finger)});
  for (int i = 0; i < 300 && driver->WalkedOff().empty(); ++i) Frame();
  Idle(10);
  ASSERT_EQ(driver->Medallions().size(), 1u);
  Medallion* m = driver->Medallions()[0];

  // The camera pans right until the character is back in view.
  Vector2 p(1000.0f, 100.0f);
  Frame({Event::TouchDown(2, p)});
  for (int i = 0; i < 60 && !m->IsDying(); ++i) p = Slide(2, p, Vector2(-10.0f, 0.0f), 1);
  ASSERT_TRUE(m->IsDying());
  Frame({Event::TouchUp(2, p)});
  Idle(4);
  ASSERT_EQ(driver->Medallions().size(), 1u);
  EXPECT_GT(m->transform()->localScale().x, 0.0f);
  EXPECT_LT(m->transform()->localScale().x, 1.0f);
  Idle(4);
  EXPECT_TRUE(driver->Medallions().empty()) << "gone 0.125 s after its character came back";
}

TEST_F(StageTouch, ATouchOnTheSettingStopsAWalkOff) {
  TestCharacter pip = Make("Pip", Vector3(0.0f), 0);
  Vector2 finger = Screen(pip.body);
  Frame({Event::TouchDown(1, finger)});
  for (int i = 0; i < 200 && Count<WalkOffScreen>() == 0; ++i) finger = Slide(1, finger, Vector2(12.0f, 0.0f), 1);
  ASSERT_EQ(Count<WalkOffScreen>(), 1);
  LogCapture log;
  Frame({Event::TouchDown(2, Vector2(100.0f, 100.0f))});
  EXPECT_EQ(Count<WalkOffScreen>(), 0);
  EXPECT_TRUE(log.Contains(engine::LogType::Info, "stopping walking off screen"));
  EXPECT_EQ(pip.animator()->GetFloat("Speed"), 0.0f);
  const Vector3 stopped = pip.position();
  Idle(5);
  EXPECT_EQ(pip.position(), stopped);
}

TEST_F(StageTouch, TenFingersAtOnceDriveThreeCharactersAndTheCamera) {
  TestCharacter cast[] = {Make("Pip", Vector3(-1.5f, 0.0f, 0.0f), 0), Make("Bolt", Vector3(0.0f), 1),
                          Make("Nell", Vector3(1.5f, 0.0f, 0.0f), 2)};
  std::vector<Event> downs;
  for (int i = 0; i < 3; ++i) downs.push_back(Event::TouchDown(i, Screen(cast[i].body)));
  for (int i = 3; i < 10; ++i) downs.push_back(Event::TouchDown(i, Vector2(100.0f * i, 650.0f)));
  for (const auto& e : downs) script_->Push(e);
  Frame();
  EXPECT_EQ(Count<Drag3D>(), 3);
  EXPECT_EQ(Count<BackgroundPinch>(), 1) << "the second finger on the setting makes the pan a pinch; later ones are ignored";
  EXPECT_EQ(driver->Actions().size(), 4u);
  const Vector3 before[] = {cast[0].position(), cast[1].position(), cast[2].position()};
  for (int f = 0; f < 5; ++f) {
    for (int i = 0; i < 3; ++i) script_->Push(Event::TouchMove(i, Screen(cast[i].body) + Vector2(0.0f, 10.0f)));
    Frame();
  }
  for (int i = 0; i < 3; ++i) EXPECT_GT(cast[i].position().y, before[i].y + 0.1f) << i;
  for (int i = 0; i < 3; ++i) script_->Push(Event::TouchUp(i, Screen(cast[i].body)));
  for (int i = 3; i < 10; ++i) script_->Push(Event::TouchUp(i, Vector2(100.0f * i, 650.0f)));
  Frame();
  EXPECT_TRUE(driver->Actions().empty());
}

TEST_F(StageTouch, AFingerThatNeverReportsItsEndLetsItsCharacterGo) {
  TestCharacter pip = Make("Pip", Vector3(0.0f), 0);
  const Vector2 finger = Screen(pip.body);
  Frame({Event::TouchDown(1, finger)});
  Slide(1, finger, Vector2(10.0f, 0.0f), 3);
  ASSERT_EQ(Count<Drag3D>(), 1);
  engine::Input::SetSource(std::make_shared<engine::ScriptedInputSource>());  // the finger vanishes
  Frame();
  EXPECT_TRUE(driver->Actions().empty());
  EXPECT_EQ(pip.animator()->GetInteger("Action"), CharacterState::IDLE);
  EXPECT_FALSE(pip.animator()->GetBool("IsTalking"));
}

TEST_F(StageTouch, TheMouseDragsACharacterOnADeviceWithoutTouch) {
  TestCharacter pip = Make("Pip", Vector3(0.0f), 0);
  script_->SetTouchSupported(false);
  const Vector2 at = Screen(pip.body);
  const Vector3 start = pip.position();
  Frame({Event::MouseDown(0, at)});
  ASSERT_EQ(Count<Drag3D>(), 1);
  EXPECT_TRUE(driver->Actions()[0]->DoesIncorporateFinger(Touches::MOUSE_FINGER_ID));
  Frame({Event::MouseMove(at + Vector2(100.0f, 0.0f))});
  EXPECT_NEAR(pip.position().x, start.x + (World(at + Vector2(100.0f, 0.0f)) - World(at)).x, 1e-4f);
  Frame({Event::MouseUp(0, at + Vector2(100.0f, 0.0f))});
  EXPECT_TRUE(driver->Actions().empty());
}

TEST_F(StageTouch, RoutingPicksTheFrontCharacterAndMakesNothingForAnUntaggedProp) {
  // Bolt stands nearer the camera but behind Pip in the stacking order.
  TestCharacter pip = Make("Pip", Vector3(0.0f), 0);
  TestCharacter bolt = Make("Bolt", Vector3(0.0f, 0.0f, -1.0f), 1);
  Frame({Event::TouchDown(1, Screen(pip.body))});
  ASSERT_EQ(Count<Drag3D>(), 1);
  EXPECT_EQ(driver->Actions()[0]->Character(), pip.character->sceneObject());
  EXPECT_EQ(bolt.character->SortingLayer(), 1);
  Frame({Event::TouchUp(1, Screen(pip.body))});

  auto* prop = SceneObject::Create("Crate", stage->Background()->sceneObject());
  prop->transform()->SetPosition(Vector3(2.0f, 1.5f, 0.0f));
  prop->AddComponent<engine::BoxCollider>();
  LogCapture log;
  Frame({Event::TouchDown(2, Screen(Vector3(2.0f, 1.5f, 0.0f)))});
  EXPECT_TRUE(driver->Actions().empty());
  EXPECT_TRUE(log.Contains(engine::LogType::Warning, "no approriate touch action created"));
}

// The experimental scheme walks the character at the finger's speed over the
// last fifth of a second (full speed at 8 units a second), whatever the
// frame rate, and stops its talking above a fifth of full speed.
struct ExperimentalCase {
  const char* name;
  float unitsPerSecond;
  double frameLength;
  float speed;
  bool talking;
};

void PrintTo(const ExperimentalCase& c, std::ostream* os) { *os << c.name; }

// Each case runs frames of its own length.
class StageTouchExperimental : public StageTouch, public ::testing::WithParamInterface<ExperimentalCase> {
 protected:
  StageTouchExperimental() : StageTouch(engine::EngineConfig{.fixedStep = GetParam().frameLength}) {}
};

TEST_P(StageTouchExperimental, TheCharacterWalksAtTheFingersSpeedAndTalksUntilItIsFast) {
  const ExperimentalCase c = GetParam();
  UseScheme(Drag3D::Scheme::Experimental);
  TestCharacter pip = Make("Pip", Vector3(0.0f), 0);
  Vector2 finger = Screen(pip.body);
  Frame({Event::TouchDown(1, finger)});
  ASSERT_EQ(Count<Drag3D>(), 1);
  const float unitsPerPixel = World(Vector2(1.0f, 0.0f)).x - World(Vector2(0.0f)).x;
  const Vector3 start = pip.position();
  double t = 0.0;
  float fastest = 0.0f;
  while (t < 0.6) {
    t += c.frameLength;
    finger.x += c.unitsPerSecond * static_cast<float>(c.frameLength) / unitsPerPixel;
    Frame({Event::TouchMove(1, finger)});
    fastest = std::max(fastest, pip.animator()->GetFloat("Speed"));
  }
  EXPECT_NEAR(pip.position().x - start.x, c.unitsPerSecond * t, 1e-3f) << "the character keeps up with the finger";
  EXPECT_NEAR(pip.animator()->GetFloat("Speed"), c.speed, 1e-4f);
  EXPECT_NEAR(fastest, c.speed, 1e-4f) << "the walk builds up to the finger's speed and no further";
  EXPECT_EQ(pip.animator()->GetBool("IsTalking"), c.talking);
  Frame({Event::TouchUp(1, finger)});
  EXPECT_TRUE(driver->Actions().empty());
  EXPECT_FALSE(pip.animator()->GetBool("IsTalking"));
}

INSTANTIATE_TEST_SUITE_P(
    Speeds, StageTouchExperimental,
    ::testing::Values(ExperimentalCase{"slow_at_60_Hz", 1.5f, 1.0 / 60.0, 0.1875f, true},
                      ExperimentalCase{"fast_at_60_Hz", 2.0f, 1.0 / 60.0, 0.25f, false},
                      ExperimentalCase{"slow_at_50_Hz", 1.5f, 1.0 / 50.0, 0.1875f, true},
                      ExperimentalCase{"slow_at_144_Hz", 1.5f, 1.0 / 144.0, 0.1875f, true},
                      ExperimentalCase{"slow_at_45_Hz", 1.5f, 1.0 / 45.0, 0.1875f, true}),
    [](const ::testing::TestParamInfo<ExperimentalCase>& i) { return std::string(i.param.name); });

TEST_F(StageTouch, WithTheExperimentalSchemeAShakeStartsAFastCharacterTalkingAgainAndAStillFingerNever) {
  UseScheme(Drag3D::Scheme::Experimental);
  TestCharacter pip = Make("Pip", Vector3(0.0f), 0);
  Vector2 finger = Screen(pip.body);
  Frame({Event::TouchDown(1, finger)});
  finger = Slide(1, finger, Vector2(12.0f, 0.0f), 20);
  ASSERT_FALSE(pip.animator()->GetBool("IsTalking")) << "carried fast, it stopped talking";
  // Held still for two seconds: no shake, so it stays quiet.
  for (int i = 0; i < 120; ++i) {
    Frame({Event::TouchMove(1, finger)});
    ASSERT_FALSE(pip.animator()->GetBool("IsTalking")) << "frame " << i;
  }
  // Shaken up and down, about ten turns a second: it talks again within a second.
  bool talking = false;
  for (int i = 0; i < 60 && !talking; ++i) {
    const float y = finger.y + 12.0f * std::sin(2.0f * 3.14159265f * 5.0f * static_cast<float>(i) / 60.0f);
    Frame({Event::TouchMove(1, Vector2(finger.x, y))});
    talking = pip.animator()->GetBool("IsTalking");
  }
  EXPECT_TRUE(talking);
}

// The shake detector counts the crossings of a value over its own low-passed
// value, and the count decays: still, it goes toward 0; about ten crossings a
// second lift it above 3 within a second.
TEST_F(StageTouch, TheShakeDetectorRisesWithCrossingsAndDecaysWhenStill) {
  ZeroCounter counter;
  counter.LowPassDecayRate = 0.1f;
  counter.FrequencyDecayRate = 0.5f;
  Frame();
  counter.Update(400.0f);
  EXPECT_FLOAT_EQ(counter.Frequency, 1.0f) << "starting from 0, the first value is one crossing";
  for (int i = 0; i < 120; ++i) {
    Frame();
    counter.Update(400.0f);
    ASSERT_LT(counter.Frequency, 1.0f);
  }
  EXPECT_LT(counter.Frequency, 0.05f);
  EXPECT_NEAR(counter.LowPassValue, 400.0f, 0.01f);
  int frames = 0;
  while (counter.Frequency <= 3.0f && frames < 60) {
    Frame();
    counter.Update(400.0f + 10.0f * std::sin(2.0f * 3.14159265f * 5.0f * static_cast<float>(frames++) / 60.0f));
  }
  EXPECT_GT(counter.Frequency, 3.0f);
  EXPECT_LT(frames, 60);
}

TEST_F(StageTouch, AnInvalidDragSchemeLogsAndDragsTheClassicWay) {
  TestCharacter pip = Make("Pip", Vector3(0.0f), 0);
  LogCapture log;
  auto handler = Drag3D::CreateHandler(static_cast<Drag3D::Scheme>(7), pip.character);
  EXPECT_TRUE(log.Contains(engine::LogType::Error, "Invalid drag scheme: 7"));
  EXPECT_NE(dynamic_cast<ClassicCharacterDragHandler*>(handler.get()), nullptr);
}

}  // namespace
}  // namespace Skitmaster
