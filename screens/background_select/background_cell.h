#pragma once
// One card of setting select's carousel: the setting's thumbnail (cached for
// the whole carousel), a badge when the setting has one, a shadow held on the
// screen's shadow line, and a live view of the stage that cross-fades in
// once the stage shows the card's own setting. At the end of that fade the
// setting's render camera marker switches on, and its looping move, copied
// onto the stage's camera rig, keeps the picture moving. A picked card grows
// over its neighbours until it fills the screen.
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "data/bundles/asset_providers.h"
#include "data/db/rows.h"
#include "engine/core/component.h"
#include "engine/render/sprite.h"
#include "engine/tasks/frame_task.h"
#include "engine/ui/graphic.h"
#include "engine/ui/rect_transform.h"
#include "framework/containers/limited_cache.h"
#include "stage/canvas/skit_canvas_ui.h"
#include "ui/carousel/scroller_controller_cell.h"
#include "ui/widgets/widgets.h"

namespace Skitmaster {

class SkitCanvas;

class BackgroundCell : public engine::Component, public ScrollingMachine::IScrollerControllerCell {
 public:
  enum class ELivePreviewState { Hidden = 0, FadingIn = 1, Visible = 2, FadingOut = 3 };
  using ThumbnailCache = LimitedCache<std::string, std::shared_ptr<engine::render::Sprite>>;

  // The card template's parts.
  struct Parts {
    engine::ui::Image* thumbnail = nullptr;
    engine::ui::RawImage* liveRender = nullptr;
    UIMatchRectTransformPosition* shadowPositioningScript = nullptr;
    engine::ui::Image* badge = nullptr;
  };
  void SetParts(const Parts& parts);

  // The card's thumbnail comes from `content`, which outlives the card.
  void SetupCell(const Cartoons::ApplicationData& content, const Cartoons::Background& bg, ThumbnailCache* thumbnailCache,
                 engine::ui::RectTransform* shadowYAnchor, const std::optional<std::string>& badgeResourceName);
  bool ContainsPoint(const engine::Vector3& worldPoint) const override;
  // Each frame while a highlight has lasted: shows the live view when the
  // stage holds this card's setting, else hides it and, on the highlighted
  // card, asks the stage for the setting.
  void UpdateLiveRender(BackgroundCell* currentLiveCell, SkitCanvas* skitCanvas, const SkitCanvasVisualTarget& visualTarget);
  // Grows the card to cover the screen; `onFinished` runs at the end, and
  // also when the growth is stopped or replaced before it ends.
  void ScaleToFillScreen(std::function<void()> onFinished);
  void LoadLivePreview(const Cartoons::Background& bg, const SkitCanvasVisualTarget& visualTarget);
  void FadeInLiveRender(std::shared_ptr<engine::render::Texture> texture, engine::SceneObject* renderCameraMarker);
  void FadeOutLiveRender();
  void StopFading();
  void OnHighlighted(const SkitCanvasVisualTarget& visualTarget) { LoadLivePreview(_background, visualTarget); }
  void SetupShadow(engine::ui::RectTransform* shadowYAnchor);

  engine::ui::Image* Badge() const { return _badge.Get(); }
  engine::ui::Image* Thumbnail() const { return _thumbnail.Get(); }
  engine::ui::RawImage* LiveRender() const { return _liveRender.Get(); }
  const Cartoons::Background& Background() const { return _background; }
  ELivePreviewState LivePreviewState() const { return _livePreviewState; }
  bool IsLivePreviewVisible() const { return _livePreviewState == ELivePreviewState::Visible; }
  // Whether the card's stage request is still running.
  bool IsRequestingStage() const { return _stageRequest.IsRunning(); }

  void RemapReferences(const engine::ReferenceMap& map) override;

 private:
  void LoadThumbnail(const Cartoons::ApplicationData& content, const Cartoons::Background& bg, ThumbnailCache* thumbnailCache);
  void FadeIn(std::shared_ptr<engine::render::Sprite> sprite);
  // Puts a new generic tween on the card, stopping the one before; the
  // stopped tween's end action (`_onTweenStopped`) runs when it had one.
  void StartTween(float duration, std::function<void(float)> step, std::function<void()> completion,
                  std::function<void()> onStopped = {});

  engine::Ref<engine::ui::Image> _thumbnail;
  engine::Ref<engine::ui::RawImage> _liveRender;
  engine::Ref<UIMatchRectTransformPosition> _shadowPositioningScript;
  engine::Ref<engine::ui::Image> _badge;
  Cartoons::Background _background;
  ELivePreviewState _livePreviewState = ELivePreviewState::Hidden;
  engine::TaskHandle _thumbnailLoadCoroutine;
  std::shared_ptr<bool> _thumbnailLoadLive;
  // The one stage request of this card, and the setting it asked for.
  engine::TaskHandle _stageRequest;
  int _stageRequestBackgroundId = 0;
  std::function<void()> _onTweenStopped;
  std::shared_ptr<bool> _tweenGeneration;
};

}  // namespace Skitmaster
