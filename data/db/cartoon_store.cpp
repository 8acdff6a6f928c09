/*
 * Answers each look-up with a single query on the borrowed connection, which must outlive the
 * store. Find goes by id, and the other look-ups filter one column and take the first match or the
 * whole list; no match gives an empty optional or an empty list. Nothing is cached, so a row
 * inserted through the store is seen by the next look-up.
 */
#include "data/db/cartoon_store.h"

namespace Cartoons {

std::optional<Background> SQLiteCartoonStore::GetBackground(int id) { return _conn.Find<Background>(id); }
std::optional<Background> SQLiteCartoonStore::GetBackgroundByBundleName(const std::string& name) {
  return _conn.Table<Background>().Where(&Background::BundleName, name).FirstOrDefault();
}
// Takes the first cartoon without a filter, so it suits a database that holds a single cartoon.
std::optional<Cartoon> SQLiteCartoonStore::GetCartoon() { return _conn.Table<Cartoon>().FirstOrDefault(); }
std::optional<Character> SQLiteCartoonStore::GetCharacter(int id) { return _conn.Find<Character>(id); }
std::optional<Character> SQLiteCartoonStore::GetCharacterByBundleName(const std::string& name) {
  return _conn.Table<Character>().Where(&Character::BundleName, name).FirstOrDefault();
}
// The order is by id, not by Index: scenes with ids 7 and 9 and indexes 1 and 0 come back as 7, 9.
// Sort by Index for playing order.
std::vector<CartoonScene> SQLiteCartoonStore::GetCartoonScenes(int cartoonId) {
  return _conn.Table<CartoonScene>().Where(&CartoonScene::CartoonId, cartoonId).ToList();
}
std::vector<CharacterCustomColor> SQLiteCartoonStore::GetCharacterCustomColors(int characterId) {
  return _conn.Table<CharacterCustomColor>().Where(&CharacterCustomColor::CharacterId, characterId).ToList();
}
std::vector<CharacterScript> SQLiteCartoonStore::GetSceneCharacterScripts(int sceneId) {
  return _conn.Table<CharacterScript>().Where(&CharacterScript::SceneId, sceneId).ToList();
}
std::vector<CharacterTextureReplace> SQLiteCartoonStore::GetCharacterTextureReplaces(int characterId) {
  return _conn.Table<CharacterTextureReplace>().Where(&CharacterTextureReplace::CharacterId, characterId).ToList();
}
std::vector<Thumbnail> SQLiteCartoonStore::GetSceneThumbnails(int sceneId) {
  return _conn.Table<Thumbnail>().Where(&Thumbnail::SceneId, sceneId).ToList();
}
std::optional<MusicTheme> SQLiteCartoonStore::GetMusicTheme(int id) { return _conn.Find<MusicTheme>(id); }
std::optional<MusicTheme> SQLiteCartoonStore::GetMusicThemeByBundleName(const std::string& name) {
  return _conn.Table<MusicTheme>().Where(&MusicTheme::BundleName, name).FirstOrDefault();
}
std::optional<Genre> SQLiteCartoonStore::GetGenre(int id) { return _conn.Find<Genre>(id); }
std::optional<Genre> SQLiteCartoonStore::GetGenreByBundleName(const std::string& title) {
  return _conn.Table<Genre>().Where(&Genre::HumanReadableTitle_en, title).FirstOrDefault();
}
// The visitor picks the Insert for the pointer's row type. Passing a pointer lets the new id reach
// the caller's object; a null pointer inserts nothing and gives 0.
int SQLiteCartoonStore::Insert(AnyRow row) {
  return std::visit([this](auto* r) { return r ? _conn.Insert(*r) : 0; }, row);
}
void SQLiteCartoonStore::RunInTransaction(const std::function<void()>& action) { _conn.RunInTransaction(action); }

}  // namespace Cartoons
