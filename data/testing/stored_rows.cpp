/*
 * Builds the typed queries that read rows back for checking, and two statements that damage a
 * database on purpose. A reader starts from a table on the connection it is given, narrows it by
 * column values and fetches at once, so the caller holds copies that do not follow later changes.
 * When nothing matches, the list readers give an empty vector and the single-row readers an empty
 * optional. Nothing is kept here between calls; the connection is the only shared state.
 */
#include "data/testing/stored_rows.h"

namespace Cartoons::testing {

std::vector<CartoonScene> ScenesOf(int cartoonId, Connection& c) {
  return c.Table<CartoonScene>().Where(&CartoonScene::CartoonId, cartoonId).ToList();
}
// Sorts by the Index column, where ScenesOf sets no order of its own: scenes with ids 1, 2, 3 and
// Index 2, 0, 1 come back as ids 2, 3, 1.
std::vector<CartoonScene> ScenesByIndex(int cartoonId, Connection& c) {
  return c.Table<CartoonScene>().Where(&CartoonScene::CartoonId, cartoonId).OrderBy(&CartoonScene::Index).ToList();
}
std::vector<CharacterScript> ScriptsOf(int sceneId, Connection& c) {
  return c.Table<CharacterScript>().Where(&CharacterScript::SceneId, sceneId).ToList();
}
// Both conditions must hold. Should a scene have two scripts for one character, only the first is
// returned, so a check for duplicates needs ScriptsOf.
std::optional<CharacterScript> ScriptOf(int sceneId, int characterId, Connection& c) {
  return c.Table<CharacterScript>()
      .Where(&CharacterScript::SceneId, sceneId)
      .Where(&CharacterScript::CharacterId, characterId)
      .FirstOrDefault();
}
std::vector<Video> VideosOf(int sceneId, Connection& c) {
  return c.Table<Video>().Where(&Video::SceneId, sceneId).ToList();
}

std::vector<Character> StockCharacters(Connection& c) {
  return c.Table<Character>().Where(&Character::IsCustom, false).ToList();
}
// UISortKey is the only sort key, so this call does not settle the order of characters that share
// one.
std::vector<Character> StockCharactersBySortKey(Connection& c) {
  return c.Table<Character>().Where(&Character::IsCustom, false).OrderBy(&Character::UISortKey).ToList();
}
std::optional<Character> FirstVisibleStockCharacter(Connection& c) {
  return c.Table<Character>().Where(&Character::IsCustom, false).Where(&Character::IsHidden, false).FirstOrDefault();
}
std::vector<Character> CustomCharacters(Connection& c) {
  return c.Table<Character>().Where(&Character::IsCustom, true).ToList();
}
// There is no test of IsCustom here, so visible custom characters are included with the stock
// ones.
std::vector<Character> VisibleCharacters(Connection& c) {
  return c.Table<Character>().Where(&Character::IsHidden, false).ToList();
}
std::vector<Character> CharactersOfBundle(const std::string& bundleName, Connection& c) {
  return c.Table<Character>().Where(&Character::BundleName, bundleName).ToList();
}
std::vector<Character> CharactersNamed(const std::string& name, Connection& c) {
  return c.Table<Character>().Where(&Character::HumanReadableName_en, name).ToList();
}
std::vector<CharacterCustomColor> ColorsOf(int characterId, Connection& c) {
  return c.Table<CharacterCustomColor>().Where(&CharacterCustomColor::CharacterId, characterId).ToList();
}
std::vector<CharacterPlaysetMembership> MembershipsOf(int characterId, Connection& c) {
  return c.Table<CharacterPlaysetMembership>().Where(&CharacterPlaysetMembership::CharacterId, characterId).ToList();
}
std::vector<CharacterTextureReplace> TextureReplacesOf(int characterId, Connection& c) {
  return c.Table<CharacterTextureReplace>().Where(&CharacterTextureReplace::CharacterId, characterId).ToList();
}
std::optional<DrawnCharacter> DrawingOf(int characterId, Connection& c) {
  return c.Table<DrawnCharacter>().Where(&DrawnCharacter::CharacterId, characterId).FirstOrDefault();
}

std::vector<Background> VisibleSettings(Connection& c) {
  return c.Table<Background>().Where(&Background::IsHidden, false).ToList();
}
std::vector<Background> SettingsOfBundle(const std::string& bundleName, Connection& c) {
  return c.Table<Background>().Where(&Background::BundleName, bundleName).ToList();
}
std::vector<Background> SettingsNamed(const std::string& name, Connection& c) {
  return c.Table<Background>().Where(&Background::HumanReadableName_en, name).ToList();
}
std::vector<BackgroundEdit> EditsOf(int backgroundId, Connection& c) {
  return c.Table<BackgroundEdit>().Where(&BackgroundEdit::BackgroundId, backgroundId).ToList();
}

std::vector<Playset> PlaysetsNamed(const std::string& name, Connection& c) {
  return c.Table<Playset>().Where(&Playset::HumanReadableName_en, name).ToList();
}
// The ascending sort makes the first row the one with the lowest id; an empty table gives no
// value.
std::optional<Genre> LowestGenre(Connection& c) { return c.Table<Genre>().OrderBy(&Genre::Id).FirstOrDefault(); }
std::vector<SceneType> SceneTypesOf(int genreId, Connection& c) {
  return c.Table<SceneType>().Where(&SceneType::Genre, genreId).ToList();
}

// An identifier cannot be a bound parameter in SQLite, so the name is quoted into the text.
// Without "if exists", dropping an absent table is an error.
void DropTable(const std::string& table, Connection& c) { c.Execute("drop table " + SQLite::QuoteName(table)); }
void RefuseUpdatesOf(const std::string& table, const std::string& message, Connection& c) {
  // The trigger fires for each row about to change, so an update that matches no row still
  // succeeds, and inserts and deletes are unaffected. Abort undoes the failing statement but
  // leaves earlier work of the transaction in place. The trigger name is fixed, so one database
  // can hold one such refusal at a time.
  c.Execute("create trigger refuse_updates before update on " + SQLite::QuoteName(table) +
            " begin select raise(abort, " + SQLite::QuoteLiteral(message) + "); end;");
}

}  // namespace Cartoons::testing
