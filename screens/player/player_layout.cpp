// The playback screen's scene: the title card, the end credits over their
// background, the video controls with the progress bar, the message shown
// when there is nothing to play, and the applause.
#include "engine/assets/resources.h"
#include "engine/audio/audio_clip.h"
#include "engine/core/application.h"
#include "engine/core/scene_object.h"
#include "engine/ui/widgets.h"
#include "screens/layout/screen_layout.h"
#include "screens/player/player_controller.h"
#include "ui/graphics/drawn_graphics.h"
#include "ui/graphics/ui_icons.h"
#include "ui/styles/styled_label.h"

namespace Skitmaster {

using engine::Color;
using engine::SceneObject;
using engine::Vector2;
using engine::ui::RectTransform;
using S = UIStyles;

namespace {

SceneObject* FullScreen(SceneObject* parent, const std::string& name) {
  auto* o = SceneObject::Create(name, parent);
  o->AddComponent<RectTransform>()->StretchToParent();
  return o;
}

// A rounded panel centred at `center`.
UICircle* Pill(SceneObject* parent, const std::string& name, const Vector2& center, const Vector2& size,
                           const Color& color) {
  auto* o = SceneObject::Create(name, parent);
  o->AddComponent<RectTransform>()->PlaceAt(Vector2(0.5f), center, size);
  auto* pill = o->AddComponent<UICircle>();
  pill->SetPillWhenNonSquare(UICircle::PillTypes::Horizontally);
  pill->SetColor(color);
  pill->SetRaycastTarget(false);
  return pill;
}

StyledLabel CardLabel(SceneObject* parent, const std::string& name, S::EFontStyles font, S::EColorStyles color,
                      const Vector2& center, const Vector2& size) {
  StyledLabel label = StyledLabel::Create(parent, name, "", font, color);
  label.rect->PlaceAt(Vector2(0.5f), center, size);
  return label;
}

}  // namespace

void PlayerController::BuildScene(engine::Scene& scene) {
  using namespace ScreenLayout;
  ScreenRoot r = MakeScreenRoot(scene, "Player");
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
  catcherImage->SetColor(Color(0.0f, 0.0f, 0.0f, 0.0f));
  catcher->AddComponent<engine::ui::Button>()->onClick().Add(call(&PlayerController::OnToggleVideoControls));

  // The title card: a cream ticket with the title, under stars and confetti.
  SceneObject* card = FullScreen(r.root, "TitleCard");
  auto* cardGroup = card->AddComponent<engine::ui::CanvasGroup>();
  cardGroup->SetAlpha(0.0f);
  cardGroup->SetBlocksRaycasts(false);
  Confetti(card, 4242u, 40);
  Pill(card, "Shadow", Vector2(0.0f, -14.0f), Vector2(1000.0f, 430.0f), Color(0.0f, 0.0f, 0.0f, 0.35f));
  Pill(card, "Ticket", Vector2(0.0f, 0.0f), Vector2(1000.0f, 430.0f), Color(1.0f, 0.95f, 0.82f, 1.0f));
  Pill(card, "Ribbon", Vector2(0.0f, -95.0f), Vector2(520.0f, 64.0f), Color(1.0f, 0.55f, 0.3f, 1.0f));
  StarRow(card, Vector2(0.0f, 150.0f), 3, 90.0f, 52.0f);
  StyledLabel title = CardLabel(card, "Title", S::EFontStyles::Display2, S::EColorStyles::Dark, Vector2(0.0f, 30.0f),
                                Vector2(880.0f, 150.0f));
  title.style->SetShrinkToFit(true);
  StyledLabel by = CardLabel(card, "DirectedBy", S::EFontStyles::Subhead, S::EColorStyles::Light, Vector2(0.0f, -95.0f),
                             Vector2(500.0f, 60.0f));
  by.style->SetTextString("A CARTOON BY");
  StyledLabel director = CardLabel(card, "Director", S::EFontStyles::Headline2, S::EColorStyles::Dark,
                                   Vector2(0.0f, -160.0f), Vector2(800.0f, 70.0f));
  director.style->SetShrinkToFit(true);

  // The credits roll over a night sky.
  SceneObject* sky = FullScreen(r.root, "CreditsBackground");
  auto* skyImage = sky->AddComponent<engine::ui::Image>();
  skyImage->SetColor(Color(0.12f, 0.09f, 0.3f, 1.0f));
  skyImage->SetRaycastTarget(false);
  sky->SetActive(false);
  const float screenHeight = static_cast<float>(engine::Screen::height() > 0 ? engine::Screen::height() : 800);
  EndCredits* credits = EndCredits::Create(r.root, screenHeight * 0.5f + EndCredits::THE_END_DROP);
  credits->sceneObject()->SetActive(false);

  // The video controls: play or pause, replay, and how far the cartoon is.
  SceneObject* controls = SceneObject::Create("VideoControls", r.root);
  controls->AddComponent<RectTransform>()->StretchToParent();
  const float barY = -330.0f;
  Pill(controls, "Bar", Vector2(0.0f, barY), Vector2(1160.0f, 120.0f), Color(0.1f, 0.08f, 0.25f, 0.7f));
  ButtonPrefabber* play = Button(controls, "Play", S::EButtonStyles::GlobalNavHighlight, UIIcons::EIcon::Play, "",
                                 Vector2(-500.0f, barY), call(&PlayerController::OnPlay));
  ButtonPrefabber* pause = Button(controls, "Pause", S::EButtonStyles::GlobalNavHighlight, UIIcons::EIcon::Pause, "",
                                  Vector2(-500.0f, barY), call(&PlayerController::OnPause));
  Button(controls, "Replay", S::EButtonStyles::GlobalNavLight, UIIcons::EIcon::Replay, "", Vector2(-380.0f, barY),
         call(&PlayerController::OnReplay));
  constexpr float kTrackWidth = 780.0f, kTrackHeight = 32.0f, kTrackX = 130.0f;
  Pill(controls, "Track", Vector2(kTrackX, barY), Vector2(kTrackWidth, kTrackHeight), Color(1.0f, 1.0f, 1.0f, 0.3f));
  auto* window = SceneObject::Create("ProgressWindow", controls);
  window->AddComponent<RectTransform>()->PlaceAt(Vector2(0.5f), Vector2(kTrackX, barY), Vector2(kTrackWidth, kTrackHeight));
  window->AddComponent<engine::ui::Mask>();
  auto* fill = SceneObject::Create("Progress", window);
  auto* fillRect = fill->AddComponent<RectTransform>();
  fillRect->PlaceAt(Vector2(0.0f, 0.5f), Vector2(0.0f), Vector2(kTrackWidth, kTrackHeight), Vector2(1.0f, 0.5f));
  // The pill is drawn about its pivot's middle: it fills a child of its own.
  auto* pill = SceneObject::Create("ProgressFill", fill);
  pill->AddComponent<RectTransform>()->StretchToParent();
  auto* fillPill = pill->AddComponent<UICircle>();
  fillPill->SetPillWhenNonSquare(UICircle::PillTypes::Horizontally);
  fillPill->SetColor(Color(1.0f, 0.62f, 0.2f, 1.0f));
  fillPill->SetRaycastTarget(false);
  controls->SetActive(false);
  pause->sceneObject()->SetActive(true);
  play->sceneObject()->SetActive(false);

  // Said on the screen when there is nothing to play.
  SceneObject* nothing = FullScreen(r.root, "NothingToPlay");
  Backdrop(nothing, Color(0.56f, 0.83f, 1.0f, 1.0f), Color(1.0f, 0.93f, 0.8f, 1.0f));
  Confetti(nothing, 77u, 30);
  Label(nothing, "Oops!", S::EFontStyles::Display3, S::EColorStyles::Dark, Vector2(0.0f, 80.0f), Vector2(1000.0f, 140.0f));
  StyledLabel message = CardLabel(nothing, "Message", S::EFontStyles::Headline2, S::EColorStyles::Dark,
                                  Vector2(0.0f, -70.0f), Vector2(1000.0f, 140.0f));
  nothing->SetActive(false);

  auto* applause = SceneObject::Create("Applause", r.root)->AddComponent<engine::AudioSource>();
  applause->SetClip(engine::Resources::Load<engine::AudioClip>(APPLAUSE_CLIP));

  PlayerController* c = r.root->AddComponent<PlayerController>(r.eventSystem);
  c->_title = title.style;
  c->_director = director.style;
  c->_creditsCanvasGroup = cardGroup;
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
