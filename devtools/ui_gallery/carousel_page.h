#pragma once
// The gallery's carousel page: a row of 200 picture cards that a finger
// flicks along, the paint box below it, and the naming dialog over both.
#include <string>

#include "engine/core/scene_object.h"
#include "engine/input/scripted_input.h"

namespace Skitmaster::DevTools {

class CarouselPage {
 public:
  // Builds the page under `root` (a canvas with its backdrop) with the
  // palette colours of the resource "UI/Palettes/Paint".
  static void Build(engine::SceneObject* root);
  // Plays the page with scripted fingers and keys: a flick that settles on a
  // card and a tap on a colour, then `shoot("carousel")`; the naming dialog,
  // "the cat in the hat" typed into it, then `shoot("carousel_titling")`.
  template <typename Shoot>
  static void Play(engine::SceneObject* root, engine::ScriptedInputSource& fingers, Shoot&& shoot);

 private:
  static void Flick(engine::ScriptedInputSource& fingers);
  static void TapColor(engine::SceneObject* root, engine::ScriptedInputSource& fingers);
  static void OpenDialog(engine::SceneObject* root);
  static void Type(engine::ScriptedInputSource& fingers, const std::string& text);
};

template <typename Shoot>
void CarouselPage::Play(engine::SceneObject* root, engine::ScriptedInputSource& fingers, Shoot&& shoot) {
  Flick(fingers);
  TapColor(root, fingers);
  shoot("carousel");
  OpenDialog(root);
  Type(fingers, "the cat in the hat");
  shoot("carousel_titling");
}

}  // namespace Skitmaster::DevTools
