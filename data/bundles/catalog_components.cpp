/*
 * Answers lookups in authored tables: a bundle name leads to a built-in resource, and a music
 * intensity to one level of a mood. The catalog half loads the resource of the matching entry and
 * hands it on if its type passes. In the music half GetIntensityIndex makes the choice,
 * GetLevelForIntensity copies that level out, and the getters for text, clip, path and discrete
 * value take their field from the copy. A value that no level reaches is logged at the level
 * lookup and comes back as nothing.
 */
#include "data/bundles/catalog_components.h"

#include <filesystem>
#include <mutex>
#include <sstream>

#include "engine/assets/prefab.h"
#include "engine/assets/resources.h"
#include "engine/core/application.h"
#include "engine/core/log.h"
#include "framework/files/file_utils.h"

namespace Cartoons {

using engine::PrefabContext;
using engine::PrefabFormatException;

// --- DefaultAssetCatalog -------------------------------------------------------

int DefaultAssetCatalog::FindBundle(const std::string& bundle) const {
  for (std::size_t i = 0; i < _assets.size(); ++i) {
    if (_assets[i].bundle == bundle) return static_cast<int>(i);
  }
  return -1;
}

// Completes without suspending. The callback gets nothing when the bundle is not in the table,
// when its resource does not load, or when the loaded object fails the type test.
engine::FrameTask DefaultAssetCatalog::GetObject(std::string bundle, TypeTest isType, ObjectCallback callback) {
  CallbackGuarantee<std::shared_ptr<engine::Object>> done(std::move(callback));
  const int i = FindBundle(bundle);
  std::shared_ptr<engine::Object> asset = i < 0 ? nullptr : engine::Resources::Load(_assets[i].resource);
  done.Call(asset && isType(*asset) ? asset : nullptr);
  co_return;
}

}  // namespace Cartoons

namespace Skitmaster {

using engine::Log;

MusicTheme::Mood MusicTheme::GetMood(int index) const {
  if (index < 0 || index >= MoodCount()) throw engine::ArgumentException("mood index " + std::to_string(index) + " out of range");
  return _moods[index];
}

int MusicTheme::Mood::GetIntensityIndex(float intensity) const {
  for (std::size_t i = 0; i < _levels.size(); ++i) {
    if (_levels[i].intensity >= intensity) {
      if (_levels[i].intensity > 1.0f) {
        std::ostringstream s;
        s << "mood " << _name << ", index " << i << ", intensity " << intensity;
        Log::Info(s.str());
      }
      return static_cast<int>(i);
    }
  }
  return -1;
}

std::optional<MusicTheme::IntensityLevel> MusicTheme::Mood::GetLevelForIntensity(float intensity) const {
  const int i = GetIntensityIndex(intensity);
  if (i < 0) {
    std::ostringstream s;
    s << "Couldn't match intenisty level (intensity=" << intensity << ", name=" << _name;
    Log::Error(s.str());
    return std::nullopt;
  }
  return _levels[i];
}

std::optional<std::string> MusicTheme::Mood::GetDisplayString(float intensity) const {
  auto l = GetLevelForIntensity(intensity);
  return l ? std::optional<std::string>(l->displayString) : std::nullopt;
}

std::optional<std::string> MusicTheme::Mood::GetAudioClipName(float intensity) const {
  auto l = GetLevelForIntensity(intensity);
  return l ? std::optional<std::string>(l->audioClipName) : std::nullopt;
}

std::shared_ptr<engine::AudioClip> MusicTheme::Mood::GetAudioClip(float intensity) const {
  auto name = GetAudioClipName(intensity);
  // A level may exist without a clip: an empty name gives a null clip here and logs nothing,
  // unlike GetAudioClipPath.
  if (!name || name->empty()) return nullptr;
  return engine::Resources::Load<engine::AudioClip>(*name);
}

std::optional<std::string> MusicTheme::Mood::GetAudioClipPath(float intensity) const {
  auto name = GetAudioClipName(intensity);
  if (!name || name->empty()) {
    Log::Error("Couldn't find music for: " + _name);
    return std::nullopt;
  }
  // The clip names are authored content, but they still must not lead out
  // of the assets folder.
  auto path = Vorlo::Core::FileUtils::SafePath::Resolve(engine::Application::streamingAssetsPath(), *name + ".mp3");
  if (!path) {
    Log::Error("Couldn't find music for: " + _name);
    return std::nullopt;
  }
  return path->string();
}

std::optional<float> MusicTheme::Mood::GetDiscreteIntensity(float value) const {
  auto l = GetLevelForIntensity(value);
  return l ? std::optional<float>(l->intensity) : std::nullopt;
}

}  // namespace Skitmaster
