/*
 * Teaches the prefab loader to fill the catalog components from YAML. One call registers a reader
 * per component type, and each reader gets an object to fill, the component's YAML node and a
 * PrefabContext that converts the fields and knows the place for error texts. Lists go through
 * ForEach, which accepts an absent list but throws PrefabFormatException for one of the wrong
 * shape. The AssetCatalog reader is stricter and demands that its five lists are present before it
 * reads the first.
 */
#include "data/catalog/catalog_prefabs.h"

#include <mutex>

#include "data/bundles/catalog_components.h"
#include "data/catalog/asset_catalog.h"
#include "engine/assets/prefab.h"

namespace Cartoons {

using engine::PrefabContext;
using engine::PrefabFormatException;

namespace {

// Calls f on the entries of the list under key, in file order. A missing key and an explicit null
// both count as an empty list, so callers need no check for optional lists. A nested list or a
// null entry throws, but the entries before it have already reached f by then.
template <typename F>
void ForEach(const YAML::Node& n, const char* key, PrefabContext& c, F&& f) {
  YAML::Node list = n[key];
  if (!list || list.IsNull()) return;
  if (!list.IsSequence()) throw PrefabFormatException(c.where + ": field '" + key + "' must be a list");
  for (const auto& item : list) {
    if (!item.IsMap() && !item.IsScalar()) throw PrefabFormatException(c.where + ": bad entry in '" + key + "'");
    f(item);
  }
}

}  // namespace

// std::call_once makes repeated calls cheap and keeps concurrent first calls apart: one thread
// registers, the others wait until it has finished.
void RegisterCatalogComponents() {
  static std::once_flag once;
  std::call_once(once, [] {
    using engine::ComponentRegistry;
    ComponentRegistry::Register<GenreBundle>("GenreBundle", [](GenreBundle& g, const YAML::Node& n, PrefabContext& c) {
      g.Title = c.String(n, "Title");
      if (g.Title.empty()) throw PrefabFormatException(c.where + ": a genre needs a Title");
      g.Poster = c.Texture(n, "Poster");
      ForEach(n, "SceneTypes", c, [&](const YAML::Node& s) {
        GenreBundle::SceneType t;
        t.Title = c.String(s, "Title");
        t.StartIntensity = c.Float(s, "StartIntensity");
        t.CurveColor = c.ColorField(s, "CurveColor");
        t.Icon = c.Sprite(s, "Icon");
        g.SceneTypes.push_back(std::move(t));
      });
      g.BackgroundLight = c.ColorField(n, "BackgroundLight");
      g.BackgroundDark = c.ColorField(n, "BackgroundDark");
      g.ButtonLight = c.ColorField(n, "ButtonLight");
      g.ButtonDark = c.ColorField(n, "ButtonDark");
      g.SceneCardLight = c.ColorField(n, "SceneCardLight");
      g.UISortKey = c.Float(n, "UISortKey");
    });
    ComponentRegistry::Register<AssetInfo>("AssetInfo", [](AssetInfo& a, const YAML::Node& n, PrefabContext& c) {
      a.sprite = c.Sprite(n, "sprite");
    });
    ComponentRegistry::Register<DefaultAssetCatalog>(
        "DefaultAssetCatalog", [](DefaultAssetCatalog& d, const YAML::Node& n, PrefabContext& c) {
          ForEach(n, "assets", c, [&](const YAML::Node& e) {
            DefaultAssetCatalog::DefaultAsset a;
            a.bundle = c.String(e, "bundle");
            a.resource = c.String(e, "resource");
            // An absent hash is read as 32 zero digits. If FromHex yields nothing for the text,
            // a.hash keeps its initial value and the entry is still added.
            if (auto h = engine::Hash128::FromHex(c.String(e, "hash", std::string(32, '0')))) a.hash = *h;
            d._assets.push_back(std::move(a));
          });
        });
    ComponentRegistry::Register<AssetCatalog>("AssetCatalog", [](AssetCatalog& a, const YAML::Node& n, PrefabContext& c) {
      // The content tool writes every list, the genres last: a catalog cut
      // short still parses, and lacks the lists after the cut.
      for (const char* key : {"playsets", "characters", "backgrounds", "music", "genreBundleNames"}) {
        // Only the key has to exist, so a list written as [] passes. ForEach alone would take a
        // lost list for an empty one, and a cut catalog would look complete.
        if (!n[key]) throw PrefabFormatException(c.where + ": the catalog has no '" + key + "' list: it is cut short or damaged");
      }
      ForEach(n, "characters", c, [&](const YAML::Node& e) {
        AssetCatalog::CharacterInfo i;
        i.isHidden = c.Bool(e, "isHidden");
        i.isDevelopment = c.Bool(e, "isDevelopment");
        i.uiSortKey = c.Float(e, "uiSortKey");
        i.humanReadableName_en = c.String(e, "humanReadableName_en");
        i.bundleName = c.String(e, "bundleName");
        i.thumbnailBundleName = c.String(e, "thumbnailBundleName");
        i.medallionBundleName = c.String(e, "medallionBundleName");
        i.playsetName = c.String(e, "playsetName");
        a._characters.push_back(std::move(i));
      });
      ForEach(n, "backgrounds", c, [&](const YAML::Node& e) {
        AssetCatalog::BackgroundInfo i;
        i.isHidden = c.Bool(e, "isHidden");
        i.isDevelopment = c.Bool(e, "isDevelopment");
        i.uiSortKey = c.Float(e, "uiSortKey");
        i.locationId = c.String(e, "locationId");
        i.title = c.String(e, "title");
        i.bundleName = c.String(e, "bundleName");
        i.thumbnailBundleName = c.String(e, "thumbnailBundleName");
        i.playsetName = c.String(e, "playsetName");
        a._backgrounds.push_back(std::move(i));
      });
      ForEach(n, "music", c, [&](const YAML::Node& e) {
        // The braces fill MusicInfo in declaration order. Both fields are strings, so swapping
        // them in the struct would still compile and mix up name and bundle.
        a._music.push_back({c.String(e, "name"), c.String(e, "bundleName")});
      });
      ForEach(n, "playsets", c, [&](const YAML::Node& e) {
        a._playsets.push_back({c.String(e, "name"), c.Float(e, "uiSortKey")});
      });
      // Genre names are plain scalars, so the entry's own value is read instead of a named field.
      ForEach(n, "genreBundleNames", c, [&](const YAML::Node& e) { a._genreBundleNames.push_back(c.StringValue(e)); });
    });
    ComponentRegistry::Register<Skitmaster::MusicTheme>(
        "MusicTheme", [](Skitmaster::MusicTheme& m, const YAML::Node& n, PrefabContext& c) {
          ForEach(n, "moods", c, [&](const YAML::Node& e) {
            Skitmaster::MusicTheme::Mood mood;
            mood._name = c.String(e, "name");
            mood._icon = c.Sprite(e, "icon");
            // The levels belong to the mood, hence the lookup in e rather than n. The mood is
            // moved into m only after its levels are complete.
            ForEach(e, "levels", c, [&](const YAML::Node& l) {
              mood._levels.push_back({c.Float(l, "intensity"), c.String(l, "audioClipName"), c.String(l, "displayString")});
            });
            m._moods.push_back(std::move(mood));
          });
        });
  });
}

}  // namespace Cartoons
