#pragma once
// Test and benchmark access to the rows of a database: what a test seeds
// and what it reads back to check. Every function works on the app
// database unless it is given another connection (a shared item's own
// database, a scratch one).
#include <optional>
#include <string>
#include <vector>

#include "data/db/db.h"
#include "data/db/rows.h"
#include "platform/sqlite/connection.h"

namespace Cartoons::testing {

// A connection; a test opens the database file a finished run left with
// Connection c(path).
using Connection = SQLite::SQLiteConnection;

// Every row of a table, in id order, and how many there are.
template <class Row>
std::vector<Row> Every(Connection& c = DB::Connection()) {
  return c.Table<Row>().ToList();
}
template <class Row>
int CountOf(Connection& c = DB::Connection()) {
  return c.Table<Row>().Count();
}
// The table's first row, if any.
template <class Row>
std::optional<Row> FirstOf(Connection& c = DB::Connection()) {
  return c.Table<Row>().FirstOrDefault();
}
// The row of that id, if there is one.
template <class Row>
std::optional<Row> Stored(int id, Connection& c = DB::Connection()) {
  return c.Find<Row>(id);
}
// The first row of a list, if any.
template <class Row>
std::optional<Row> FirstIn(const std::vector<Row>& rows) {
  if (rows.empty()) return std::nullopt;
  return rows.front();
}
// Inserts the row (which gets its id) and writes back a changed one.
template <class Row>
void Add(Row& row, Connection& c = DB::Connection()) {
  c.Insert(row);
}
template <class Row>
void Save(const Row& row, Connection& c = DB::Connection()) {
  c.Update(row);
}

// A cartoon's scenes, a scene's takes, in id order.
std::vector<CartoonScene> ScenesOf(int cartoonId, Connection& c = DB::Connection());
std::vector<CartoonScene> ScenesByIndex(int cartoonId, Connection& c = DB::Connection());
std::vector<CharacterScript> ScriptsOf(int sceneId, Connection& c = DB::Connection());
std::optional<CharacterScript> ScriptOf(int sceneId, int characterId, Connection& c = DB::Connection());
std::vector<Video> VideosOf(int sceneId, Connection& c = DB::Connection());

// The characters: the stock ones (not custom), the custom ones, those not
// hidden; by bundle name and by English name.
std::vector<Character> StockCharacters(Connection& c = DB::Connection());
std::vector<Character> StockCharactersBySortKey(Connection& c = DB::Connection());
std::optional<Character> FirstVisibleStockCharacter(Connection& c = DB::Connection());
std::vector<Character> CustomCharacters(Connection& c = DB::Connection());
std::vector<Character> VisibleCharacters(Connection& c = DB::Connection());
std::vector<Character> CharactersOfBundle(const std::string& bundleName, Connection& c = DB::Connection());
std::vector<Character> CharactersNamed(const std::string& name, Connection& c = DB::Connection());
// A character's recolourings, playset memberships and replaced pictures.
std::vector<CharacterCustomColor> ColorsOf(int characterId, Connection& c = DB::Connection());
std::vector<CharacterPlaysetMembership> MembershipsOf(int characterId, Connection& c = DB::Connection());
std::vector<CharacterTextureReplace> TextureReplacesOf(int characterId, Connection& c = DB::Connection());
std::optional<DrawnCharacter> DrawingOf(int characterId, Connection& c = DB::Connection());

// The settings: those not hidden, by bundle name and by English name, and a
// setting's edits.
std::vector<Background> VisibleSettings(Connection& c = DB::Connection());
std::vector<Background> SettingsOfBundle(const std::string& bundleName, Connection& c = DB::Connection());
std::vector<Background> SettingsNamed(const std::string& name, Connection& c = DB::Connection());
std::vector<BackgroundEdit> EditsOf(int backgroundId, Connection& c = DB::Connection());

// The playsets of that English name; the genre of the lowest id; a genre's
// scene types.
std::vector<Playset> PlaysetsNamed(const std::string& name, Connection& c = DB::Connection());
std::optional<Genre> LowestGenre(Connection& c = DB::Connection());
std::vector<SceneType> SceneTypesOf(int genreId, Connection& c = DB::Connection());

// Break the database on purpose: a table dropped, or every update of a
// table refused with that message (as a full disk would).
void DropTable(const std::string& table, Connection& c = DB::Connection());
void RefuseUpdatesOf(const std::string& table, const std::string& message, Connection& c = DB::Connection());

}  // namespace Cartoons::testing
