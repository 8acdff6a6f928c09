#include "screens/devtools/debug_lines_overlay.h"

#include "engine/render/material.h"
#include "engine/render/renderer.h"
#include "engine/render/shader.h"
#include "framework/build_settings/dev_options.h"
#include "framework/devtools/debug_draw.h"

namespace Skitmaster {

engine::SceneObject* DebugLinesOverlay::Create(engine::Scene* scene) {
  auto* o = engine::SceneObject::Create(OBJECT_NAME, scene);
  o->AddComponent<DevelopmentBuildOnly>();
  o->AddComponent<engine::render::MeshFilter>();
  auto* renderer = o->AddComponent<engine::render::MeshRenderer>();
  auto material = engine::render::Material::Create(engine::render::shaders::kSprite);
  material->SetRenderQueue(4000);  // over everything
  renderer->SetSharedMaterial(material);
  o->AddComponent<DebugLinesOverlay>();
  return o;
}

void DebugLinesOverlay::OnEnable() { DebugLines::OverlayOpened(); }
void DebugLinesOverlay::OnDisable() { DebugLines::OverlayClosed(); }

void DebugLinesOverlay::LateUpdate() {
  const auto& lines = DebugLines::Lines();
  _drawn = lines.size();
  if (!_mesh) {
    _mesh = std::make_shared<engine::render::Mesh>();
    if (auto* filter = sceneObject()->GetComponent<engine::render::MeshFilter>()) filter->SetSharedMesh(_mesh);
  }
  std::vector<engine::Vector3> points;
  std::vector<engine::Color> colors;
  std::vector<std::uint32_t> indices;
  points.reserve(lines.size() * 2);
  colors.reserve(lines.size() * 2);
  indices.reserve(lines.size() * 2);
  for (const auto& l : lines) {
    indices.push_back(static_cast<std::uint32_t>(points.size()));
    points.push_back(l.from);
    colors.push_back(l.color);
    indices.push_back(static_cast<std::uint32_t>(points.size()));
    points.push_back(l.to);
    colors.push_back(l.color);
  }
  _mesh->Clear();
  _mesh->SetVertices(std::move(points));
  _mesh->SetColors(colors);
  _mesh->SetIndices(std::move(indices), engine::render::MeshTopology::Lines);
  DebugLines::Clear();
}

}  // namespace Skitmaster
