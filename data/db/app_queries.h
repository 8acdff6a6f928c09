#pragma once
// The query objects over the app database, for the screens and the stage.
// AppDatabase() opens the database at its first call (DB::Connection) and
// hands out views of that one connection; keep none across a close (tests
// reopen it), ask again instead. Main thread only.
#include "data/db/app_state_queries.h"
#include "data/db/background_queries.h"
#include "data/db/cartoon_queries.h"
#include "data/db/character_queries.h"

namespace Cartoons {

struct AppQueries {
  CartoonQueries cartoons;
  CharacterQueries characters;
  BackgroundQueries backgrounds;
  AppStateQueries state;
};

AppQueries AppDatabase();

}  // namespace Cartoons
