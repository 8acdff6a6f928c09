#pragma once
// A picture of a scene that flies from one screen to its place in the next:
// the screen being left shows it over itself, and once it is opaque the
// picture survives the scene change; the screen being entered then flies it
// onto the image where the scene belongs, and it fades away there.
//
//   auto* shot = holder->GetComponentInChildren<TransitionScreenshot>(true);
//   shot->BeginTransition(scene, [] { StoryArcController::ProceedToScreen(...); });
//   ... in the next screen:
//   shot->EndTransition(sceneCell->Image());
//
// It lives on an image inside a holder object.
#include <functional>
#include <memory>
#include <optional>

#include "data/db/rows.h"
#include "engine/core/component.h"
#include "engine/tasks/frame_task.h"
#include "engine/ui/graphic.h"

namespace engine::render {
class Sprite;
}

namespace Skitmaster {

class TransitionScreenshot : public engine::Component {
 public:
  static constexpr float FADE_TIME = 0.4f;

  engine::ui::Image* Image() const { return _image.Get(); }
  // The scene that the picture shows (none before the first transition).
  const std::optional<Cartoons::CartoonScene>& Scene() const { return _scene; }

  // Shows the scene's full-size thumbnail (mip level 0, read from its file),
  // fading in from transparent white; once it is opaque, the holder and this
  // object survive the coming scene change and `onActive` runs. A scene
  // without a readable thumbnail logs an error and flies a blank picture, so
  // the screen change still happens. Throws engine::MissingException without
  // an image on this object.
  void BeginTransition(Cartoons::CartoonScene scene, std::function<void()> onActive);
  // Moves the picture under `target`'s canvas and, over the fade time, onto
  // `target`'s place and size; then fades it out and goes away. The former
  // holder goes at once.
  void EndTransition(engine::ui::Graphic* target);

 protected:
  void Awake() override;

 private:
  engine::FrameTask FadeOutLater();

  engine::Ref<engine::ui::Image> _image;
  std::optional<Cartoons::CartoonScene> _scene;
};

}  // namespace Skitmaster
