#pragma once
// Deleting characters with their edit rows and files. A character that a
// recorded take still names is only hidden.
#include "data/db/rows.h"

namespace Cartoons {

class CharacterMethods {
 public:
  static std::optional<Character> CharacterWithId(int id);
  // Hides the character while a CharacterScript names it, else ForceDelete.
  static void Delete(Character& character, SQLite::SQLiteConnection& connection);
  // Removes the character, its edit rows and the files they name (those no
  // other row names), as one change.
  static void ForceDelete(const Character& character, SQLite::SQLiteConnection& connection);
};

}  // namespace Cartoons
