/*
 * Takes a picture of what a camera sees by rendering it into a temporary target and reading the
 * pixels back, and steps through a texture's mip levels with their numbers. Capture borrows the
 * camera's target and clear settings and puts them back afterwards.
 */
#include "data/images/screenshot.h"

#include "engine/core/exception.h"
#include "engine/core/scene_object.h"
#include "engine/render/camera.h"
#include "engine/render/graphics.h"

namespace Skitmaster {

using engine::render::Camera;
using engine::render::RenderTexture;

void Screenshot::Capture(int resWidth, int resHeight, const CaptureCallback& onCapture, bool doesMipMap, bool transparent) {
  _options = {resWidth, resHeight, doesMipMap, transparent};
  auto* camera = GetComponent<Camera>();
  // Thrown before any camera setting has been touched, so there is nothing to restore.
  if (!camera) throw engine::MissingException("Screenshot: no camera on " + sceneObject()->name());
  const auto target = camera->targetTexture();
  const auto clear = camera->clearFlags();
  const auto background = camera->backgroundColor();

  auto rt = std::make_shared<RenderTexture>(resWidth, resHeight, 24);
  camera->SetTargetTexture(rt);
  // ReadPixels reads from the active target, so this has to be set before the picture is read.
  RenderTexture::SetActive(rt.get());
  camera->SetClearFlags(engine::render::CameraClearFlags::SolidColor);
  camera->SetBackgroundColor(transparent ? engine::Color(0, 0, 0, 0) : engine::Color(0, 0, 0, 1));
  std::shared_ptr<engine::render::Texture2D> picture;
  try {
    camera->Render();
    picture = std::make_shared<engine::render::Texture2D>(
        resWidth, resHeight, transparent ? engine::render::TextureFormat::RGBA32 : engine::render::TextureFormat::RGB24,
        doesMipMap);
    picture->ReadPixels(engine::Rect(0, 0, static_cast<float>(resWidth), static_cast<float>(resHeight)), 0, 0, doesMipMap);
  } catch (...) {
    // A failed render or read undoes the same settings as a successful one, then passes the
    // exception on.
    RenderTexture::SetActive(nullptr);
    engine::Object::DestroyImmediate(rt.get());
    camera->SetTargetTexture(target);
    camera->SetClearFlags(clear);
    camera->SetBackgroundColor(background);
    throw;
  }
  RenderTexture::SetActive(nullptr);
  engine::Object::DestroyImmediate(rt.get());
  if (onCapture) onCapture(picture);
  camera->SetTargetTexture(target);
  camera->SetClearFlags(clear);
  camera->SetBackgroundColor(background);
}

TextureMipMapper::Sequence TextureMipMapper::CreateMipMaps(std::shared_ptr<engine::render::Texture2D> texture,
                                                          int maxMipLevel) {
  return Sequence(Vorlo::Core::TextureUtils::TextureMipMapper::CreateMipMaps(std::move(texture), maxMipLevel));
}

TextureMipMapper::Sequence::iterator::iterator(Levels::iterator inner) : inner_(std::move(inner)) { Take(); }

void TextureMipMapper::Sequence::iterator::Take() {
  // A default-constructed inner iterator marks the end and must not be dereferenced. Clearing
  // current_ also lets go of the last texture.
  if (inner_ == Levels::iterator()) {
    current_ = {};
    return;
  }
  current_ = {*inner_, level_};
  // The copies go to the graphics device as they are, without new mips.
  if (level_ > 0) current_.texture->Apply(false);
}

TextureMipMapper::Sequence::iterator& TextureMipMapper::Sequence::iterator::operator++() {
  // Both advance before Take, which pairs the inner value with level_: the first item is level 0,
  // the next level 1.
  ++inner_;
  ++level_;
  Take();
  return *this;
}

}  // namespace Skitmaster
