#pragma once
// ICartoonStore: the look-ups and the insert that copying a whole cartoon
// between two databases needs. SQLiteCartoonStore answers them on one
// connection, which it does not own. Single results are the match with the
// smallest id; lists are in ascending id.
#include <functional>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "data/db/rows.h"

namespace Cartoons {

// Any row the store can insert.
using AnyRow = std::variant<Installation*, Cartoon*, CartoonScene*, CharacterScript*, Thumbnail*, Video*,
                            Background*, Character*, BackgroundEdit*, CharacterCustomColor*, CharacterMixAndMatch*,
                            CharacterTextureReplace*, DrawnCharacter*, Genre*, SceneType*,
                            CharacterPlaysetMembership*, CartoonAnalytics*, AppMomentos*, MusicTheme*, Playset*>;

class ICartoonStore {
 public:
  virtual ~ICartoonStore() = default;
  virtual std::optional<Background> GetBackground(int id) = 0;
  virtual std::optional<Background> GetBackgroundByBundleName(const std::string& bundleName) = 0;
  virtual std::optional<Cartoon> GetCartoon() = 0;
  virtual std::optional<Character> GetCharacter(int id) = 0;
  virtual std::optional<Character> GetCharacterByBundleName(const std::string& bundleName) = 0;
  virtual std::vector<CartoonScene> GetCartoonScenes(int cartoonId) = 0;
  virtual std::vector<CharacterCustomColor> GetCharacterCustomColors(int characterId) = 0;
  virtual std::vector<CharacterScript> GetSceneCharacterScripts(int sceneId) = 0;
  virtual std::vector<CharacterTextureReplace> GetCharacterTextureReplaces(int characterId) = 0;
  virtual std::vector<Thumbnail> GetSceneThumbnails(int sceneId) = 0;
  virtual std::optional<MusicTheme> GetMusicTheme(int id) = 0;
  virtual std::optional<MusicTheme> GetMusicThemeByBundleName(const std::string& bundleName) = 0;
  virtual std::optional<Genre> GetGenre(int id) = 0;
  // Genres are matched between databases by their English title: the
  // argument is compared with HumanReadableTitle_en.
  virtual std::optional<Genre> GetGenreByBundleName(const std::string& title) = 0;
  // Inserts the row (its Id is then set); the number of rows inserted.
  virtual int Insert(AnyRow row) = 0;
  // Runs the action in a savepoint: on failure its work is undone and the
  // failure goes on.
  virtual void RunInTransaction(const std::function<void()>& action) = 0;
};

class SQLiteCartoonStore : public ICartoonStore {
 public:
  explicit SQLiteCartoonStore(SQLite::SQLiteConnection& connection) : _conn(connection) {}

  std::optional<Background> GetBackground(int id) override;
  std::optional<Background> GetBackgroundByBundleName(const std::string& bundleName) override;
  std::optional<Cartoon> GetCartoon() override;
  std::optional<Character> GetCharacter(int id) override;
  std::optional<Character> GetCharacterByBundleName(const std::string& bundleName) override;
  std::vector<CartoonScene> GetCartoonScenes(int cartoonId) override;
  std::vector<CharacterCustomColor> GetCharacterCustomColors(int characterId) override;
  std::vector<CharacterScript> GetSceneCharacterScripts(int sceneId) override;
  std::vector<CharacterTextureReplace> GetCharacterTextureReplaces(int characterId) override;
  std::vector<Thumbnail> GetSceneThumbnails(int sceneId) override;
  std::optional<MusicTheme> GetMusicTheme(int id) override;
  std::optional<MusicTheme> GetMusicThemeByBundleName(const std::string& bundleName) override;
  std::optional<Genre> GetGenre(int id) override;
  std::optional<Genre> GetGenreByBundleName(const std::string& title) override;
  int Insert(AnyRow row) override;
  void RunInTransaction(const std::function<void()>& action) override;

 private:
  SQLite::SQLiteConnection& _conn;
};

}  // namespace Cartoons
