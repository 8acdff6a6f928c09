// The record screen's scene: no backdrop (the stage shows through), two
// letterbox bars in a deep berry, a big red record button, a stop button
// with a sunny time bar that fills over the minute, the countdown's bouncing
// yellow disc, and the layer of edge medallions.
#include "engine/audio/audio_source.h"
#include "engine/core/scene_object.h"
#include "engine/ui/canvas.h"
#include "engine/ui/rect_transform.h"
#include "framework/localisation/localized_canvas.h"
#include "screens/layout/screen_layout.h"
#include "screens/record/animation_controller.h"
#include "ui/graphics/drawn_graphics.h"
#include "ui/styles/styled_label.h"

namespace Skitmaster {

using engine::Color;
using engine::SceneObject;
using engine::Vector2;
using engine::ui::CanvasGroup;
using engine::ui::RectTransform;

namespace {

constexpr Color kBerry(0.29f, 0.13f, 0.36f, 1.0f);
constexpr Color kSun(1.0f, 0.82f, 0.2f, 1.0f);

// A take panel hangs from the top edge: it drops in from above and leaves
// upwards, a short slide that never crosses the stage.
CanvasGroup* Panel(SceneObject* parent, const std::string& name, float height) {
  auto* o = SceneObject::Create(name, parent);
  o->AddComponent<RectTransform>()->PlaceAt(Vector2(0.5f, 1.0f), Vector2(0.0f), Vector2(560.0f, height),
                                            Vector2(0.5f, 1.0f));
  return o->AddComponent<CanvasGroup>();
}

engine::AudioSource* Sound(SceneObject* parent, const std::string& name, UIStyles::ESoundStyles key, bool loop) {
  auto* o = SceneObject::Create(name, parent);
  auto* source = o->AddComponent<engine::AudioSource>();
  source->SetLoop(loop);
  if (const UIStyles* styles = UIStyles::Instance()) UIStyles::UpdateSound(source, styles->GetSoundStyle(key));
  return source;
}

}  // namespace

void AnimationController::BuildScene(engine::Scene& scene) {
  using namespace ScreenLayout;
  using S = UIStyles;
  ScreenRoot r = MakeScreenRoot(scene, "Animation");
  UIControls controls;

  // The letterbox bars, sized to the 16:9 stage picture by the border widget.
  auto* borders = SceneObject::Create("Border16x9", r.root);
  borders->AddComponent<RectTransform>()->StretchToParent();
  auto* border = Skitmaster::Border16x9::Letterbox(borders, kBerry);
  controls.Border16x9 = border;
  controls.BorderTop = border->Top()->sceneObject()->AddComponent<CanvasGroup>();
  controls.BorderBottom = border->Bottom()->sceneObject()->AddComponent<CanvasGroup>();

  auto* medallions = SceneObject::Create("MedallionLayer", r.root);
  medallions->AddComponent<RectTransform>()->StretchToParent();

  auto* root = SceneObject::Create("Controls", r.root);
  root->AddComponent<RectTransform>()->StretchToParent();
  controls.Root = root->AddComponent<CanvasGroup>();

  // Handlers reach the controller through a handle: the buttons are made
  // before it.
  auto controller = std::make_shared<engine::Ref<AnimationController>>();
  CanvasGroup* start = Panel(root, "StartRecording", 220.0f);
  Button(start->sceneObject(), "RecordButton", S::EButtonStyles::StartRecord, UIIcons::EIcon::Star, "RECORD",
         Vector2(0.0f, -10.0f), [controller] {
           if (*controller) (*controller)->OnPressRecordButton();
         })
      ->sceneObject()
      ->GetComponent<RectTransform>()
      ->PlaceAt(Vector2(0.5f, 1.0f), Vector2(0.0f, -128.0f));
  controls.StartRecording = start;

  CanvasGroup* stop = Panel(root, "StopRecording", 240.0f);
  Button(stop->sceneObject(), "StopButton", S::EButtonStyles::StopRecord, UIIcons::EIcon::X, "STOP",
         Vector2(0.0f, 0.0f), [controller] {
           if (*controller) (*controller)->OnPressStopButton();
         })
      ->sceneObject()
      ->GetComponent<RectTransform>()
      ->PlaceAt(Vector2(0.5f, 1.0f), Vector2(0.0f, -118.0f));
  // The minute as a bar under the stop button: a soft track that fills with sunshine.
  auto* track = SceneObject::Create("TimerTrack", stop->sceneObject());
  track->AddComponent<RectTransform>()->PlaceAt(Vector2(0.5f, 1.0f), Vector2(0.0f, -206.0f), Vector2(420.0f, 22.0f));
  auto* trackImage = track->AddComponent<engine::ui::Image>();
  trackImage->SetColor(Color(1.0f, 1.0f, 1.0f, 0.55f));
  trackImage->SetRaycastTarget(false);
  auto* fill = SceneObject::Create("RecordingTimer", track);
  fill->AddComponent<RectTransform>()->StretchToParent({.left = 3, .right = 3, .top = 3, .bottom = 3});
  auto* timer = fill->AddComponent<engine::ui::Image>();
  timer->SetType(engine::ui::Image::Type::Filled);
  timer->SetFillMethod(engine::ui::Image::FillMethod::Horizontal);
  timer->SetFillOrigin(0);
  timer->SetFillAmount(0.0f);
  timer->SetColor(kSun);
  timer->SetRaycastTarget(false);
  controls.RecordingTimer = timer;
  controls.StopRecording = stop;
  for (CanvasGroup* panel : {start, stop}) UIUtils::SetAnimatedOnState(panel, false);

  // The countdown: a sunny disc with the count, and its sounds.
  auto* countdownObject = SceneObject::Create("Countdown", r.root);
  countdownObject->AddComponent<RectTransform>()->PlaceAt(Vector2(0.5f), Vector2(0.0f, 20.0f), Vector2(300.0f));
  auto* glow = SceneObject::Create("Glow", countdownObject);
  glow->AddComponent<RectTransform>()->PlaceAt(Vector2(0.5f), Vector2(0.0f), Vector2(360.0f));
  auto* glowCircle = glow->AddComponent<UICircle>();
  glowCircle->SetColor(Color(1.0f, 1.0f, 1.0f, 0.45f));
  glowCircle->SetRaycastTarget(false);
  auto* disc = SceneObject::Create("Disc", countdownObject);
  disc->AddComponent<RectTransform>()->PlaceAt(Vector2(0.5f), Vector2(0.0f), Vector2(300.0f));
  auto* discCircle = disc->AddComponent<UICircle>();
  discCircle->SetColor(kSun);
  discCircle->SetRaycastTarget(false);
  StyledLabel number = StyledLabel::Create(countdownObject, "Number", "3", S::EFontStyles::Display3, S::EColorStyles::Dark);
  number.rect->PlaceAt(Vector2(0.5f), Vector2(0.0f, 6.0f), Vector2(300.0f, 200.0f));
  number.text->SetFontSize(150);
  auto* countdown = countdownObject->AddComponent<Skitmaster::Countdown>();
  countdown->SetAudio(Sound(countdownObject, "OddBeep", S::ESoundStyles::RecordCountdownOddBeep, false),
                      Sound(countdownObject, "EvenBeep", S::ESoundStyles::RecordCountdownEvenBeep, false),
                      Sound(countdownObject, "Ambient", S::ESoundStyles::RecordCountdownAmbient, true));
  countdown->SetDisplay(number.text, countdownObject->transform());
  countdownObject->SetActive(false);

  r.root->AddComponent<LocalizedCanvas>()->SetContextName(LOCALE_CONTEXT);
  auto* screen = r.root->AddComponent<AnimationController>();
  screen->SetEventSystem(r.eventSystem);
  MockData mock;
  mock._backgroundBundle = "backgrounds/park/park";
  screen->SetLayout(std::move(controls), countdown, medallions, std::move(mock));
  *controller = screen;
}

}  // namespace Skitmaster
