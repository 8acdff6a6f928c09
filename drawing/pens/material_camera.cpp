/*
 * Draws the tagged children of the lines container once with temporary materials and then undoes
 * the swap. BeforeRender and AfterRender work as a pair around one render: _drawing marks that a
 * pair is open, _oldMaterials holds the replaced materials by instance id, and _hiddenNow the
 * renderers to switch on again.
 */
#include "drawing/pens/material_camera.h"

#include "drawing/pens/pens.h"
#include "engine/core/scene_object.h"
#include "engine/render/camera.h"
#include "engine/render/material.h"
#include "engine/render/renderer.h"

namespace DrawSystem {

void MaterialCamera::Setup(engine::SceneObject* lines, std::shared_ptr<engine::render::Material> lineMaterial,
                           std::shared_ptr<engine::render::Material> fillMaterial) {
  _lines = lines;
  _lineMaterial = lineMaterial ? std::move(lineMaterial) : MakeCanvasMaterial(CanvasShaders::MaterialOverride, "Picker Line");
  _fillMaterial = fillMaterial ? std::move(fillMaterial) : MakeCanvasMaterial(CanvasShaders::MaterialOverride, "Picker Fill");
}

void MaterialCamera::HideWhileDrawing(engine::render::Renderer* renderer) {
  if (renderer) _hidden.emplace_back(renderer);
}

void MaterialCamera::OnEnable() {
  auto* camera = GetComponent<engine::render::Camera>();
  _camera = camera;
  if (!camera) return;
  engine::Ref<MaterialCamera> self(this);
  _pre = camera->onPreRender.Add([self](engine::render::Camera*) {
    if (self) self->BeforeRender();
  });
  _post = camera->onPostRender.Add([self](engine::render::Camera*) {
    if (self) self->AfterRender();
  });
}

void MaterialCamera::OnDisable() {
  if (auto* camera = _camera.Get()) {
    camera->onPreRender.Remove(_pre);
    camera->onPostRender.Remove(_post);
  }
  _pre = _post = 0;
}

void MaterialCamera::BeforeRender() {
  // Drawn on demand the camera also raises its own render calls: the outer
  // pair does the work once.
  if (_drawing) return;
  // Set before the early return for a missing container, so that AfterRender still shows the
  // hidden renderers and deactivates the object.
  _drawing = true;
  _oldMaterials.clear();
  _hiddenNow.clear();
  for (const auto& r : _hidden) {
    // Renderers that are already off are not noted, so AfterRender does not switch them on.
    if (r && r->enabled()) {
      r->SetEnabled(false);
      _hiddenNow.push_back(r);
    }
  }
  engine::SceneObject* lines = _lines.Get();
  if (!lines || !_lineMaterial) return;
  for (const auto& child : lines->children()) {
    auto* tag = child->GetComponent<MaterialDraw>();
    auto* renderer = child->GetComponent<engine::render::MeshRenderer>();
    if (!tag || !renderer || !renderer->sharedMaterial()) continue;
    std::shared_ptr<engine::render::Material> copy;
    if (tag->IsFill()) {
      copy = std::make_shared<engine::render::Material>(*_fillMaterial);
      // The override shader discards where the texture's alpha is under half, so a fill needs its
      // own texture to keep its outline; strokes keep the line material's.
      copy->SetTexture("_MainTex", renderer->sharedMaterial()->GetTexture("_MainTex"));
    } else {
      copy = std::make_shared<engine::render::Material>(*_lineMaterial);
    }
    // Index 0 gives alpha 1 and index 55 gives 200 / 255; in an 8-bit target the byte is 255 -
    // index. A copy per child lets neighbours hold different values.
    copy->SetFloat("_AlphaOverride", static_cast<float>(255 - tag->Material()) / 255.0f);
    _oldMaterials[child->GetInstanceID()] = renderer->sharedMaterial();
    renderer->SetSharedMaterial(copy);
  }
}

void MaterialCamera::AfterRender() {
  if (!_drawing) return;
  _drawing = false;
  for (const auto& r : _hiddenNow) {
    if (r) r->SetEnabled(true);
  }
  _hiddenNow.clear();
  if (engine::SceneObject* lines = _lines.Get()) {
    for (const auto& child : lines->children()) {
      auto it = _oldMaterials.find(child->GetInstanceID());
      if (it == _oldMaterials.end()) continue;
      if (auto* renderer = child->GetComponent<engine::render::MeshRenderer>()) renderer->SetSharedMaterial(it->second);
    }
  }
  _oldMaterials.clear();
  sceneObject()->SetActive(false);
}

}  // namespace DrawSystem
