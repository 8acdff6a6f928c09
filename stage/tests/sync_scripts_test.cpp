// What settings and characters carry onto the stage: the animation-event
// relays, the ambient sound's fades, the shadow distance that follows the
// camera, and the pin that keeps a character standing where it stands while
// the camera pans.
#include <gtest/gtest.h>

#include <optional>

#include "data/db/db.h"
#include "data/db/rows.h"
#include "data/testing/data_fixture.h"
#include "engine/animation/animation_events.h"
#include "engine/animation/animation_yaml.h"
#include "engine/audio/audio_clip.h"
#include "engine/core/quality_settings.h"
#include "engine/core/scene_object.h"
#include "engine/physics/collider.h"
#include "engine/testing/engine_fixture.h"
#include "platform/tween/tween.h"
#include "stage/characters/screen_space_pin_object.h"
#include "stage/loading/stage_components.h"
#include "stage/settings/override_shadow_clipping_planes.h"
#include "stage/settings/sync_scripts.h"
#include "stage/tests/pin_scene.h"

namespace Skitmaster {
namespace {

using engine::SceneObject;
using engine::Vector3;
using engine::testing::LogCapture;

// Shared ground for these tests. Engine state that outlives one test, such as the shadow distance,
// is put back in the destructor, so a value that one test leaves behind can't decide the result of
// the next.
class Carried : public engine::testing::EngineTest {
 protected:
  void SetUp() override {
    RegisterStageComponents();
    platform::tween::Tweens::Init({});
  }
  ~Carried() override { engine::QualitySettings::ResetForTesting(); }
};

// Two triggers and a single state with no transitions: nothing here uses up a trigger once it is
// set, so a test can still read it afterwards with IsTriggerSet.
constexpr const char* kController = R"(name: Prop
parameters:
  - {name: Wave, type: trigger}
  - {name: Jump, type: trigger}
layers:
  - name: Base Layer
    states:
      - {name: Idle}
)";

TEST_F(Carried, AnEventFiresEveryTriggerOfItsIdInOrder) {
  auto controller = engine::AnimationYaml::LoadController(kController);
  auto* a = SceneObject::Create("A")->AddComponent<engine::Animator>(controller);
  auto* b = SceneObject::Create("B")->AddComponent<engine::Animator>(controller);
  auto* relayObject = SceneObject::Create("Relay");
  auto* relay = relayObject->AddComponent<AnimationEventTriggerAnimator>();
  relay->AddTrigger({"go", a, "Wave"});
  relay->AddTrigger({"go", b, "Jump"});
  relay->AddTrigger({"other", a, "Jump"});
  // The id matches none of the three entries, yet Send gives 1: the result tells that the relay
  // took the call, not that a trigger was set.
  EXPECT_EQ(engine::AnimationEvents::Send(*relayObject, "OnTrigger", "nothing"), 1) << "the relay answers";
  EXPECT_FALSE(a->IsTriggerSet("Wave") || b->IsTriggerSet("Jump"));
  engine::AnimationEvents::Send(*relayObject, "OnTrigger", "go");
  EXPECT_TRUE(a->IsTriggerSet("Wave"));
  EXPECT_TRUE(b->IsTriggerSet("Jump"));
  // Jump on this animator is listed under "other", so sending "go" must leave it alone although
  // the same animator has an entry for "go".
  EXPECT_FALSE(a->IsTriggerSet("Jump"));

  auto* soundObject = SceneObject::Create("Sound");
  auto* source = soundObject->AddComponent<engine::AudioSource>();
  source->SetClip(engine::AudioClip::Create("tick", std::vector<float>(4410, 0.0f), 1, 44100));
  soundObject->AddComponent<AnimatorAudioSourceEventTrigger>()->SetAudioSource(source);
  engine::AnimationEvents::Send(*soundObject, "Play", "");
  EXPECT_TRUE(source->isPlaying());
}

TEST_F(Carried, ADisabledAmbientSoundStaysSilentButStillFadesOut) {
  // As a setting comes out of its bundle: made whole, then woken.
  auto original = SceneObject::CreateDetached("Setting");
  // The source sits below the detached original, so that the copy made by Instantiate brings its
  // own source and its component must point to that one, not to the original's.
  auto* sound = SceneObject::Create("Ambience", original.get())->AddComponent<engine::AudioSource>();
  sound->SetClip(engine::AudioClip::Create("breeze", std::vector<float>(44100, 0.1f), 1, 44100));
  sound->SetLoop(true);
  sound->SetVolume(0.7f);
  original->AddComponent<SkitCanvasAmbientAudio>()->SetAudioSource(sound);
  auto* object = SceneObject::Instantiate(*original);
  auto* ambient = object->GetComponent<SkitCanvasAmbientAudio>();
  auto* source = ambient->AudioSource();
  ASSERT_EQ(source->sceneObject()->parent(), object);
  // The original was given 0.7, so a zero here shows that the component itself silenced the copy.
  EXPECT_EQ(source->volume(), 0.0f) << "silent until the stage has it";

  ambient->SetEnabled(false);
  engine::TaskHandle in = ambient->StartTask(ambient->FadeInCoroutine());
  engine::testing::RunFrames(2);
  EXPECT_FALSE(in.IsRunning()) << "a disabled one only waits a frame";
  EXPECT_FALSE(source->isPlaying());

  // Turned up by hand so that there is something to fade: from zero, the final check for silence
  // would pass even if no fade had run.
  source->SetVolume(1.0f);
  engine::TaskHandle out = ambient->StartTask(ambient->PreDestroyCoroutine());
  engine::testing::RunFrames(30);
  EXPECT_TRUE(out.IsRunning()) << "the fade lasts a second";
  ASSERT_TRUE(engine::testing::RunUntil([&] { return !out.IsRunning(); }, 90));
  EXPECT_EQ(source->volume(), 0.0f);
}

TEST_F(Carried, ShadowDistanceReachesTheBackOfTheSettingAndFollowsOnlyAMovingCamera) {
  using S = OverrideShadowClippingPlanes;
  // Only the depth along the view direction counts: from z = -10 to z = 20 is 30. The straight
  // line to the marker, with its offsets of 3 and 4, would be about 30.41 and fail the tolerance.
  EXPECT_NEAR(S::ShadowDistanceFor({0, 0, -10}, {0, 0, 1}, {3, 4, 20}), 30.0f, 1e-4f);
  // Here the depth is -20 + 10 = -10, which is no usable distance, so the fixed 100 comes back
  // instead.
  EXPECT_EQ(S::ShadowDistanceFor({0, 0, -10}, {0, 0, 1}, {0, 0, -20}), 100.0f) << "behind the camera";

  auto* setting = SceneObject::Create("Setting");
  auto* far = SceneObject::Create("Far", setting);
  far->transform()->SetPosition(Vector3(0, 0, 16));
  auto* planes = setting->AddComponent<S>();
  planes->SetFarZMarker(far->transform());
  auto* camera = SceneObject::Create("Camera")->AddComponent<engine::render::Camera>();
  camera->transform()->SetPosition(Vector3(0, 1, -17));
  planes->SetCamera(camera);
  engine::testing::RunFrames(1);
  // 16 - (-17) = 33; the camera's height of 1 adds nothing.
  EXPECT_NEAR(engine::QualitySettings::shadowDistance(), 33.0f, 1e-4f);
  // A value the component would not work out itself: were it to write on every frame, 33 would be
  // back after the next one.
  engine::QualitySettings::SetShadowDistance(5.0f);
  engine::testing::RunFrames(2);
  EXPECT_EQ(engine::QualitySettings::shadowDistance(), 5.0f) << "a camera standing still changes nothing";
  camera->transform()->SetPosition(Vector3(0, 1, -10));
  engine::testing::RunFrames(1);
  // The move brings the camera nearer, and the distance is worked out afresh over the 5: 16 -
  // (-10) = 26.
  EXPECT_NEAR(engine::QualitySettings::shadowDistance(), 26.0f, 1e-4f);
}

// Adds a scene and a character whose feet are a child object used as the pin point. The pin gets
// no camera here, so each test decides when, or whether, to give it one.
class Pin : public Carried {
 protected:
  void SetUp() override {
    Carried::SetUp();
    scene.emplace();
    camera = scene->camera;
    character = SceneObject::Create("Character");
    auto* feet = SceneObject::Create("Feet", character);
    pin = character->AddComponent<ScreenSpacePinObject>();
    // A bit mask, not a layer number: bit 0 stands for layer 0.
    pin->SetPinToLayer(1 << 0);
    pin->SetPinPoint(feet->transform());
    engine::testing::RunFrames(1);
  }
  static void UseDragScheme(Cartoons::Drag3D::Scheme scheme) { testing::PinScene::UseDragScheme(scheme); }

  // Declared ahead of the scene, so it is made first and destroyed after it.
  Cartoons::testing::TempDataFolder folder;
  // Optional so that SetUp can build it after Carried::SetUp has registered the components, rather
  // than when the fixture is constructed.
  std::optional<testing::PinScene> scene;
  engine::render::Camera* camera = nullptr;
  SceneObject* character = nullptr;
  ScreenSpacePinObject* pin = nullptr;
};

TEST_F(Pin, APinnedCharacterStaysOnItsLineOfSightAsTheCameraPans) {
  pin->SetCamera(camera);
  // No frame runs and Pin is not called in between: giving the camera is enough to pin.
  ASSERT_TRUE(pin->IsPinned());
  EXPECT_EQ(pin->AnchorObject()->parent()->name(), "Wall");
  const Vector3 anchor = pin->AnchorObject()->transform()->position();
  EXPECT_NEAR(anchor.z, 4.5f, 1e-3f) << "on the wall's face";

  camera->transform()->SetPosition(Vector3(2, 1, -10));
  // Called directly, as no frame runs between the camera's move and the checks.
  pin->PreRender();
  // The feet now lie where the line from the camera to the anchor crosses z = 0.
  const Vector3 c(2, 1, -10);
  // With the anchor at z = 4.5 this is 10 / 14.5, about 0.69, so the expected x is about 0.62 from
  // the camera's 2 plus 0.69 of the anchor's x.
  const float t = (0.0f - c.z) / (anchor.z - c.z);
  const Vector3 expected = c + (anchor - c) * t;
  EXPECT_NEAR(pin->PinPointPosition().x, expected.x, 1e-3f);
  EXPECT_NEAR(pin->PinPointPosition().y, expected.y, 1e-3f);
  pin->Unpin();
  EXPECT_FALSE(pin->IsPinned());
}

TEST_F(Pin, NoPinWhileTheDragSchemeSnapsToDepthOrWithoutACamera) {
  LogCapture log;
  pin->Pin();
  EXPECT_TRUE(log.Contains(engine::LogType::Warning, "unset camera"));
  EXPECT_FALSE(pin->IsPinned());

  // Set before the new pin gets its camera, since that is the call that would otherwise pin it.
  UseDragScheme(Cartoons::Drag3D::Scheme::ClassicWithSnapToZ);
  auto* other = SceneObject::Create("Other")->AddComponent<ScreenSpacePinObject>();
  other->SetPinToLayer(1 << 0);
  other->SetCamera(camera);
  EXPECT_FALSE(other->IsPinned());
}

}  // namespace
}  // namespace Skitmaster
