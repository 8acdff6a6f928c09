#include "data/db/character_methods.h"

#include "data/db/data_files.h"
#include "data/db/db.h"

namespace Cartoons {

std::optional<Character> CharacterMethods::CharacterWithId(int id) { return DB::Connection().Find<Character>(id); }

void CharacterMethods::Delete(Character& character, SQLite::SQLiteConnection& c) {
  if (c.Table<CharacterScript>().Where(&CharacterScript::CharacterId, character.Id).Count() > 0) {
    character.IsHidden = true;
    c.Update(character);
    return;
  }
  ForceDelete(character, c);
}

void CharacterMethods::ForceDelete(const Character& ch, SQLite::SQLiteConnection& c) {
  c.RunInTransaction([&] {
    for (const auto& r : c.Table<CharacterTextureReplace>().Where(&CharacterTextureReplace::CharacterId, ch.Id).ToList()) {
      c.Delete(r);
      DeleteRowFileWhenUnused(c, r.ReplacementImagePath, ".picker");
    }
    for (const auto& r : c.Table<CharacterCustomColor>().Where(&CharacterCustomColor::CharacterId, ch.Id).ToList()) {
      c.Delete(r);
    }
    // Mix-and-match rows have no effect on a character and stay.
    for (const auto& r :
         c.Table<CharacterPlaysetMembership>().Where(&CharacterPlaysetMembership::CharacterId, ch.Id).ToList()) {
      c.Delete(r);
    }
    for (const auto& r : c.Table<DrawnCharacter>().Where(&DrawnCharacter::CharacterId, ch.Id).ToList()) {
      c.Delete(r);
      DeleteRowFileWhenUnused(c, r.ImagePath, ".picker");
    }
    c.Delete(ch);
    DeleteRowFileWhenUnused(c, ch.ThumbnailName);
    DeleteRowFileWhenUnused(c, ch.MedallionName);
  });
}

}  // namespace Cartoons
