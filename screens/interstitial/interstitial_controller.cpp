/*
 * Plays one full-screen video between two screens and then runs the action that opens the second.
 * The static ProceedTo functions pack a video path and that action into a record; ProceedToScreen
 * either hands the record to the interstitial or runs its action straight away. BuildScene wires
 * the objects, ScreenStart takes the record and opens the video, and a tap, the end of the video
 * or an error all lead to ProceedToNextScreen. LateUpdate passes the player's texture to the
 * picture, while the enter and exit tasks fade the whole canvas group.
 */
#include "screens/interstitial/interstitial_controller.h"

#include <cctype>

#include "data/db/cartoon_methods.h"
#include "engine/core/log.h"
#include "engine/core/scene_object.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/widgets.h"
#include "framework/anim/animation_constants.h"
#include "platform/tween/ui_tweens.h"
#include "screens/layout/screen_layout.h"
#include "screens/handover/hand_over_records.h"
#include "ui/globalui/global_ui.h"

namespace Skitmaster {

using platform::video::MediaPlayer;

bool InterstitialController::ProceedToStoryArcInterstitialScreen(const Cartoons::Cartoon& cartoon,
                                                                 const std::optional<Cartoons::Genre>& genre,
                                                                 const Cartoons::CartoonScene& scene) {
  // A missing genre, scene type or title counts as an empty string, so a path is still built: no
  // genre with the type title "THE END" gives "GENRES//GENRE--The end-Video.mp4".
  const std::optional<Cartoons::SceneType> type = Cartoons::CartoonSceneMethods::SceneType(scene);
  const std::string path = StoryArcVideoPath(genre ? genre->HumanReadableTitle_en.value_or("") : "",
                                             type ? type->HumanReadableTitle_en.value_or("") : "");
  // The action holds copies of the cartoon and scene, because it runs after the video, when the
  // caller's references may no longer be valid.
  auto record = std::make_shared<RequiredData>(
      path, [cartoon, scene] {
        return AppScreensManager::ProceedToScreen(EScreens::BackgroundSelect,
                                                  std::make_shared<SceneRequiredData>(cartoon, scene));
      });
  return ProceedToScreen(std::move(record), EScreens::StoryArcInterstitial, STORY_ARC_INTERSTITIALS_ENABLED);
}

bool InterstitialController::ProceedToGenreInterstitialScreen(const Cartoons::Genre& genre) {
  auto record = std::make_shared<RequiredData>(TUTORIAL_VIDEO, [genre] {
    return AppScreensManager::ProceedToScreen(EScreens::StoryArc, std::make_shared<StoryArcRequiredData>(genre));
  });
  return ProceedToScreen(std::move(record), EScreens::GenreInterstitial, GENRE_INTERSTITIALS_ENABLED);
}

bool InterstitialController::ProceedToScreen(std::shared_ptr<RequiredData> requiredData, EScreens interstitialScreen,
                                             bool showInterstitial) {
  // Here the action runs without the interstitial's flow, so the record must not be null and its
  // delegate must be set: calling an empty std::function throws. The result is then the answer for
  // the next screen, otherwise the answer for the interstitial itself.
  if (!showInterstitial) return requiredData->ProceedToNextScreenDelegate();
  return AppScreensManager::ProceedToScreen(interstitialScreen, std::move(requiredData));
}

std::string InterstitialController::ToPascalCase(const std::string& text) {
  std::string out = text;
  // The cast to unsigned char is needed because std::tolower is undefined for negative values,
  // which a plain char can hold. Everything is lowered first, so that only the first character is
  // raised afterwards.
  for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  if (!out.empty()) out[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(out[0])));
  return out;
}

std::string InterstitialController::StoryArcVideoPath(const std::string& genreTitle, const std::string& sceneTypeTitle) {
  std::string genre;
  // Only spaces are dropped and the case of the genre is kept, whereas the scene type keeps its
  // spaces: "Fairy Tale" and "THE END" give "GENRES/FairyTale/GENRE-FairyTale-The end-Video.mp4".
  for (char c : genreTitle) {
    if (c != ' ') genre += c;
  }
  return "GENRES/" + genre + "/GENRE-" + genre + "-" + ToPascalCase(sceneTypeTitle) + "-Video.mp4";
}

// The result is in texture coordinates from 0 to 1, and both ratios are width over height and must
// be above zero. A screen of 2.0 with a video of 1.5 gives h = 0.75 and the rect (0, 0.125, 1,
// 0.75), which cuts an eighth off the top and the bottom. The other way round it is (0.125, 0,
// 0.75, 1). Equal ratios take the second path with w = 1 and show the whole frame.
engine::Rect InterstitialController::AspectFillUVRect(float screenAspectRatio, float contentAspectRatio) {
  if (screenAspectRatio > contentAspectRatio) {
    const float h = contentAspectRatio / screenAspectRatio;
    return engine::Rect(0.0f, (1.0f - h) / 2.0f, 1.0f, h);
  }
  const float w = screenAspectRatio / contentAspectRatio;
  return engine::Rect((1.0f - w) / 2.0f, 0.0f, w, 1.0f);
}

void InterstitialController::ScreenStart() {
  _requiredData = PopRequiredData<RequiredData>();
  MediaPlayer* player = _mediaPlayer.Get();
  if (!_requiredData || !player) return;
  engine::Ref<InterstitialController> self(this);
  // The listener is added before the video is opened, so that events raised during opening are not
  // missed. It holds a Ref and tests it, since the player may report after this controller has
  // gone.
  player->Events().Add([self](MediaPlayer*, MediaPlayer::EventType type, MediaPlayer::ErrorCode code) {
    if (self) self->OnMediaPlayerEvent(type, code);
  });
  player->OpenVideoFromFile(MediaPlayer::FileLocation::RelativeToStreamingAssetsFolder, _requiredData->VideoPath, true);
}

void InterstitialController::OnMediaPlayerEvent(MediaPlayer::EventType type, MediaPlayer::ErrorCode code) {
  engine::Log::Info(std::string("OnMediaPlayerEvent: e = '") + MediaPlayer::EventName(type) + "'; code = '" +
                    std::to_string(static_cast<int>(code)) + "'");
  switch (type) {
    // The crop waits for this event because it needs the video's dimensions. Both heights are
    // divisors and are tested first; if a part is missing or a height is zero, the picture keeps
    // its current UV rect.
    case MediaPlayer::EventType::MetaDataReady: {
      MediaPlayer* player = _mediaPlayer.Get();
      engine::ui::RawImage* display = _display.Get();
      const auto* panel = _rootCanvasGroup ? _rootCanvasGroup->sceneObject()->GetComponent<engine::ui::RectTransform>() : nullptr;
      if (player && display && panel && player->VideoHeight() > 0 && panel->rect().height > 0.0f) {
        const engine::Rect r = panel->rect();
        display->SetUVRect(AspectFillUVRect(r.width / r.height, static_cast<float>(player->VideoWidth()) /
                                                                    static_cast<float>(player->VideoHeight())));
      }
      break;
    }
    case MediaPlayer::EventType::FinishedPlaying: ProceedToNextScreen(); break;
    // A video that cannot play counts as one that has ended, so a failure does not leave the user
    // stuck on this screen.
    case MediaPlayer::EventType::Error:
      engine::Log::Info("Skipping video because of an error.");
      ProceedToNextScreen();
      break;
    default: break;
  }
}

void InterstitialController::ProceedToNextScreen() {
  // The end after a tap, or a tap after the end, changes nothing.
  if (_proceeded || !_requiredData) return;
  // The flag takes the flow's answer rather than plain true: if the request is refused it stays
  // false, and a later tap or event can try again.
  _proceeded = _requiredData->ProceedToNextScreenDelegate();
}

void InterstitialController::LateUpdate() {
  MediaPlayer* player = _mediaPlayer.Get();
  engine::ui::RawImage* display = _display.Get();
  if (!player || !display) return;
  const auto& texture = player->Texture();
  // The texture is set only when the player has one that differs from the picture's. The colour
  // turns opaque in the same step, so the picture stays invisible until there is a frame to show.
  if (texture && display->texture() != texture) {
    display->SetTexture(texture);
    display->SetColor(engine::Color::White());
  }
}

// The fade starts from the alpha of 0 set in BuildScene and is awaited, so PostScreenEnter runs
// once the screen is fully visible. Without a canvas group the fade is skipped and the entry still
// completes.
engine::FrameTask InterstitialController::OnStateFlowEnterState(std::string, std::string) {
  co_await AppScreensManager::PreScreenEnterCoroutine(this);
  if (GlobalUI* ui = GlobalUI::Instance()) ui->RemoveBackButton(UIUtils::EDirection::Left);
  if (engine::ui::CanvasGroup* root = _rootCanvasGroup.Get()) {
    platform::tween::Tween fade = platform::tween::FadeTo(root, 1.0f, AnimationConstants::DEFAULT_ANIMATION_DURATION);
    fade.SetEase(platform::tween::Ease::Linear);
    engine::ConditionAwaiter faded = fade.WaitForCompletion();
    co_await faded;
  }
  AppScreensManager::PostScreenEnter(_eventSystem.Get(), true);
}

// Mirrors the entry: PreScreenExit comes before the fade, and the task ends only when the group
// has reached alpha 0.
engine::FrameTask InterstitialController::OnStateFlowExitState(std::string, std::string) {
  AppScreensManager::PreScreenExit(_eventSystem.Get());
  if (engine::ui::CanvasGroup* root = _rootCanvasGroup.Get()) {
    platform::tween::Tween fade = platform::tween::FadeTo(root, 0.0f, AnimationConstants::DEFAULT_ANIMATION_DURATION);
    fade.SetEase(platform::tween::Ease::Linear);
    engine::ConditionAwaiter faded = fade.WaitForCompletion();
    co_await faded;
  }
}

void InterstitialController::BuildScene(engine::Scene& scene, EScreens screen) {
  ScreenLayout::ScreenRoot r = ScreenLayout::MakeScreenRoot(scene, std::string(AppScreensEnum::Name(screen)));
  auto* group = r.root->AddComponent<engine::ui::CanvasGroup>();
  group->SetAlpha(0.0f);
  auto* backdrop = engine::SceneObject::Create("Backdrop", r.root);
  backdrop->AddComponent<engine::ui::RectTransform>()->StretchToParent();
  // White shows wherever the video does not yet, as the picture above starts out transparent.
  backdrop->AddComponent<engine::ui::Image>()->SetColor(engine::Color::White());
  auto* video = engine::SceneObject::Create("Video", r.root);
  video->AddComponent<engine::ui::RectTransform>()->StretchToParent();
  auto* display = video->AddComponent<engine::ui::RawImage>();
  display->SetColor(engine::Color(1.0f, 1.0f, 1.0f, 0.0f));
  auto* player = engine::SceneObject::Create("VideoPlayer", r.root)->AddComponent<MediaPlayer>();
  auto* controller = r.root->AddComponent<InterstitialController>(r.eventSystem);
  // One class serves both interstitials, so the screen must be stored here for GetScreenName to
  // report the right one. The player must be wired before ScreenStart runs, or no video is opened.
  controller->_screen = screen;
  controller->_rootCanvasGroup = group;
  controller->_mediaPlayer = player;
  controller->_display = display;
  engine::Ref<InterstitialController> ref(controller);
  // The button sits on the stretched picture, so a tap anywhere on the video skips it.
  video->AddComponent<engine::ui::Button>()->onClick().Add([ref] {
    if (ref) ref->OnClick();
  });
}

}  // namespace Skitmaster
