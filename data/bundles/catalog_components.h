/*
 * Holds authored data in public fields, plus a few lookups over it. DefaultAssetCatalog is also an
 * IAssetProvider, so the built-in table can stand in one list with providers that open bundles. A
 * MusicTheme holds moods and a mood holds intensity levels: callers take a mood by index, then
 * query it with an intensity, and the level found comes back as a copy or as nothing.
 */
#pragma once
// The authored components of the content: the genre template of a genre
// bundle, the thumbnail carrier, the built-in default table and the music
// theme. They load from prefabs once RegisterCatalogComponents()
// (data/catalog/catalog_prefabs.h) has run.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "data/bundles/asset_providers.h"
#include "engine/audio/audio_clip.h"
#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/render/sprite.h"
#include "engine/render/texture.h"

namespace Cartoons {

class GenreBundle : public engine::Component {
 public:
  struct SceneType {
    std::string Title;
    float StartIntensity = 0.0f;
    engine::Color CurveColor;
    std::shared_ptr<engine::render::Sprite> Icon;
  };
  std::string Title;
  std::shared_ptr<engine::render::Texture2D> Poster;
  std::vector<SceneType> SceneTypes;
  engine::Color BackgroundLight, BackgroundDark, ButtonLight, ButtonDark, SceneCardLight;
  float UISortKey = 0.0f;
};

class AssetInfo : public engine::Component {
 public:
  std::shared_ptr<engine::render::Sprite> sprite;
};

// A built-in table from bundle names to built-in resources.
class DefaultAssetCatalog : public engine::Component, public IAssetProvider {
 public:
  struct DefaultAsset {
    std::string bundle;
    std::string resource;
    Hash128 hash;
  };
  // Searched from the front by exact bundle name, so the first of two entries with the same name
  // wins.
  std::vector<DefaultAsset> _assets;

  int FindBundle(const std::string& bundle) const;
  engine::FrameTask GetObject(std::string bundle, TypeTest isType, ObjectCallback callback) override;
};

}  // namespace Cartoons

namespace Skitmaster {

class MusicTheme : public engine::Component {
 public:
  struct IntensityLevel {
    // The upper end of the range this level serves: after a level at 0.3, one at 0.6 answers
    // values above 0.3 and up to 0.6.
    float intensity = 0.0f;
    std::string audioClipName;
    std::string displayString;
  };
  struct Mood {
    std::string _name;
    std::shared_ptr<engine::render::Sprite> _icon;
    // Has to be in ascending intensity, since the search stops at the first level that reaches the
    // value. An empty list matches nothing.
    std::vector<IntensityLevel> _levels;

    const std::string& GetName() const { return _name; }
    const std::shared_ptr<engine::render::Sprite>& GetIconSprite() const { return _icon; }
    int GetIntensityLevelCount() const { return static_cast<int>(_levels.size()); }
    int GetIntensityIndex(float intensity) const;
    std::optional<IntensityLevel> GetLevelForIntensity(float intensity) const;
    std::optional<std::string> GetDisplayString(float intensity) const;
    std::optional<std::string> GetAudioClipName(float intensity) const;
    std::shared_ptr<engine::AudioClip> GetAudioClip(float intensity) const;
    std::optional<std::string> GetAudioClipPath(float intensity) const;
    // Snaps a value up to the intensity of the level that serves it: with levels at 0.3 and 0.6,
    // 0.5 becomes 0.6.
    std::optional<float> GetDiscreteIntensity(float value) const;
  };

  std::vector<Mood> _moods;
  int MoodCount() const { return static_cast<int>(_moods.size()); }
  // Throws engine::ArgumentException outside 0..MoodCount()-1.
  Mood GetMood(int index) const;
};

}  // namespace Skitmaster
