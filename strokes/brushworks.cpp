#include "strokes/brushworks.h"

#include "engine/assets/resources.h"
#include "engine/core/log.h"
#include "engine/render/material.h"

namespace Brushworks {

void Log::Error(const std::string& text) { engine::Log::Error(text); }

void Log::Warning(const std::string& text) { engine::Log::Warning(text); }

std::shared_ptr<engine::render::Material> SolidBlackMaterial::Load() {
  auto loaded = engine::Resources::Load<engine::render::Material>(kResource);
  if (!loaded) return nullptr;
  // A material of its own for every caller: changing one stroke's material
  // leaves the others alone.
  return std::make_shared<engine::render::Material>(*loaded);
}

}  // namespace Brushworks
