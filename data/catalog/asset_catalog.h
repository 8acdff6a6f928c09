#pragma once
// AssetCatalog: the built-in description of the stock content (characters,
// settings, playsets, genre bundle names), merged into the database at every
// start inside one transaction that stays open while the genre bundles load.
#include <functional>
#include <string>
#include <string_view>
#include <typeinfo>
#include <vector>

#include "data/bundles/catalog_components.h"
#include "data/db/rows.h"
#include "engine/core/component.h"
#include "engine/core/exception.h"
#include "engine/tasks/frame_task.h"

namespace Cartoons {

class AssetCatalog : public engine::Component {
 public:
  static constexpr const char* MY_CREATIONS_PLAYSET_NAME = "CUSTOM";
  // The built-in resource that holds the catalog object.
  static constexpr const char* CATALOG_RESOURCE = "AssetCatalog";

  struct CharacterInfo {
    bool isHidden = false;
    bool isDevelopment = false;
    float uiSortKey = 0.0f;
    std::string humanReadableName_en, bundleName, thumbnailBundleName, medallionBundleName, playsetName;
  };
  struct BackgroundInfo {
    bool isHidden = false;
    bool isDevelopment = false;
    float uiSortKey = 0.0f;
    std::string locationId, title, bundleName, thumbnailBundleName, playsetName;
  };
  struct PlaysetInfo {
    std::string name;
    float uiSortKey = 0.0f;
  };
  struct MusicInfo {
    std::string name, bundleName;
  };

  std::vector<CharacterInfo> _characters;
  std::vector<BackgroundInfo> _backgrounds;
  std::vector<MusicInfo> _music;
  std::vector<PlaysetInfo> _playsets;
  std::vector<std::string> _genreBundleNames;

  const std::vector<CharacterInfo>& Characters() const { return _characters; }
  const std::vector<BackgroundInfo>& Backgrounds() const { return _backgrounds; }
  const std::vector<MusicInfo>& Music() const { return _music; }
  const std::vector<PlaysetInfo>& Playsets() const { return _playsets; }
  const std::vector<std::string>& GenreBundleNames() const { return _genreBundleNames; }

  // Receives the start-up trace events ("startup", event); may be empty.
  static std::function<void(std::string_view trace, std::string_view event)> s_trace;

  // Fails with UnreadableCatalogException, after logging why, when the
  // built-in catalog is missing or damaged.
  // The genre bundles come from `provider`.
  static engine::FrameTask LoadAndMergeCatalog(engine::Component* runner, SQLite::SQLiteConnection& connection,
                                               std::shared_ptr<IAssetProvider> provider);
  // LoadAndMergeCatalog into the app database.
  static engine::FrameTask LoadAndMergeAppCatalog(engine::Component* runner, std::shared_ptr<IAssetProvider> provider);
  static engine::FrameTask MergeCatalog(engine::Component* runner, SQLite::SQLiteConnection& connection,
                                        const AssetCatalog& catalog, std::shared_ptr<IAssetProvider> provider);

  static std::optional<Playset> GetMyCreationsPlayset(SQLite::SQLiteConnection& connection);
  static void AddMissingPlaysetsToDb(SQLite::SQLiteConnection& connection, const std::vector<CharacterInfo>& characters);
  static void AddPlayset(SQLite::SQLiteConnection& connection, const PlaysetInfo& playsetInfo);
  static void AddCharacterPlaysetMembership(SQLite::SQLiteConnection& connection, const Character& character,
                                            const Playset& playset);
  static void CopyBackgroundInfoToCartoonBackground(const BackgroundInfo& info, Background& row);
  static void CopyCharacterInfoToCartoonCharacter(const CharacterInfo& info, Character& row);
  static void MergeGenreBundle(SQLite::SQLiteConnection& connection, const std::string& bundleName,
                               const GenreBundle& genreBundle);

  // Authoring helpers.
  int FindBackgroundLocation(const std::string& bundleName, const std::string& locationId) const;
  int AddBackground();

  // "#RRGGBB" or "#RRGGBBAA": each channel clamped to 0..1, times 255, truncated.
  static std::string ColorToHex(const engine::Color& color, bool includeAlpha);
};

// The built-in catalog is missing or cannot be read: the install is damaged.
class UnreadableCatalogException : public engine::IOException {
 public:
  using engine::IOException::IOException;
};

// A cartoon names content that the database lacks.
template <typename Row>
class MissingAssetException : public engine::Exception {
 public:
  explicit MissingAssetException(std::string name)
      : engine::Exception("missing " + RowTypeName() + ":" + name), _genreBundleName(std::move(name)) {}
  const std::string& GenreBundleName() const { return _genreBundleName; }
  void SetGenreBundleName(std::string name) { _genreBundleName = std::move(name); }

  static std::string RowTypeName();

 private:
  std::string _genreBundleName;
};

template <> inline std::string MissingAssetException<Genre>::RowTypeName() { return "Cartoons.Genre"; }
template <> inline std::string MissingAssetException<Background>::RowTypeName() { return "Cartoons.Background"; }
template <> inline std::string MissingAssetException<MusicTheme>::RowTypeName() { return "Cartoons.MusicTheme"; }
template <> inline std::string MissingAssetException<Character>::RowTypeName() { return "Cartoons.Character"; }

}  // namespace Cartoons
