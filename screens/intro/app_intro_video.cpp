/*
 * Shows the frames of a media player on a picture, passes taps on to other components and fades
 * the video out under a white sheet. SetParts must supply the parts first. OnTap stops nothing
 * itself: it hands this intro to each handler, which can then call StopAndFadeToWhite.
 */
#include "screens/intro/app_intro_video.h"

#include <algorithm>
#include <vector>

#include "engine/core/scene.h"
#include "engine/core/scene_object.h"
#include "platform/tween/ui_tweens.h"

namespace Skitmaster {

void AppIntroVideo::SetParts(platform::video::MediaPlayer* mediaPlayer, engine::ui::Image* fadeToWhite,
                             engine::ui::RawImage* display) {
  _mediaPlayer = mediaPlayer;
  _fadeToWhite = fadeToWhite;
  _display = display;
  // Nothing shows until the first frame has arrived.
  if (display && !(mediaPlayer && mediaPlayer->Texture())) display->SetColor(engine::Color(1.0f, 1.0f, 1.0f, 0.0f));
}

void AppIntroVideo::OnTap() {
  // The handlers of every loaded scene, and of the objects kept across
  // loads (where this intro lives once the main menu has opened).
  std::vector<engine::Scene*> scenes;
  for (int i = 0; i < engine::SceneManager::sceneCount(); ++i) scenes.push_back(engine::SceneManager::GetSceneAt(i));
  // The intro's own scene is added only if the loaded ones do not include it, otherwise its
  // handlers would be told twice.
  if (engine::Scene* own = sceneObject()->scene(); own && std::find(scenes.begin(), scenes.end(), own) == scenes.end()) {
    scenes.push_back(own);
  }
  // Handlers are gathered as Refs before any is called, because a handler may destroy objects or
  // change the hierarchy being walked.
  std::vector<engine::Ref<engine::Component>> handlers;
  for (engine::Scene* scene : scenes) {
    for (engine::SceneObject* root : scene->GetRootGameObjects()) {
      for (engine::Component* c : root->GetComponentsInChildren<engine::Component>(false)) {
        if (c->isActiveAndEnabled() && dynamic_cast<IAppIntroVideoTapHandler*>(c)) handlers.emplace_back(c);
      }
    }
  }
  engine::Ref<AppIntroVideo> self(this);
  for (auto& handler : handlers) {
    // A handler may have destroyed this intro, in which case the rest must not be given its
    // pointer.
    if (!self) return;
    if (auto* h = dynamic_cast<IAppIntroVideoTapHandler*>(handler.Get())) h->OnAppIntroVideoTap(this);
  }
}

void AppIntroVideo::StopAndFadeToWhite() {
  engine::ui::Image* sheet = _fadeToWhite.Get();
  // Without a sheet the video stops at once and IsFadingToWhite stays false.
  if (!sheet) {
    if (auto* player = _mediaPlayer.Get()) player->Stop();
    return;
  }
  _fading = true;
  // The sheet is made transparent before it is activated, so it cannot flash up in an earlier
  // colour.
  sheet->SetColor(engine::Color(1.0f, 1.0f, 1.0f, 0.0f));
  sheet->sceneObject()->SetActive(true);
  engine::Ref<platform::video::MediaPlayer> player = _mediaPlayer;
  // The player stops only once the sheet is opaque, which hides the cut. The callback holds the
  // player alone and so does not depend on this component.
  platform::tween::ColorTo(sheet, engine::Color(1.0f, 1.0f, 1.0f, 1.0f), FADE_TO_WHITE_DURATION).OnComplete([player] {
    if (player) player->Stop();
  });
}

void AppIntroVideo::LateUpdate() {
  // The picture shows whatever frame the player holds.
  auto* display = _display.Get();
  auto* player = _mediaPlayer.Get();
  if (!display || !player) return;
  const auto& texture = player->Texture();
  if (texture && display->texture() != texture) {
    display->SetTexture(texture);
    display->SetColor(engine::Color::White());
  }
}

}  // namespace Skitmaster
