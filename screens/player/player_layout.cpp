// The playback screen's scene: the title card, the end credits over their
// background, the video controls with the progress bar, the message shown
// when there is nothing to play, and the applause.
#include "engine/assets/resources.h"
#include "engine/audio/audio_clip.h"
#include "engine/core/application.h"
#include "engine/core/scene_object.h"
#include "engine/ui/widgets.h"
#include "export/credits/title_card.h"
#include "screens/layout/screen_layout.h"
#include "screens/player/player_controller.h"
#include "ui/graphics/decorations.h"
#include "ui/graphics/drawn_graphics.h"
#include "ui/graphics/ui_icons.h"
#include "ui/styles/styled_label.h"

namespace Skitmaster {

using engine::Color;
using engine::SceneObject;
using engine::Vector2;
using engine::ui::RectTransform;
using S = UIStyles;
using Decorations::CardLabel;
using Decorations::Pill;

namespace {

// Makes a child that stretches over the whole of its parent and so follows its size. Later
// children of the same parent lie above earlier ones, so the order of the calls in BuildScene is
// also the order of the layers.
SceneObject* FullScreen(SceneObject* parent, const std::string& name) {
  auto* o = SceneObject::Create(name, parent);
  o->AddComponent<RectTransform>()->StretchToParent();
  return o;
}

}  // namespace

void PlayerController::BuildScene(engine::Scene& scene) {
  using namespace ScreenLayout;
  ScreenRoot r = MakeScreenRoot(scene, "Player");
  // The buttons are built before the controller exists, so their actions share a reference that is
  // still empty here. It is filled on the last line of BuildScene; until then, or once the
  // controller is gone, a tap finds null and does nothing.
  auto controller = std::make_shared<engine::Ref<PlayerController>>();
  auto call = [controller](void (PlayerController::*action)()) {
    return [controller, action] {
      if (PlayerController* c = controller->Get()) (c->*action)();
    };
  };

  // The whole screen takes the tap that asks for the controls; the
  // controls themselves lie above it.
  SceneObject* catcher = FullScreen(r.root, "ToggleVideoControls");
  auto* catcherImage = catcher->AddComponent<engine::ui::Image>();
  // The image is fully clear but stays a raycast target, unlike the sky and the progress pill,
  // because it has to receive the taps for the whole screen.
  catcherImage->SetColor(Color(0.0f, 0.0f, 0.0f, 0.0f));
  catcher->AddComponent<engine::ui::Button>()->onClick().Add(call(&PlayerController::OnToggleVideoControls));

  // The title card.
  TitleCard card = TitleCard::Build(r.root);

  // The credits roll over a night sky.
  SceneObject* sky = FullScreen(r.root, "CreditsBackground");
  auto* skyImage = sky->AddComponent<engine::ui::Image>();
  skyImage->SetColor(Color(0.12f, 0.09f, 0.3f, 1.0f));
  // The sky lies above the tap catcher. If it took taps, the toggle could not be reached while the
  // credits roll.
  skyImage->SetRaycastTarget(false);
  sky->SetActive(false);
  // A screen that reports no height counts as 800 high, so the credits get a start offset of 400
  // plus THE_END_DROP instead of one based on zero.
  const float screenHeight = static_cast<float>(engine::Screen::height() > 0 ? engine::Screen::height() : 800);
  EndCredits* credits = EndCredits::Create(r.root, screenHeight * 0.5f + EndCredits::THE_END_DROP);
  credits->sceneObject()->SetActive(false);

  // The video controls: play or pause, replay, and how far the cartoon is.
  SceneObject* controls = SceneObject::Create("VideoControls", r.root);
  controls->AddComponent<RectTransform>()->StretchToParent();
  const float barY = -330.0f;
  Pill(controls, "Bar", Vector2(0.0f, barY), Vector2(1160.0f, 120.0f), Color(0.1f, 0.08f, 0.25f, 0.7f));
  // Play and Pause share one spot, so no more than one of them may be active at a time.
  ButtonPrefabber* play = Button(controls, "Play", S::EButtonStyles::GlobalNavHighlight, UIIcons::EIcon::Play, "",
                                 Vector2(-500.0f, barY), call(&PlayerController::OnPlay));
  ButtonPrefabber* pause = Button(controls, "Pause", S::EButtonStyles::GlobalNavHighlight, UIIcons::EIcon::Pause, "",
                                  Vector2(-500.0f, barY), call(&PlayerController::OnPause));
  Button(controls, "Replay", S::EButtonStyles::GlobalNavLight, UIIcons::EIcon::Replay, "", Vector2(-380.0f, barY),
         call(&PlayerController::OnReplay));
  // The track runs from 130 - 390 = -260 to 130 + 390 = 520. That keeps it inside the bar, which
  // ends at 580, and to the right of the replay button centred at -380.
  constexpr float kTrackWidth = 780.0f, kTrackHeight = 32.0f, kTrackX = 130.0f;
  Pill(controls, "Track", Vector2(kTrackX, barY), Vector2(kTrackWidth, kTrackHeight), Color(1.0f, 1.0f, 1.0f, 0.3f));
  auto* window = SceneObject::Create("ProgressWindow", controls);
  window->AddComponent<RectTransform>()->PlaceAt(Vector2(0.5f), Vector2(kTrackX, barY), Vector2(kTrackWidth, kTrackHeight));
  // The fill keeps its full width and slides under this mask. Stretching it instead would distort
  // its round ends.
  window->AddComponent<engine::ui::Mask>();
  auto* fill = SceneObject::Create("Progress", window);
  auto* fillRect = fill->AddComponent<RectTransform>();
  // The pivot is the fill's right edge and the anchor the window's left edge, so at x = 0 the fill
  // lies wholly outside the window. Its x is the progress share times 780: a share of 0.5 gives
  // 390, and half the track is covered.
  fillRect->PlaceAt(Vector2(0.0f, 0.5f), Vector2(0.0f), Vector2(kTrackWidth, kTrackHeight), Vector2(1.0f, 0.5f));
  // The pill is drawn about its pivot's middle: it fills a child of its own.
  auto* pill = SceneObject::Create("ProgressFill", fill);
  pill->AddComponent<RectTransform>()->StretchToParent();
  auto* fillPill = pill->AddComponent<UICircle>();
  fillPill->SetPillWhenNonSquare(UICircle::PillTypes::Horizontally);
  fillPill->SetColor(Color(1.0f, 0.62f, 0.2f, 1.0f));
  fillPill->SetRaycastTarget(false);
  controls->SetActive(false);
  // A scene starts playing by itself, so Pause is the button to find when the controls are first
  // shown.
  pause->sceneObject()->SetActive(true);
  play->sceneObject()->SetActive(false);

  // Said on the screen when there is nothing to play.
  SceneObject* nothing = FullScreen(r.root, "NothingToPlay");
  Backdrop(nothing, Color(0.56f, 0.83f, 1.0f, 1.0f), Color(1.0f, 0.93f, 0.8f, 1.0f));
  Confetti(nothing, 77u, 30);
  Label(nothing, "Oops!", S::EFontStyles::Display3, S::EColorStyles::Dark, Vector2(0.0f, 80.0f), Vector2(1000.0f, 140.0f));
  StyledLabel message = CardLabel(nothing, "Message", S::EFontStyles::Headline2, S::EColorStyles::Dark,
                                  Vector2(0.0f, -70.0f), Vector2(1000.0f, 140.0f));
  // This panel comes after the title card, the sky and the controls, and its backdrop is opaque,
  // so it covers them all when it is switched on.
  nothing->SetActive(false);

  auto* applause = SceneObject::Create("Applause", r.root)->AddComponent<engine::AudioSource>();
  applause->SetClip(engine::Resources::Load<engine::AudioClip>(APPLAUSE_CLIP));

  // The controller comes last, as it is handed the parts built above. Any new part it needs must
  // be built before this and assigned below.
  PlayerController* c = r.root->AddComponent<PlayerController>(r.eventSystem);
  c->_title = card.title;
  c->_director = card.director;
  c->_creditsCanvasGroup = card.group;
  c->_videoControls = controls;
  c->_playButton = play;
  c->_pauseButton = pause;
  c->_progress = fillRect;
  c->_creditsBackground = skyImage;
  c->_endCredits = credits;
  c->_applause = applause;
  c->_nothingToPlayPanel = nothing;
  c->_nothingToPlayText = message.style;
  *controller = c;
}

}  // namespace Skitmaster
