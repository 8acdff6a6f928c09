#pragma once
// Steps along the road of a cartoon for tests and benchmarks on the booted
// app: the controller of a screen, the global forward button, typing, and a
// short take on the record screen that ends on the music screen.
#include <string>

#include "app/testing/boot_fixture.h"
#include "engine/core/scene.h"
#include "engine/testing/engine_fixture.h"
#include "framework/objects/scene_object_extensions.h"
#include "screens/record/animation_controller.h"
#include "ui/globalui/global_ui.h"
#include "ui/motion/ui_utils.h"

namespace Skitmaster::testing {

// The controller T of the screen's scene, or null.
template <class T>
T* ScreenOf(EScreens screen) {
  auto* scene = engine::SceneManager::GetSceneByName(std::string(AppScreensEnum::Name(screen)));
  if (!scene) return nullptr;
  for (auto* root : scene->GetRootGameObjects()) {
    if (auto* c = root->GetComponent<T>()) return c;
  }
  return nullptr;
}

inline engine::SceneObject* PartOf(engine::SceneObject* root, const char* name) {
  return Vorlo::Core::Extensions::SceneObjectExtensions::FindChildSceneObjectByName(root, name);
}

// Taps the global forward button once it has slid in; false when it never came.
inline bool TapForward(BootTest& boot) {
  if (!engine::testing::RunUntil([] { return GlobalUI::Instance()->ForwardButtonData()._isAdded; }, 900)) return false;
  engine::testing::RunFrames(40);
  boot.Tap(BootTest::CentreOf(GlobalUI::Instance()->ForwardButtonData()._button->sceneObject()));
  return true;
}

// One character a frame, as a child types.
inline void Type(BootTest& boot, const std::string& text) {
  for (char ch : text) {
    boot.input->Push(engine::InputEvent::Text(std::string(1, ch)));
    engine::testing::RunFrames(1);
  }
}

inline void PressKey(BootTest& boot, engine::KeyCode key) {
  boot.input->Push(engine::InputEvent::KeyDown(key));
  engine::testing::RunFrames(1);
  boot.input->Push(engine::InputEvent::KeyUp(key));
  engine::testing::RunFrames(1);
}

// On the record screen: RECORD, `frames` frames of take, stop; true once
// the music screen is the screen.
inline bool RecordShortTake(BootTest& boot, int frames) {
  if (!boot.RunUntilInScreen(EScreens::Animation, 3000)) return false;
  auto* record = ScreenOf<AnimationController>(EScreens::Animation);
  if (!record || !engine::testing::RunUntilWorkersDone(
                     [&] { return record->Mode() && UIUtils::IsAnimatedOn(record->Controls().StartRecording.Get()); },
                     3000)) {
    return false;
  }
  boot.Tap(BootTest::CentreOf(PartOf(record->sceneObject(), "RecordButton")));
  if (!engine::testing::RunUntil(
          [&] { return record->Mode() && record->Mode()->Id() == AnimationController::ModeId::Record; }, 900)) {
    return false;
  }
  engine::testing::RunFrames(frames);
  boot.Tap(BootTest::CentreOf(PartOf(record->sceneObject(), "StopButton")));
  return boot.RunUntilInScreen(EScreens::MusicSelect, 900);
}

}  // namespace Skitmaster::testing
