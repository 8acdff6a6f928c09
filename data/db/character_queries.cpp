/*
 * Reads and writes character rows and the rows that hang on them through the borrowed connection.
 * Plain look-ups, inserts and updates go straight to typed table queries, while deletions and
 * sweeps are handed to CharacterMethods and DrawnCharacterMethods. The Replace methods and
 * JoinOnlyPlayset clear the old rows first and then insert the new ones. A caller that needs
 * several calls to succeed or fail together wraps them in RunInTransaction.
 */
#include "data/db/character_queries.h"

#include "data/db/character_methods.h"
#include "platform/sqlite/connection.h"

namespace Cartoons {

std::vector<Character> CharacterQueries::All() const { return _conn->Table<Character>().ToList(); }

std::optional<Character> CharacterQueries::Find(int id) const { return _conn->Find<Character>(id); }

std::optional<Character> CharacterQueries::FirstNamed(const std::string& englishName) const {
  return _conn->Table<Character>().Where(&Character::HumanReadableName_en, englishName).FirstOrDefault();
}

std::vector<Playset> CharacterQueries::Playsets() const { return _conn->Table<Playset>().ToList(); }

std::vector<CharacterPlaysetMembership> CharacterQueries::PlaysetMemberships() const {
  return _conn->Table<CharacterPlaysetMembership>().ToList();
}

std::vector<DrawnCharacter> CharacterQueries::Drawings() const { return _conn->Table<DrawnCharacter>().ToList(); }

std::optional<DrawnCharacter> CharacterQueries::DrawingOf(int characterId) const {
  return _conn->Table<DrawnCharacter>().Where(&DrawnCharacter::CharacterId, characterId).FirstOrDefault();
}

std::vector<CharacterCustomColor> CharacterQueries::CustomColorsOf(int characterId) const {
  return _conn->Table<CharacterCustomColor>().Where(&CharacterCustomColor::CharacterId, characterId).ToList();
}

// Asks the database for a count, so no colour rows are loaded just to learn whether there are
// some.
bool CharacterQueries::HasCustomColors(int characterId) const {
  return _conn->Table<CharacterCustomColor>().Where(&CharacterCustomColor::CharacterId, characterId).Count() > 0;
}

bool CharacterQueries::HasTextureReplaces(int characterId) const {
  return _conn->Table<CharacterTextureReplace>().Where(&CharacterTextureReplace::CharacterId, characterId).Count() > 0;
}

std::optional<CharacterTextureReplace> CharacterQueries::TextureReplaceOf(const Character& character,
                                                                         const std::string& pieceName) const {
  return CharacterTextureReplaceMethods::GetCharacterTextureReplace(character, pieceName, *_conn);
}

// Takes the row by non-const reference because the insert fills in its id, which the caller needs
// for rows that refer to it.
void CharacterQueries::Add(Character& row) { _conn->Insert(row); }
void CharacterQueries::Add(DrawnCharacter& row) { _conn->Insert(row); }
void CharacterQueries::Save(const Character& row) { _conn->Update(row); }
void CharacterQueries::Save(const DrawnCharacter& row) { _conn->Update(row); }

// The list is taken by value so that each colour can be stamped with the character's id without
// touching the caller's copy. An empty list simply clears the colours.
void CharacterQueries::ReplaceCustomColors(int characterId, std::vector<CharacterCustomColor> colours) {
  // Must come before the inserts, or the new colours would be deleted along with the old ones. The
  // row is looked up because the delete takes a Character, not an id.
  if (auto row = Find(characterId)) CharacterMethods::ForceDeleteCustomColors(*row, *_conn);
  for (CharacterCustomColor& colour : colours) {
    colour.CharacterId = characterId;
    _conn->Insert(colour);
  }
}

void CharacterQueries::ReplaceFacePicture(int characterId, const std::string& facePlateName,
                                          const std::string& picturePath) {
  // Clears the earlier override of this face plate before the new one goes in. Without a character
  // row this step is skipped, yet the insert below still happens.
  if (auto row = Find(characterId)) CharacterMethods::ForceDeleteFacePlaceTextureOverrides(*row, facePlateName, *_conn);
  CharacterTextureReplace row;
  row.CharacterId = characterId;
  row.PieceName = facePlateName;
  row.ReplacementImagePath = picturePath;
  _conn->Insert(row);
}

bool CharacterQueries::JoinOnlyPlayset(const Character& character, const std::string& playsetName) {
  const std::optional<Playset> playset =
      _conn->Table<Playset>().Where(&Playset::HumanReadableName_en, playsetName).FirstOrDefault();
  // Checked before the delete below, so an unknown playset name leaves the character's present
  // memberships as they were.
  if (!playset) return false;
  CharacterMethods::ForceDeletePlaysetMemberships(character, *_conn);
  CharacterPlaysetMembership membership;
  membership.CharacterId = character.Id;
  membership.PlaySetId = playset->Id;
  _conn->Insert(membership);
  return true;
}

void CharacterQueries::Delete(Character& character) { CharacterMethods::Delete(character, *_conn); }

int CharacterQueries::SweepUnfinishedDrawings() { return DrawnCharacterMethods::SweepUnfinished(*_conn); }

int CharacterQueries::SweepUnnamedPictures() { return CharacterMethods::SweepUnnamedCustomCharacterPictures(*_conn); }

void CharacterQueries::RunInTransaction(const std::function<void()>& work) { _conn->RunInTransaction(work); }

}  // namespace Cartoons
