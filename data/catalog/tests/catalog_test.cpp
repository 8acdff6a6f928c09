/*
 * Merges a small content catalog into the test database and checks the rows and log messages that
 * result. The CatalogMerge fixture holds the catalog in memory and writes its genre bundles to
 * disk; a test changes either one, calls Merge to run the task to its end, and reads the tables
 * back through conn(). Several tests merge more than once into the same database, so what an
 * earlier merge stored is part of the later check. The remaining tests cover loading the catalog
 * from the resources folder, colour text and an exception's message.
 */
#include <gtest/gtest.h>

#include "data/catalog/asset_catalog.h"
#include "framework/build_settings/dev_options.h"
#include "data/catalog/tests/catalog_fixture.h"

namespace Cartoons::testing {
namespace {

using engine::LogType;

// Builds the YAML of a prefab with one GenreBundle component. SceneTypes comes last and the
// component's properties are indented by six spaces, so a caller can append a further property
// line, as the poster case below does. ButtonLight goes outside 0 to 1 on purpose, to show
// clamping in the stored colour. Titles are written unquoted, so they must be plain YAML text.
std::string GenrePrefab(const std::string& title, const std::vector<std::string>& sceneTypes, float sortKey) {
  std::string yaml = "prefab: 1\nroot:\n  name: " + title + "\n  components:\n    - type: GenreBundle\n      Title: " + title +
                     "\n      BackgroundLight: [1, 0.5, 0]\n      BackgroundDark: '#102030'\n      ButtonLight: [2, -1, 0.5]\n"
                     "      ButtonDark: '#000000'\n      SceneCardLight: '#FFFFFF'\n      UISortKey: " +
                     std::to_string(sortKey) + "\n      SceneTypes:\n";
  for (const auto& s : sceneTypes) yaml += "        - {Title: " + s + ", StartIntensity: 0.25, CurveColor: [0, 1, 0, 0.5]}\n";
  return yaml;
}

class CatalogMerge : public ContentTest {
 protected:
  CatalogMerge() {
    catalog_._playsets = {{"CUSTOM", 100}, {"Heroes", 2}};
    // Each entry stands for one case: Robo is ordinary, Kit's first flag makes its row hidden,
    // Blob has no playset and so gets no membership, and Test Dummy's second flag keeps it out of
    // a release build. "Animals" is not among the playsets above, so the merge has to create it.
    catalog_._characters = {
        {false, false, 1, "Robo", "character/robo", "thumb/robo", "medal/robo", "Heroes"},
        {true, false, 2, "Kit", "character/kit", "thumb/kit", "medal/kit", "Animals"},
        {false, false, 3, "Blob", "character/blob", "thumb/blob", "medal/blob", ""},
        {false, true, 4, "Test Dummy", "character/dummy", "thumb/dummy", "medal/dummy", "Heroes"},
    };
    // "empty" has the same flags as "beach", yet its row is expected to be hidden.
    catalog_._backgrounds = {
        {false, false, 1, "beach", "Sunny Beach", "background/beach", "thumb/beach", "Outdoors"},
        {false, false, 2, "empty", "Empty", "background/empty", "thumb/empty", ""},
        {false, true, 3, "debug", "Debug Room", "background/debug", "thumb/debug", ""},
    };
    // Only "space" and "sea" can yield a genre: "missing" gets no file, "junk" is not a bundle,
    // and "nogenre" is a valid prefab without the component. The bad ones sit between the good
    // ones, so "sea" shows that the merge goes on after a failure.
    catalog_._genreBundleNames = {"genres/space", "genres/missing", "genres/junk", "genres/nogenre", "genres/sea"};
    WritePrefabBundle("genres/space", GenrePrefab("Space", {"Blast Off", "Alien Planet", "Home Again"}, 1));
    WritePrefabBundle("genres/sea", GenrePrefab("Sea", {"Set Sail", "Storm", "Treasure"}, 2));
    WriteFile(BundlePath("genres/junk"), Bytes("not a bundle"));
    WritePrefabBundle("genres/nogenre", "prefab: 1\nroot: {name: Nothing}\n");
    provider_ = std::make_shared<AssetFromBundle>(std::make_shared<StreamingAssetsBundleProvider>());
  }

  SQLite::SQLiteConnection& conn() { return DB::Connection(); }

  // Runs one whole merge and rethrows its exception, if any, in the test itself. It returns void
  // because ASSERT_TRUE can only be used in a void function.
  void Merge() {
    bool done = false;
    // The exception is caught inside the task and carried out here, so done is set on failure too
    // and the wait ends at once instead of using up its limit.
    std::exception_ptr failure;
    auto task = [](CatalogMerge* self, bool* done, std::exception_ptr* failure) -> engine::FrameTask {
      try {
        co_await AssetCatalog::MergeCatalog(self->runner_, self->conn(), self->catalog_, self->provider_);
      } catch (...) {
        *failure = std::current_exception();
      }
      *done = true;
    };
    runner_->StartTask(task(this, &done, &failure));
    ASSERT_TRUE(RunUntilDone([&] { return done; }));
    if (failure) std::rethrow_exception(failure);
    // However many frames the merge took, its transaction must be closed by the time the task
    // ends.
    EXPECT_FALSE(conn().IsInTransaction());
  }

  // A bundle name alone does not identify the stock row: a user's copy and an imported character
  // can share it. The stock row is the one that is not custom and has a null or empty RemoteIdent.
  std::optional<Character> StockCharacter(const std::string& bundle) {
    for (auto& c : conn().Table<Character>().Where(&Character::BundleName, bundle).ToList()) {
      if (!c.IsCustom && (!c.RemoteIdent || c.RemoteIdent->empty())) return c;
    }
    return std::nullopt;
  }
  // Gives one name per membership row, so a membership stored twice shows up as a repeated name
  // and fails the comparison. Each membership must point at an existing playset, since the result
  // of Find is dereferenced.
  std::vector<std::string> PlaysetsOf(const Character& c) {
    std::vector<std::string> names;
    for (auto& m : conn().Table<CharacterPlaysetMembership>().Where(&CharacterPlaysetMembership::CharacterId, c.Id).ToList()) {
      names.push_back(*conn().Find<Playset>(m.PlaySetId)->HumanReadableName_en);
    }
    return names;
  }

  AssetCatalog catalog_;
  std::shared_ptr<IAssetProvider> provider_;
};

// What a merge should leave for one stock bundle. When present is false, the tests do not look at
// hidden and playsets.
struct CharacterExpectation {
  const char* bundle;
  bool present;
  bool hidden;
  std::vector<std::string> playsets;
};

const std::vector<CharacterExpectation> kCharacters = {
    {"character/robo", true, false, {"Heroes"}},
    {"character/kit", true, true, {"Animals"}},
    {"character/blob", true, false, {}},
    {"character/dummy", false, false, {}},  // development-only: not in a release build
};

TEST_F(CatalogMerge, FreshDatabaseGetsEveryReleaseEntry) {
  // Fixes the build kind for this test, so the result does not depend on how the tests were
  // compiled.
  Skitmaster::DebugBuild::ScopedOverride release(false);
  engine::testing::LogCapture log;
  Merge();
  for (const auto& e : kCharacters) {
    auto row = StockCharacter(e.bundle);
    ASSERT_EQ(row.has_value(), e.present) << e.bundle;
    if (!row) continue;
    EXPECT_EQ(row->IsHidden, e.hidden) << e.bundle;
    EXPECT_EQ(PlaysetsOf(*row), e.playsets) << e.bundle;
    EXPECT_TRUE(log.Contains(LogType::Info, std::string("Adding new character: ") + e.bundle));
    EXPECT_NE(row->AddedTime, SQLite::ZeroDate);
  }
  // Four catalog entries less the development-only dummy.
  EXPECT_EQ(conn().Table<Character>().Count(), 3);
  EXPECT_TRUE(log.Contains(LogType::Info, "Adding new background location: beach"));

  // Playsets: listed ones with their keys, a character-only one with key 0.
  auto playset = [&](const char* name) { return conn().Table<Playset>().Where(&Playset::HumanReadableName_en, std::string(name)).FirstOrDefault(); };
  ASSERT_TRUE(playset("Animals"));
  EXPECT_EQ(playset("Animals")->UISortKey, 0.0f);
  EXPECT_EQ(playset("Heroes")->UISortKey, 2.0f);
  ASSERT_TRUE(AssetCatalog::GetMyCreationsPlayset(conn()));
  EXPECT_EQ(AssetCatalog::GetMyCreationsPlayset(conn())->UISortKey, 100.0f);

  // The empty setting stays hidden; the development-only one is left out.
  auto bg = [&](const char* b) { return conn().Table<Background>().Where(&Background::BundleName, std::string(b)).FirstOrDefault(); };
  EXPECT_TRUE(bg("background/empty")->IsHidden);
  EXPECT_FALSE(bg("background/beach")->IsHidden);
  EXPECT_EQ(bg("background/beach")->HumanReadableName_en, "Sunny Beach");
  EXPECT_EQ(bg("background/beach")->PlaysetName, "Outdoors");
  EXPECT_FALSE(bg("background/debug"));

  // Only the genres whose bundles load; scene types in arc order.
  auto genres = conn().Table<Genre>().ToList();
  ASSERT_EQ(genres.size(), 2u);
  auto space = conn().Table<Genre>().Where(&Genre::HumanReadableTitle_en, std::string("Space")).FirstOrDefault();
  ASSERT_TRUE(space);
  EXPECT_EQ(space->BundleName, "genres/space");
  // From [1, 0.5, 0]: 0.5 * 255 = 127.5 is cut to 127, which is 7F.
  EXPECT_EQ(space->BackgroundLightHexColor, "#FF7F00");
  EXPECT_EQ(space->BackgroundDarkHexColor, "#102030");
  // From [2, -1, 0.5]: 2 is clamped to 1 and gives FF, -1 is clamped to 0 and gives 00, and 0.5
  // gives 7F.
  EXPECT_EQ(space->ButtonLightHexColor, "#FF007F");
  auto types = conn().Table<SceneType>().Where(&SceneType::Genre, space->Id).OrderBy(&SceneType::StartIndex).ToList();
  ASSERT_EQ(types.size(), 3u);
  EXPECT_EQ(types[0].HumanReadableTitle_en, "Blast Off");
  // StartIndex is the zero-based position in the prefab's list, so the third title has 2.
  EXPECT_EQ(types[2].StartIndex, 2);
  // The curve colour keeps its alpha, here 0.5 as the final 7F, while the genre colours above are
  // stored without one.
  EXPECT_EQ(types[1].StoryArcCurveHexColor, "#00FF007F");
  EXPECT_FLOAT_EQ(types[1].StartIntensity, 0.25f);
}

// Merges once to get a database, disturbs it in the ways an old one may differ, then merges again.
// Stock rows must return to the catalog's state under their old ids, and rows the catalog does not
// own must stay as they were.
TEST_F(CatalogMerge, OldDatabaseIsUpdatedInPlaceAndUserRowsAreLeftAlone) {
  Merge();
  // A user's customised copy and an imported character keep the stock bundle
  // name; a development build once left the dummy; the kit lost its hidden
  // flag and the robo gained a second playset.
  Character copy = *StockCharacter("character/robo");
  // Id 0 makes Insert create a new row. The checks at the end look the row up by copy.Id, so they
  // rely on Insert writing the new key back.
  copy.Id = 0, copy.IsCustom = true, copy.HumanReadableName_en = "My Robo", copy.IsHidden = true;
  conn().Insert(copy);
  Character imported = copy;
  // The copy now carries the id of its own row, so it is reset again. With IsCustom false,
  // RemoteIdent is all that tells this row from the stock one.
  imported.Id = 0, imported.IsCustom = false, imported.RemoteIdent = "gallery-42";
  conn().Insert(imported);
  Character dummy;
  dummy.BundleName = "character/dummy", dummy.HumanReadableName_en = "Old Dummy", dummy.IsHidden = true;
  conn().Insert(dummy);
  AssetCatalog::AddCharacterPlaysetMembership(conn(), dummy, *AssetCatalog::GetMyCreationsPlayset(conn()));
  AssetCatalog::AddCharacterPlaysetMembership(conn(), copy, *AssetCatalog::GetMyCreationsPlayset(conn()));
  Character kit = *StockCharacter("character/kit");
  kit.IsHidden = false;
  conn().Update(kit);
  // Robo is now in "Heroes" and "CUSTOM"; the next merge must take it out of "CUSTOM" while the
  // user's copy stays in it.
  AssetCatalog::AddCharacterPlaysetMembership(conn(), *StockCharacter("character/robo"), *AssetCatalog::GetMyCreationsPlayset(conn()));
  auto before = *StockCharacter("character/robo");
  // With the time zeroed, the later check that AddedTime has grown can only pass if the merge
  // fills it in again.
  before.AddedTime = SQLite::ZeroDate;
  conn().Update(before);
  // A genre whose bundle has gone keeps its rows; a second genre may use a
  // scene-type title that another genre has.
  Genre old;
  old.HumanReadableTitle_en = "Castles", old.BundleName = "genres/castles", old.UISortKey = 9;
  conn().Insert(old);
  // The name is listed but no such bundle is written, so loading fails and the row with sort key 9
  // has to survive.
  catalog_._genreBundleNames.push_back("genres/castles");
  // "Home Again" takes the place of "Treasure". The first merge stored three scene types for each
  // of two genres; the second adds one and deletes none, which makes the seven counted at the end.
  WritePrefabBundle("genres/sea", GenrePrefab("Sea", {"Set Sail", "Storm", "Home Again"}, 2));
  // Counted after the setup and just before the second merge, so any row that merge adds or drops
  // in these tables shows.
  const int backgrounds = conn().Table<Background>().Count();
  const int playsets = conn().Table<Playset>().Count();

  engine::testing::LogCapture log;
  Merge();
  // This text begins both the character and the background message of a first merge, so one check
  // covers both.
  EXPECT_FALSE(log.Contains(LogType::Info, "Adding new"));

  for (const auto& e : kCharacters) {
    if (!e.present) continue;
    auto row = StockCharacter(e.bundle);
    ASSERT_TRUE(row) << e.bundle;
    EXPECT_EQ(row->IsHidden, e.hidden) << e.bundle;
    EXPECT_EQ(PlaysetsOf(*row), e.playsets) << e.bundle;
  }
  EXPECT_GT(StockCharacter("character/robo")->AddedTime, before.AddedTime);
  // The same id proves the row was updated, not deleted and inserted again, which would cut the
  // memberships and other references to it loose.
  EXPECT_EQ(StockCharacter("character/robo")->Id, before.Id);

  auto mine = *conn().Find<Character>(copy.Id);
  EXPECT_EQ(mine.HumanReadableName_en, "My Robo");
  EXPECT_TRUE(mine.IsHidden);
  EXPECT_EQ(PlaysetsOf(mine), std::vector<std::string>{"CUSTOM"});
  EXPECT_EQ(conn().Find<Character>(imported.Id)->HumanReadableName_en, "My Robo");
  auto oldDummy = *conn().Find<Character>(dummy.Id);
  EXPECT_EQ(oldDummy.HumanReadableName_en, "Old Dummy");
  EXPECT_EQ(PlaysetsOf(oldDummy), std::vector<std::string>{"CUSTOM"});

  EXPECT_EQ(conn().Table<Background>().Count(), backgrounds);
  EXPECT_EQ(conn().Table<Playset>().Count(), playsets);
  EXPECT_EQ(conn().Find<Genre>(old.Id)->UISortKey, 9.0f);
  // Space, Sea and the kept Castles.
  EXPECT_EQ(conn().Table<Genre>().Count(), 3);
  // "Home Again" is a scene type of both genres, each with its own row.
  auto homes = conn().Table<SceneType>().Where(&SceneType::HumanReadableTitle_en, std::string("Home Again")).ToList();
  ASSERT_EQ(homes.size(), 2u);
  EXPECT_NE(homes[0].Genre, homes[1].Genre);
  // "Treasure" is no longer listed but keeps its row.
  EXPECT_EQ(conn().Table<SceneType>().Count(), 7);
}

TEST_F(CatalogMerge, DevelopmentBuildMergesDevelopmentEntriesAndKeepsTheEmptySettingHidden) {
  {
    // The override ends with this block; the checks after it read only stored rows, so they do not
    // need it.
    Skitmaster::DebugBuild::ScopedOverride development(true);
    Merge();
  }
  ASSERT_TRUE(StockCharacter("character/dummy"));
  EXPECT_EQ(PlaysetsOf(*StockCharacter("character/dummy")), std::vector<std::string>{"Heroes"});
  // The empty setting's switch is off in every build.
  EXPECT_TRUE(conn().Table<Background>().Where(&Background::BundleName, std::string("background/empty")).FirstOrDefault()->IsHidden);
  EXPECT_TRUE(conn().Table<Background>().Where(&Background::BundleName, std::string("background/debug")).FirstOrDefault());
}

// A genre bundle that cannot be read leaves its genre out, and the log says
// which bundle and why; the other genres merge.
TEST_F(CatalogMerge, EveryGenreBundleThatCannotBeReadIsLoggedByName) {
  // An intact bundle with one asset, from which the damaged ones are made. It is const and
  // changed() works on a copy, so no case inherits the damage of another.
  const auto good = engine::AssetBundle::Write({{"main", engine::AssetKind::Prefab, Bytes(GenrePrefab("Moon", {"Land"}, 3))}});
  auto changed = [&](std::size_t at, std::uint8_t byte) {
    auto out = good;
    out[at] = byte;
    return out;
  };
  // The reasons show what each damaged byte hits: offset 0 the mark, offset 8 the version and
  // offset 12 the asset count. The half file still has all three, so its error can name asset 1 of
  // 1; with the count raised to 2, the first asset reads well and the error names asset 2 of 2.
  struct Case {
    const char* name;
    std::vector<std::uint8_t> bytes;
    const char* reason;
  } cases[] = {
      {"random bytes", {0x13, 0x37, 0x00, 0xFF, 0x42, 0x99, 0x01, 0x02, 0x03, 0x04, 0x05}, "no SKITBNDL mark"},
      {"wrong magic", changed(0, 'X'), "no SKITBNDL mark"},
      {"wrong version", changed(8, 2), "unsupported version 2"},
      {"truncated", std::vector<std::uint8_t>(good.begin(), good.begin() + good.size() / 2), "truncated in asset 1 of 1"},
      {"bad count", changed(12, 2), "truncated in asset 2 of 2"},
      {"empty bundle", engine::AssetBundle::Write({}), "holds no assets"},
      {"damaged prefab", engine::AssetBundle::Write({{"main", engine::AssetKind::Prefab, Bytes("prefab: 1\nroot: [")}}),
       "not valid YAML"},
      {"no genre in it", engine::AssetBundle::Write({{"main", engine::AssetKind::Prefab, Bytes("prefab: 1\nroot: {name: X}")}}),
       "has no GenreBundle component"},
      {"its poster is the genre itself",
       engine::AssetBundle::Write(
           {{"main", engine::AssetKind::Prefab, Bytes(GenrePrefab("Moon", {"Land"}, 3) + "      Poster: main\n")}}),
       "asset reference cycle: genres/moon/main -> genres/moon/main"},
  };
  catalog_._genreBundleNames = {"genres/space", "genres/moon"};
  // All cases share one database. "Space" is stored in the first round and must outlast every
  // later one, and "Moon" must never appear, so one case that wrongly succeeded would also fail
  // those after it.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    WriteFile(BundlePath("genres/moon"), c.bytes);
    // A new capture for each round keeps an earlier case's errors from satisfying this one's
    // checks.
    engine::testing::LogCapture log;
    Merge();
    // Errors are joined into one text, so the bundle name and the reason may come from different
    // messages.
    std::string errors;
    for (const auto& e : log.entries()) {
      if (e.type == LogType::Error) errors += e.message + "\n";
    }
    EXPECT_NE(errors.find("genres/moon"), std::string::npos) << errors;
    EXPECT_NE(errors.find(c.reason), std::string::npos) << errors;
    EXPECT_NE(errors.find("Genre bundle 'genres/moon'"), std::string::npos) << errors;
    EXPECT_TRUE(conn().Table<Genre>().Where(&Genre::HumanReadableTitle_en, std::string("Space")).FirstOrDefault());
    EXPECT_FALSE(conn().Table<Genre>().Where(&Genre::HumanReadableTitle_en, std::string("Moon")).FirstOrDefault());
  }
}

// Genres are told apart by title, so the second "Space" must end in an error and a single row, not
// in two genres. The test leaves open which bundle supplies the row.
TEST_F(CatalogMerge, TwoGenreBundlesWithOneTitleAreLogged) {
  WritePrefabBundle("genres/space2", GenrePrefab("Space", {"Blast Off"}, 5));
  catalog_._genreBundleNames = {"genres/space", "genres/space2"};
  engine::testing::LogCapture log;
  Merge();
  EXPECT_TRUE(log.Contains(LogType::Error, "have the same title 'Space'"));
  ASSERT_EQ(conn().Table<Genre>().Count(), 1);
}

// With no bundle to load, the merge has nothing to wait for. StartTask runs a task up to its first
// suspension, so everything must be finished when it returns; no frame is run here.
TEST_F(CatalogMerge, WithoutGenresTheMergeCommitsInItsFirstStep) {
  catalog_._genreBundleNames.clear();
  std::vector<std::string> trace;
  // Set before MergeCatalog is called, so that the start event is not missed.
  AssetCatalog::s_trace = [&](std::string_view, std::string_view e) { trace.emplace_back(e); };
  auto task = AssetCatalog::MergeCatalog(runner_, conn(), catalog_, provider_);
  auto handle = runner_->StartTask(std::move(task));
  // s_trace is static and the lambda refers to the local trace, so it must be cleared before this
  // test ends.
  AssetCatalog::s_trace = nullptr;
  EXPECT_FALSE(handle.IsRunning());
  EXPECT_FALSE(conn().IsInTransaction());
  // The exact list also rules out any event between start and stop.
  EXPECT_EQ(trace, (std::vector<std::string>{"merge catalog start", "merge catalog stop"}));
  EXPECT_EQ(conn().Table<Character>().Count(), 3);
}

TEST_F(CatalogMerge, LoadAndMergeReadsTheBuiltInCatalogAndRefusesOneItCannotRead) {
  // Whether the merge refused the catalog as unreadable.
  auto run = [&] {
    bool done = false, refused = false;
    auto task = [](Runner* r, bool* done, bool* refused) -> engine::FrameTask {
      try {
        // No provider is needed, because the one catalog that can be read lists no genre bundles.
        auto merge = AssetCatalog::LoadAndMergeCatalog(r, DB::Connection(), nullptr);
        co_await std::move(merge);
      } catch (const UnreadableCatalogException&) {
        *refused = true;
      }
      *done = true;
    };
    runner_->StartTask(task(runner_, &done, &refused));
    EXPECT_TRUE(RunUntilDone([&] { return done; }));
    return refused;
  };
  const std::string whole =
      "prefab: 1\nroot:\n  name: AssetCatalog\n  components:\n    - type: AssetCatalog\n"
      "      playsets:\n        - {name: CUSTOM, uiSortKey: 0}\n"
      "      characters:\n        - {bundleName: character/robo, humanReadableName_en: Robo, playsetName: CUSTOM}\n"
      "      backgrounds: []\n      music: []\n      genreBundleNames: []\n";
  // A missing, empty or cut catalog merges nothing, says so and fails; cut in
  // half, it still parses, and lacks the lists after the cut.
  const std::string cutInHalf = whole.substr(0, whole.size() / 2);
  // Guards the premise of the last case: if edits to the text moved the middle past this list, the
  // expected message would no longer fit.
  ASSERT_EQ(cutInHalf.find("backgrounds"), std::string::npos);
  // The null entry must come first, while no file exists yet; it stands for the missing catalog.
  // The empty string still creates a file, an empty one. The cast gives the list elements a common
  // type.
  for (const char* text : {(const char*)nullptr, "", "prefab: 1\nroot:\n  name: AssetCatalog\n  components:\n    - type: Asset",
                           cutInHalf.c_str()}) {
    if (text) std::ofstream(folder_.root() / "res" / "AssetCatalog.prefab") << text;
    engine::testing::LogCapture missing;
    EXPECT_TRUE(run()) << (text ? text : "none");
    EXPECT_TRUE(missing.Contains(LogType::Error, "The content catalog 'AssetCatalog' cannot be read")) << (text ? text : "none");
    // Compares pointers, not text, which works because cutInHalf is const and its buffer stays
    // put.
    if (text == cutInHalf.c_str()) {
      EXPECT_TRUE(missing.Contains(LogType::Error, "the catalog has no 'backgrounds' list: it is cut short or damaged"));
    }
  }
  // After all the refusals both tables are still empty: "CUSTOM" and Robo stand before the cut, so
  // a merge of the half catalog's readable part would show here.
  EXPECT_EQ(conn().Table<Character>().Count(), 0);
  EXPECT_EQ(conn().Table<Playset>().Count(), 0);

  // Opening the file replaces the cut text, and the temporary stream closes at the end of this
  // statement, so the catalog is complete on disk before run() reads it.
  std::ofstream(folder_.root() / "res" / "AssetCatalog.prefab") << whole;
  engine::testing::LogCapture log;
  EXPECT_FALSE(run());
  EXPECT_TRUE(log.Contains(LogType::Info, "Got catalog with 0 backgrounds, 1 characters."));
  EXPECT_TRUE(StockCharacter("character/robo"));
}

// Each channel is clamped to 0 to 1, multiplied by 255 and cut, not rounded: 0.25 gives 63.75, so
// 3F; 0.999 gives 254.7, so FE; 0.1 gives 25.5, so 19. NaN must come out as 00. The flag decides
// whether alpha is appended, which is why the first and last cases have six digits.
TEST(ColorText, ChannelsAreClampedScaledAndTruncated) {
  struct Case {
    engine::Color color;
    bool alpha;
    const char* text;
  } cases[] = {
      {{1, 1, 1, 1}, false, "#FFFFFF"},
      {{0.5f, 0.25f, 0.999f, 0.0f}, true, "#7F3FFE00"},
      {{-2, 7, 0.1f, 2}, true, "#00FF19FF"},
      {{std::nanf(""), 0, 0, 1}, false, "#000000"},
  };
  for (const auto& c : cases) EXPECT_EQ(AssetCatalog::ColorToHex(c.color, c.alpha), c.text);
}

TEST(MissingAsset, MessageNamesTheRowTypeAndTheContent) {
  // The row type comes from the template argument and is written with a dot, not with "::"; the
  // content name is handed back unchanged.
  MissingAssetException<Genre> e("genres/space");
  EXPECT_STREQ(e.what(), "missing Cartoons.Genre:genres/space");
  EXPECT_EQ(e.GenreBundleName(), "genres/space");
}

}  // namespace
}  // namespace Cartoons::testing
