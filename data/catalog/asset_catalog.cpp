/*
 * Writes the content catalog that ships with the app into the database, so that the stock
 * backgrounds, playsets, characters and genres match it. LoadAndMergeAppCatalog takes the app's
 * connection, LoadAndMergeCatalog loads the catalog resource, and MergeCatalog does the work
 * inside one transaction. Rows are matched by bundle name, or by English name or title for
 * playsets, genres and scene types, then updated in place or inserted. Playsets go in before
 * characters, because a membership row needs the Ids of both. Genres come last, since their
 * bundles arrive through the asset provider over later frames.
 */
#include "data/catalog/asset_catalog.h"

#include <algorithm>
#include <cstdio>
#include <exception>
#include <map>
#include <set>

#include "data/catalog/catalog_prefabs.h"
#include "data/db/db.h"
#include "framework/build_settings/dev_options.h"
#include "engine/assets/resources.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "platform/sqlite/date_time.h"

namespace Cartoons {

using engine::FrameTask;
using engine::Log;

std::function<void(std::string_view, std::string_view)> AssetCatalog::s_trace;

namespace {

// Does nothing while no hook is set; otherwise each event reaches the hook under the category
// "startup".
void Trace(std::string_view event) {
  if (AssetCatalog::s_trace) AssetCatalog::s_trace("startup", event);
}

// Null and "" both count as no text, so a row with either in RemoteIdent is taken as not imported.
bool Empty(const Text& t) { return !t || t->empty(); }

// Stock rows are those the merge itself wrote: never a user's customised copy
// or an imported row, which keep stock bundle names.
std::optional<Character> FindStockCharacter(SQLite::SQLiteConnection& c, const std::string& bundleName) {
  // Several rows may share the bundle name, for instance a stock character and a user's copy of
  // it, so the search goes on past the rows that fail the test.
  for (auto& row : c.Table<Character>().Where(&Character::BundleName, bundleName).ToList()) {
    if (!row.IsCustom && Empty(row.RemoteIdent)) return row;
  }
  return std::nullopt;
}

std::optional<Background> FindStockBackground(SQLite::SQLiteConnection& c, const std::string& bundleName) {
  for (auto& row : c.Table<Background>().Where(&Background::BundleName, bundleName).ToList()) {
    // A customised background is told by its bundle name being the template's; characters carry a
    // flag for this instead.
    const bool custom = row.BundleName == Background::TEMPLATE_BUNDLENAME;
    if (!custom && Empty(row.RemoteIdent)) return row;
  }
  return std::nullopt;
}

// Development builds merge the development-only entries too.
bool ShouldMerge(bool isDevelopment) { return Skitmaster::DebugBuild::isDebugBuild() || !isDevelopment; }

// Commits the merge's transaction however the merge ends.
struct CommitOnExit {
  // Held by reference, so the connection must outlive the guard.
  SQLite::SQLiteConnection& connection;
  ~CommitOnExit() {
    if (connection.IsInTransaction()) {
      try {
        // The destructor may run while another exception unwinds, and a second one leaving it
        // would end the program; a failed commit is therefore only logged here.
        connection.Commit();
      } catch (const std::exception& e) {
        Log::Exception(e);
      }
    }
  }
};

}  // namespace

// Scales each channel from 0..1 to 0..255, dropping the fraction, and prints two upper-case digits
// for it. Red 1, green 0.5, blue 0 gives 255, 127 (from 127.5) and 0, so "#FF7F00"; with alpha 1
// included it is "#FF7F00FF". Values outside 0..1 are clamped first.
std::string AssetCatalog::ColorToHex(const engine::Color& color, bool includeAlpha) {
  auto channel = [](float v) {
    v = std::clamp(v, 0.0f, 1.0f);  // NaN stays NaN: treat it as 0
    // The comparison is written negated because it is false for NaN; converting NaN to int would
    // be undefined.
    if (!(v >= 0.0f)) v = 0.0f;
    return static_cast<int>(v * 255.0f);
  };
  char buf[16];
  if (includeAlpha) {
    std::snprintf(buf, sizeof buf, "#%02X%02X%02X%02X", channel(color.r), channel(color.g), channel(color.b), channel(color.a));
  } else {
    std::snprintf(buf, sizeof buf, "#%02X%02X%02X", channel(color.r), channel(color.g), channel(color.b));
  }
  return buf;
}

// Finds the playset by its English name, so renaming that row makes this return nothing.
std::optional<Playset> AssetCatalog::GetMyCreationsPlayset(SQLite::SQLiteConnection& connection) {
  return connection.Table<Playset>().Where(&Playset::HumanReadableName_en, std::string(MY_CREATIONS_PLAYSET_NAME)).FirstOrDefault();
}

// Inserts a row for each playset name that the characters use and the table lacks. Names keep the
// order of first use: "A", "", "B", "A" gives A, then B. The new rows carry only the name;
// AddPlayset fills in the sort key for those the catalog lists.
void AssetCatalog::AddMissingPlaysetsToDb(SQLite::SQLiteConnection& connection, const std::vector<CharacterInfo>& characters) {
  std::vector<std::string> names;
  std::set<std::string> seen;
  for (const auto& c : characters) {
    if (c.playsetName.empty() || !seen.insert(c.playsetName).second) continue;
    names.push_back(c.playsetName);
  }
  std::set<std::string> existing;
  for (const auto& p : connection.Table<Playset>().ToList()) {
    if (p.HumanReadableName_en) existing.insert(*p.HumanReadableName_en);
  }
  connection.RunInTransaction([&] {
    for (const auto& name : names) {
      if (existing.count(name)) continue;
      Playset p;
      p.HumanReadableName_en = name;
      connection.Insert(p);
    }
  });
}

// The name is the key: a known playset keeps its Id, and with it its memberships, and only its
// sort key changes.
void AssetCatalog::AddPlayset(SQLite::SQLiteConnection& connection, const PlaysetInfo& info) {
  auto row = connection.Table<Playset>().Where(&Playset::HumanReadableName_en, info.name).FirstOrDefault();
  if (row) {
    row->UISortKey = info.uiSortKey;
    connection.Update(*row);
  } else {
    Playset p;
    p.HumanReadableName_en = info.name;
    p.UISortKey = info.uiSortKey;
    connection.Insert(p);
  }
}

// Both rows must be in the database already, since their Ids are copied here.
void AssetCatalog::AddCharacterPlaysetMembership(SQLite::SQLiteConnection& connection, const Character& character,
                                                 const Playset& playset) {
  CharacterPlaysetMembership m;
  m.CharacterId = character.Id;
  m.PlaySetId = playset.Id;
  connection.Insert(m);
}

void AssetCatalog::CopyBackgroundInfoToCartoonBackground(const BackgroundInfo& info, Background& row) {
  row.BundleName = info.bundleName;
  row.ThumbnailName = info.thumbnailBundleName;
  row.HumanReadableName_en = info.title;
  row.IsHidden = info.isHidden;
  // The empty background follows the developer option, whatever the catalog entry says about
  // hiding it.
  if (info.bundleName == "background/empty") row.IsHidden = !Skitmaster::DevOptions::IsEmptyBackgroundEnabled;
  row.PlaysetName = info.playsetName;
  row.UISortKey = info.uiSortKey;
}

// The entry's playset name is not copied; MergeCatalog records it as a membership row instead.
void AssetCatalog::CopyCharacterInfoToCartoonCharacter(const CharacterInfo& info, Character& row) {
  row.BundleName = info.bundleName;
  row.HumanReadableName_en = info.humanReadableName_en;
  row.ThumbnailName = info.thumbnailBundleName;
  row.MedallionName = info.medallionBundleName;
  row.IsHidden = info.isHidden;
  row.UISortKey = info.uiSortKey;
  // Set on updates as well as inserts, so a row that is merged again carries the time of the
  // latest merge.
  row.AddedTime = SQLite::UtcNow();
}

// Updates or inserts the genre first, because its scene types store genre.Id. Scene types no
// longer in the bundle keep their rows; nothing is deleted here.
void AssetCatalog::MergeGenreBundle(SQLite::SQLiteConnection& connection, const std::string& bundleName,
                                    const GenreBundle& genreBundle) {
  std::optional<Genre> found;
  for (auto& g : connection.Table<Genre>().ToList()) {
    if (g.HumanReadableTitle_en == genreBundle.Title) {
      found = g;
      break;
    }
  }
  Genre genre = found.value_or(Genre{});
  genre.BundleName = bundleName;
  genre.HumanReadableTitle_en = genreBundle.Title;
  genre.BackgroundLightHexColor = ColorToHex(genreBundle.BackgroundLight, false);
  genre.BackgroundDarkHexColor = ColorToHex(genreBundle.BackgroundDark, false);
  genre.ButtonLightHexColor = ColorToHex(genreBundle.ButtonLight, false);
  genre.ButtonDarkHexColor = ColorToHex(genreBundle.ButtonDark, false);
  genre.SceneCardLightHexColor = ColorToHex(genreBundle.SceneCardLight, false);
  genre.UISortKey = genreBundle.UISortKey;
  if (found) connection.Update(genre);
  else connection.Insert(genre);

  // Scene types are matched by title within their genre, so that two genres
  // may share a title without taking each other's rows.
  auto sceneTypes = connection.Table<SceneType>().ToList();
  for (std::size_t i = 0; i < genreBundle.SceneTypes.size(); ++i) {
    const auto& st = genreBundle.SceneTypes[i];
    std::optional<SceneType> row;
    for (auto& r : sceneTypes) {
      if (r.Genre == genre.Id && r.HumanReadableTitle_en == st.Title) {
        row = r;
        break;
      }
    }
    SceneType t = row.value_or(SceneType{});
    t.Genre = genre.Id;
    t.HumanReadableTitle_en = st.Title;
    // The position in the bundle gives the index, so the first scene type gets 0 and the second 1;
    // reordering the bundle renumbers the rows at the next merge.
    t.StartIndex = static_cast<int>(i);
    t.StartIntensity = st.StartIntensity;
    t.StoryArcCurveHexColor = ColorToHex(st.CurveColor, true);
    if (row) {
      connection.Update(t);
    } else {
      connection.Insert(t);
      // Added to the list read above, so that a repeated title later in the same bundle finds this
      // row and updates it.
      sceneTypes.push_back(t);
    }
  }
}

// Both the bundle name and the location must match; returns the index of the first such entry, or
// -1.
int AssetCatalog::FindBackgroundLocation(const std::string& bundleName, const std::string& locationId) const {
  for (std::size_t i = 0; i < _backgrounds.size(); ++i) {
    if (_backgrounds[i].bundleName == bundleName && _backgrounds[i].locationId == locationId) return static_cast<int>(i);
  }
  return -1;
}

// Returns the index of the new entry: with three entries present, the new one is 3.
int AssetCatalog::AddBackground() {
  _backgrounds.emplace_back();
  return static_cast<int>(_backgrounds.size()) - 1;
}

FrameTask AssetCatalog::LoadAndMergeAppCatalog(engine::Component* runner, std::shared_ptr<IAssetProvider> provider) {
  return LoadAndMergeCatalog(runner, DB::Connection(), std::move(provider));
}

FrameTask AssetCatalog::LoadAndMergeCatalog(engine::Component* runner, SQLite::SQLiteConnection& connection,
                                            std::shared_ptr<IAssetProvider> provider) {
  Trace("load merge catalog start");
  RegisterCatalogComponents();
  auto object = engine::Resources::Load<engine::SceneObject>(CATALOG_RESOURCE);
  // Points into the loaded object, which stays in this coroutine's frame until the merge has
  // ended.
  auto* catalog = object ? object->GetComponent<AssetCatalog>() : nullptr;
  if (!catalog) {
    // The catalog ships with the app: without it the install is damaged,
    // and the app cannot offer its stock content.
    Log::Error(std::string("The content catalog '") + CATALOG_RESOURCE + "' cannot be read: " +
               (object ? "it has no AssetCatalog component" : "it is missing or damaged") +
               "; the stock content is not updated");
    // Thrown before any transaction is opened, so the database is left as it was.
    throw UnreadableCatalogException(std::string("the content catalog '") + CATALOG_RESOURCE +
                                     "' is missing or damaged");
  } else {
    Log::Info("Got catalog with " + std::to_string(catalog->_backgrounds.size()) + " backgrounds, " +
              std::to_string(catalog->_characters.size()) + " characters.");
    auto merge = MergeCatalog(runner, connection, *catalog, provider);
    co_await std::move(merge);
  }
}

// The connection and the catalog are taken by reference and must live until the task ends. The
// transaction stays open across the frames spent waiting for genre bundles, so other writes
// through the same connection in that time become part of it.
FrameTask AssetCatalog::MergeCatalog(engine::Component* runner, SQLite::SQLiteConnection& connection,
                                     const AssetCatalog& catalog, std::shared_ptr<IAssetProvider> provider) {
  Trace("merge catalog start");
  connection.BeginTransaction();
  // Stands right after the begin so that an exception in any later step still closes the
  // transaction, keeping the rows written up to then.
  CommitOnExit commit{connection};

  // Settings.
  for (const auto& entry : catalog._backgrounds) {
    if (!ShouldMerge(entry.isDevelopment)) continue;
    auto row = FindStockBackground(connection, entry.bundleName);
    if (row) {
      CopyBackgroundInfoToCartoonBackground(entry, *row);
      connection.Update(*row);
    } else {
      Log::Info("Adding new background location: " + entry.locationId);
      Background b;
      CopyBackgroundInfoToCartoonBackground(entry, b);
      connection.Insert(b);
    }
  }

  // Playsets: every name a character uses, then the listed ones with their keys.
  AddMissingPlaysetsToDb(connection, catalog._characters);
  // Read before the character loop, so the deletions there concern only memberships from before
  // this merge.
  const auto memberships = connection.Table<CharacterPlaysetMembership>().ToList();
  for (const auto& p : catalog._playsets) AddPlayset(connection, p);

  // Characters.
  const auto playsets = connection.Table<Playset>().ToList();
  for (const auto& entry : catalog._characters) {
    auto row = FindStockCharacter(connection, entry.bundleName);
    std::optional<Playset> playset;
    if (!entry.playsetName.empty()) {
      for (const auto& p : playsets) {
        if (p.HumanReadableName_en == entry.playsetName) {
          playset = p;
          break;
        }
      }
    }
    if (!ShouldMerge(entry.isDevelopment)) continue;
    if (row) {
      CopyCharacterInfoToCartoonCharacter(entry, *row);
      connection.Update(*row);
      // The old memberships go first, so a character whose playset changed in the catalog does not
      // stay in the former one.
      for (const auto& m : memberships) {
        if (m.CharacterId == row->Id) connection.Delete(m);
      }
      if (playset) AddCharacterPlaysetMembership(connection, *row, *playset);
    } else {
      Log::Info("Adding new character: " + entry.bundleName);
      Character c;
      CopyCharacterInfoToCartoonCharacter(entry, c);
      connection.Insert(c);
      if (playset) AddCharacterPlaysetMembership(connection, c, *playset);
    }
  }

  // Genres: all bundles requested at once, each merged as it arrives.
  struct Shared {
    std::exception_ptr failure;
    // The bundle each genre title was merged from, to report a title that
    // two bundles share (the later one takes the genre's row).
    std::map<std::string, std::string> titles;
  };
  // Shared by the genre callbacks and this coroutine, which reads the failure once the tasks have
  // ended.
  auto shared = std::make_shared<Shared>();
  std::vector<engine::TaskHandle> tasks;
  if (provider) {
    for (const auto& bundleName : catalog._genreBundleNames) {
      SQLite::SQLiteConnection* conn = &connection;
      auto merge = [conn, bundleName, shared](std::shared_ptr<engine::SceneObject> object) {
        auto* genre = object ? object->GetComponent<GenreBundle>() : nullptr;
        if (!genre) {
          Log::Error("Genre bundle '" + bundleName + "' " +
                     (object ? "has no GenreBundle component" : "cannot be loaded") + "; its genre is left out");
          return;
        }
        // The later bundle is the one that arrives later, not the one listed later. If "genre/a"
        // and then "genre/b" arrive with one title, the second emplace fails, the clash is logged
        // and the entry is changed to "genre/b".
        if (auto [at, fresh] = shared->titles.emplace(genre->Title, bundleName); !fresh) {
          Log::Error("Genre bundles '" + at->second + "' and '" + bundleName + "' have the same title '" +
                     genre->Title + "'; the genre keeps only '" + bundleName + "'");
          at->second = bundleName;
        }
        try {
          MergeGenreBundle(*conn, bundleName, *genre);
        } catch (...) {
          // Keeps the first failure and lets the remaining genres merge; it is thrown again after
          // the commit.
          if (!shared->failure) shared->failure = std::current_exception();
        }
      };
      auto task = provider->Get<engine::SceneObject>(bundleName, merge);
      // Without a runner the tasks go to the engine's own task list.
      tasks.push_back(runner ? runner->StartTask(std::move(task)) : engine::Engine::Get().tasks().Start(std::move(task)));
    }
  } else if (!catalog._genreBundleNames.empty()) {
    Log::Error("No asset provider: the genres are not merged");
  }
  // Waits for the tasks in turn, though they all run already, so the total wait is that of the
  // slowest.
  for (auto& t : tasks) {
    auto running = engine::While([&t] { return t.IsRunning(); });
    co_await running;
  }
  // Committing here lets a failed commit reach the caller, which the guard would only log. It
  // comes before the rethrow, so one failed genre does not cost the other rows.
  connection.Commit();
  if (shared->failure) std::rethrow_exception(shared->failure);
  Trace("merge catalog stop");
}

}  // namespace Cartoons
