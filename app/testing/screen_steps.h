#pragma once
// Steps along the road of a cartoon for tests and benchmarks on the booted
// app: the controller of a screen, the global forward button, typing, and a
// short take on the record screen that ends on the music screen.
#include <chrono>
#include <cmath>
#include <string>
#include <vector>

#include "app/testing/boot_fixture.h"
#include "engine/core/scene.h"
#include "engine/tasks/thread_pool.h"
#include "engine/tasks/worker_jobs.h"
#include "engine/testing/engine_fixture.h"
#include "framework/objects/scene_object_extensions.h"
#include "screens/record/animation_controller.h"
#include "ui/globalui/global_ui.h"
#include "engine/ui/text.h"
#include "engine/ui/widgets.h"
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

// One frame once the work handed to the workers has ended, as a headless
// scripted run has its frames: the same frames on any machine.
inline void SettledFrame() {
  engine::ThreadPool::Shared().WaitIdle(std::chrono::seconds(30));
  engine::WorkerJobs::WaitIdle(std::chrono::seconds(30));
  engine::testing::RunFrames(1);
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

// One finger along `points` (screen pixels, y up), a frame for each.
inline void StrokeAlong(BootTest& boot, const std::vector<engine::Vector2>& points) {
  boot.input->Push(engine::InputEvent::TouchDown(1, points.front()));
  engine::testing::RunFrames(1);
  for (std::size_t i = 1; i < points.size(); ++i) {
    boot.input->Push(engine::InputEvent::TouchMove(1, points[i]));
    engine::testing::RunFrames(1);
  }
  boot.input->Push(engine::InputEvent::TouchUp(1, points.back()));
  engine::testing::RunFrames(2);
}
// A closed ring of 49 points, and a straight line of 13.
inline std::vector<engine::Vector2> RingPoints(engine::Vector2 centre, float radius) {
  std::vector<engine::Vector2> p;
  for (int i = 0; i <= 48; ++i) {
    const float t = static_cast<float>(i) / 48.0f * 6.2832f;
    p.push_back(centre + engine::Vector2(std::cos(t), std::sin(t)) * radius);
  }
  return p;
}
inline std::vector<engine::Vector2> LinePoints(engine::Vector2 from, engine::Vector2 to) {
  std::vector<engine::Vector2> p;
  for (int i = 0; i <= 12; ++i) p.push_back(from + (to - from) * (static_cast<float>(i) / 12.0f));
  return p;
}

// Taps the button whose word reads `text` (an alert's word sits beside its
// round button); false when no loaded scene shows the word.
inline bool TapButtonLabelled(BootTest& boot, const std::string& text) {
  for (int i = 0; i < engine::SceneManager::sceneCount(); ++i) {
    for (auto* root : engine::SceneManager::GetSceneAt(i)->GetRootGameObjects()) {
      for (auto* t : root->GetComponentsInChildren<engine::ui::Text>()) {
        if (t->text() != text) continue;
        auto* parent = t->sceneObject()->transform()->parent();
        auto* button = parent ? parent->sceneObject()->GetComponentInChildren<engine::ui::Button>() : nullptr;
        boot.Tap(BootTest::CentreOf(button ? button->sceneObject() : t->sceneObject()));
        return true;
      }
    }
  }
  return false;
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
