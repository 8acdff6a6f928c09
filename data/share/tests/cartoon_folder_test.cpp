// A recorded cartoon written to a folder and read into another library:
// the same scenes, scripts, files and looks, the stock content matched by
// name; a folder that names what the library lacks, or that is damaged or
// hostile, leaves neither rows nor files. The test seeding reads such
// folders and test-character documents from the read-only assets.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

#include "data/catalog/asset_catalog.h"
#include "data/db/db.h"
#include "data/share/cartoon_serializer.h"
#include "data/share/character_serializer.h"
#include "data/share/test_seeding.h"
#include "data/share/tests/library_snapshot.h"
#include "data/testing/data_fixture.h"
#include "engine/core/application.h"
#include "engine/testing/engine_fixture.h"
#include "engine/testing/test_files.h"

namespace Cartoons {
namespace {

namespace fs = std::filesystem;
using SQLite::SQLiteConnection;
using engine::testing::TempDir;

using testing::Counts;
using testing::Files;
using testing::ReadText;
using testing::Sql;

// Holds one library at a time. folder_ owns its data folder, NewLibrary replaces it, and conn()
// asks DB::Connection() anew on each call, so no reference is kept across the swap. out_ is
// separate from the library: a cartoon written there outlives NewLibrary and can be read into the
// next one.
class CartoonFolderTest : public ::testing::Test {
 protected:
  SQLiteConnection& conn() { return DB::Connection(); }

  // The catalog's rows: a genre, a setting, a stock character; `shift`
  // puts other rows first so that the ids differ between libraries.
  void AddStockRows(int shift) {
    // Each round pushes the ids of ADVENTURE and Bob up by one. Settings get no filler, so the
    // beach stays the only background row and a plain FirstOrDefault finds it.
    for (int i = 0; i < shift; ++i) {
      Genre other;
      other.HumanReadableTitle_en = "Other " + std::to_string(i);
      conn().Insert(other);
      Character filler;
      filler.BundleName = "characters/filler" + std::to_string(i);
      conn().Insert(filler);
    }
    Genre genre;
    genre.BundleName = "genres/adventure";
    genre.HumanReadableTitle_en = "ADVENTURE";
    conn().Insert(genre);
    Background beach;
    beach.BundleName = "backgrounds/beach/beach";
    beach.HumanReadableName_en = "Beach";
    conn().Insert(beach);
    Character bob;
    bob.BundleName = "characters/bob";
    bob.HumanReadableName_en = "Bob";
    conn().Insert(bob);
  }

  void NewLibrary(int shift) {
    // The old folder must be gone before the new one is built. Assigning directly would construct
    // the new one first and run the old one's destructor after it.
    folder_.reset();
    folder_ = std::make_unique<testing::TempDataFolder>();
    AddStockRows(shift);
  }

  // Two recorded scenes, both with the stock character and a recoloured
  // copy with a photo face; the cartoon.
  Cartoon MakeRecordedCartoon() {
    const int genre = conn().Table<Genre>().Where(&Genre::HumanReadableTitle_en, std::string("ADVENTURE")).FirstOrDefault()->Id;
    const int beach = conn().Table<Background>().FirstOrDefault()->Id;
    // Looked up before the blue copy is inserted, because both share the bundle name and the query
    // could then match either.
    const int bob = conn().Table<Character>().Where(&Character::BundleName, std::string("characters/bob")).FirstOrDefault()->Id;
    Character blue;
    blue.BundleName = "characters/bob";
    blue.HumanReadableName_en = "Blue Bob";
    blue.IsCustom = true;
    conn().Insert(blue);
    // Insert has filled in blue.Id by now, and both edit rows need it. The leading 0 is the row's
    // own id, not yet assigned.
    CharacterCustomColor shirt{0, blue.Id, "Shirt", 0, 0, 255};
    conn().Insert(shirt);
    folder_->Write("custom-characters/face.png", "photo face");
    CharacterTextureReplace face{0, blue.Id, "Face", "custom-characters/face.png"};
    conn().Insert(face);

    Cartoon cartoon;
    cartoon.Title = "The Big Splash";
    cartoon.Director = "Ada";
    cartoon.Guid = "0b7c7a52-4f0e-4c4b-9a40-7d2f00c1a001";
    cartoon.GenreId = genre;
    cartoon.Version = 1;
    conn().Insert(cartoon);
    // The two scenes bring 2 x 3 scene files, 2 x 2 scripts and 2 x 2 thumbnails. With the face
    // picture the cartoon names 15 files in all.
    for (int s = 0; s < 2; ++s) {
      const std::string n = std::to_string(s);
      CartoonScene scene;
      scene.CartoonId = cartoon.Id;
      scene.Index = s;
      scene.BackgroundId = beach;
      scene.MusicThemeId = 1;
      scene.MusicMoodIndex = 2;
      // Gives 0.25 for the first scene and 0.5 for the second, so a mix-up of the scenes shows.
      scene.Intensity = 0.25f * static_cast<float>(s + 1);
      scene.CameraScriptPath = "camera-scripts/cam" + n + ".bin";
      scene.BackgroundScriptPath = "background-scripts/bg" + n + ".bin";
      scene.AudioRecordingPath = "audio-recordings/voice" + n + ".wav";
      // The text of each file contains its own path, so files written under the wrong name can be
      // told apart.
      for (const auto& p : {*scene.CameraScriptPath, *scene.BackgroundScriptPath, *scene.AudioRecordingPath}) {
        folder_->Write(p, "bytes of " + p);
      }
      conn().Insert(scene);
      // Both characters play in both scenes. That makes four scripts for two characters, which
      // lets a test see that a character used twice is exported once.
      for (int who : {bob, blue.Id}) {
        CharacterScript script{0, scene.Id, who, "character-scripts/c" + std::to_string(who) + "-" + n + ".bin"};
        folder_->Write(*script.ScriptPath, "events of " + *script.ScriptPath);
        conn().Insert(script);
      }
      for (int mip = 0; mip < 2; ++mip) {
        Thumbnail t{0, scene.Id, mip, "thumbnails/s" + n + "-" + std::to_string(mip) + ".png"};
        folder_->Write(*t.Path, "picture " + *t.Path);
        conn().Insert(t);
      }
    }
    return cartoon;
  }

  void SetUp() override { NewLibrary(0); }
  void TearDown() override { folder_.reset(); }

  TempDir out_;
  std::unique_ptr<testing::TempDataFolder> folder_;
};

// Writes the cartoon from one library and reads it into another whose genre and character ids are
// shifted. An import that kept the old ids instead of matching the stock content by name would
// link to the fillers.
TEST_F(CartoonFolderTest, ARecordedCartoonGoesToAFolderAndIntoAnotherLibraryWhole) {
  const Cartoon cartoon = MakeRecordedCartoon();
  // Taken before the export and used twice: for the written folder, and for the second library
  // after the import.
  const auto original = Files(folder_->data());
  const std::string path = out_.File("splash");
  CartoonSerializer::Serialize(conn(), cartoon, path, nullptr);

  {
    // The block closes this connection before the folder is listed and read again.
    SQLiteConnection folderDb(fs::path(path) / "database.db");
    EXPECT_EQ(*folderDb.ExecuteScalarInt("pragma user_version;"), 1);
    EXPECT_EQ(folderDb.Table<Cartoon>().Count(), 1);
    EXPECT_EQ(folderDb.Table<CartoonScene>().Count(), 2);
    EXPECT_EQ(folderDb.Table<CharacterScript>().Count(), 4);
    EXPECT_EQ(folderDb.Table<Character>().Count(), 2);  // each character once
    EXPECT_EQ(folderDb.Table<CharacterCustomColor>().Count(), 1);
    EXPECT_EQ(folderDb.Table<Thumbnail>().Count(), 4);
  }
  // Every file the rows name, at its path, and nothing else.
  auto inFolder = Files(path);
  // The database is the one file in the folder that no row names, so it is taken out before the
  // comparison.
  inFolder.erase("database.db");
  EXPECT_EQ(inFolder, original);
  EXPECT_EQ(CartoonSerializer::GetGuid(path), *cartoon.Guid);

  // The fillers move the ids, so the stock rows are looked up again below; the ids from the first
  // library no longer apply.
  NewLibrary(3);
  const int genre = conn().Table<Genre>().Where(&Genre::HumanReadableTitle_en, std::string("ADVENTURE")).FirstOrDefault()->Id;
  const int bob = conn().Table<Character>().Where(&Character::BundleName, std::string("characters/bob")).FirstOrDefault()->Id;
  const int beach = conn().Table<Background>().FirstOrDefault()->Id;
  const int characters = conn().Table<Character>().Count();
  const int id = CartoonSerializer::Deserialize(conn(), path, nullptr);

  const auto read = *conn().Find<Cartoon>(id);
  EXPECT_EQ(read.Title, "The Big Splash");
  EXPECT_EQ(read.Director, "Ada");
  EXPECT_EQ(read.Guid, cartoon.Guid);
  EXPECT_EQ(read.GenreId, genre);
  // Ordered by Index, so scenes[1] is the second recorded scene with its intensity of 0.25 x 2 =
  // 0.5.
  const auto scenes = conn().Table<CartoonScene>().Where(&CartoonScene::CartoonId, id).OrderBy(&CartoonScene::Index).ToList();
  ASSERT_EQ(scenes.size(), 2u);
  EXPECT_EQ(scenes[1].BackgroundId, beach);
  EXPECT_EQ(scenes[1].MusicThemeId, 1);
  EXPECT_EQ(scenes[1].MusicMoodIndex, 2);
  EXPECT_FLOAT_EQ(scenes[1].Intensity, 0.5f);
  EXPECT_EQ(scenes[1].AudioRecordingPath, "audio-recordings/voice1.wav");
  // The stock character is the library's own; the copy arrives once.
  EXPECT_EQ(conn().Table<Character>().Count(), characters + 1);
  const auto blue = *conn().Table<Character>().Where(&Character::HumanReadableName_en, std::string("Blue Bob")).FirstOrDefault();
  EXPECT_EQ(conn().Table<CharacterCustomColor>().Where(&CharacterCustomColor::CharacterId, blue.Id).Count(), 1);
  // Bob and the copy share a bundle name, so this shows that the shirt colour was not attached to
  // the stock character.
  EXPECT_EQ(conn().Table<CharacterCustomColor>().Where(&CharacterCustomColor::CharacterId, bob).Count(), 0);
  for (const auto& scene : scenes) {
    const auto scripts = conn().Table<CharacterScript>().Where(&CharacterScript::SceneId, scene.Id).ToList();
    ASSERT_EQ(scripts.size(), 2u);
    // MakeRecordedCartoon inserts Bob's script before the copy's in each scene, and the same
    // sequence is expected here.
    EXPECT_EQ(scripts[0].CharacterId, bob);
    EXPECT_EQ(scripts[1].CharacterId, blue.Id);
    EXPECT_EQ(conn().Table<Thumbnail>().Where(&Thumbnail::SceneId, scene.Id).Count(), 2);
  }
  // Covers both directions: no file was lost or renamed on the way, and the import left no extra
  // one.
  EXPECT_EQ(Files(folder_->data()), original);
}

// An existing file and an existing empty folder are both refused as targets, and the checks after
// the loop show that neither was touched.
TEST_F(CartoonFolderTest, AnExistingTargetIsRefusedBeforeAnythingIsWritten) {
  const Cartoon cartoon = MakeRecordedCartoon();
  const std::string file = out_.File("taken"), folder = out_.File("folder");
  std::ofstream(file) << "mine";
  fs::create_directories(folder);
  for (const auto& target : {file, folder}) {
    try {
      CartoonSerializer::Serialize(conn(), cartoon, target, nullptr);
      ADD_FAILURE();
    } catch (const engine::IOException& e) {
      EXPECT_EQ(std::string(e.what()), "path already exists:" + target);
    }
  }
  EXPECT_EQ(ReadText(file), "mine");
  EXPECT_TRUE(fs::is_empty(folder));
  // A failure half way removes the folder it made.
  fs::remove(folder_->data() / "thumbnails/s1-1.png");
  EXPECT_THROW(CartoonSerializer::Serialize(conn(), cartoon, out_.File("half"), nullptr), engine::FileNotFoundException);
  EXPECT_FALSE(fs::exists(out_.File("half")));
}

// One way to spoil a good cartoon folder. The reason is a part of the expected message, not the
// whole of it.
struct FolderChange {
  const char* what;
  std::function<void(const fs::path& folder)> change;
  const char* reason;
};

// Each case spoils its own copy of one good folder in a single way, so a refusal can be traced to
// that change. The library's row counts, files and transaction state are compared around each
// attempt.
TEST_F(CartoonFolderTest, AFolderTheLibraryCannotTakeLeavesNeitherRowsNorFiles) {
  const Cartoon cartoon = MakeRecordedCartoon();
  const std::string good = out_.File("good");
  CartoonSerializer::Serialize(conn(), cartoon, good, nullptr);
  const std::vector<FolderChange> cases = {
      {"a genre the library lacks", [](auto& f) { Sql(f, "update Genre set HumanReadableTitle_en = 'WESTERN'"); },
       "missing Cartoons.Genre:WESTERN"},
      {"a setting the library lacks", [](auto& f) { Sql(f, "update Background set BundleName = 'backgrounds/moon'"); },
       "missing Cartoons.Background:backgrounds/moon"},
      {"a stock character the library lacks",
       [](auto& f) { Sql(f, "update Character set BundleName = 'characters/zed'"); }, "missing Cartoons.Character:characters/zed"},
      {"another version", [](auto& f) { Sql(f, "pragma user_version = 3"); }, "unknown version:3"},
      {"two cartoons", [](auto& f) { Sql(f, "insert into Cartoon (Title) values ('again')"); },
       "database doesn't contain one entry:2"},
      {"a dangling character", [](auto& f) { Sql(f, "update CharacterScript set CharacterId = 999 where Id = 4"); },
       "the script's character 999 has no row"},
      {"a dangling setting", [](auto& f) { Sql(f, "update CartoonScene set BackgroundId = 77"); }, "setting 77 has no row"},
      {"too many scenes",
       [](auto& f) {
         // Six scenes on top of the two recorded ones make 8, one over the limit of 7.
         for (int i = 0; i < 6; ++i) Sql(f, "insert into CartoonScene (CartoonId) values (1)");
       },
       "8 scenes, more than the 7"},
      {"too many scripts",
       [](auto& f) {
         // Scene 2 already has two scripts, so six more bring it to 8, past the limit of 7.
         for (int i = 0; i < 6; ++i) Sql(f, "insert into CharacterScript (SceneId, CharacterId) values (2, 1)");
       },
       "more than the 7"},
      {"a path outside its folder",
       [](auto& f) { Sql(f, "update CartoonScene set AudioRecordingPath = 'database.db-journal' where Id = 2"); },
       "not a file directly in \"audio-recordings\""},
      {"a climbing path",
       [](auto& f) { Sql(f, "update Thumbnail set Path = 'thumbnails/../../../escape.png' where Id = 3"); },
       "not a file directly in"},
      {"a drawn character without its drawing",
       [](auto& f) { Sql(f, "update Character set BundleName = 'character/template' where IsCustom = 1"); },
       "comes without its drawing"},
      {"a file missing from the folder", [](auto& f) { fs::remove(f / "thumbnails/s1-1.png"); }, "missing"},
      {"a database that is not SQLite", [](auto& f) { std::ofstream(f / "database.db") << std::string(500, 'x'); },
       "not a SQLite database"},
  };
  // Made after the export, so the receiving library has other genre and character ids than the one
  // that wrote the folder.
  NewLibrary(1);
  // The drawn template is there: only the missing drawing stops that case.
  Character drawnTemplate;
  drawnTemplate.BundleName = Character::TEMPLATE_BUNDLENAME;
  conn().Insert(drawnTemplate);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // A new directory for each case, so no change carries over into the next.
    TempDir work;
    const fs::path folder = work.File("cartoon");
    fs::copy(good, folder, fs::copy_options::recursive);
    c.change(folder);
    // Both snapshots describe the receiving library, not the spoiled folder, and must be taken
    // before the read.
    const auto counts = Counts(conn());
    const auto files = Files(folder_->data());
    try {
      CartoonSerializer::Deserialize(conn(), folder.string(), nullptr);
      ADD_FAILURE() << "read";
    } catch (const std::exception& e) {
      EXPECT_NE(std::string(e.what()).find(c.reason), std::string::npos) << e.what();
    }
    EXPECT_EQ(Counts(conn()), counts);
    EXPECT_EQ(Files(folder_->data()), files);
    // A transaction left open would also affect each case that follows on this connection.
    EXPECT_FALSE(conn().IsInTransaction());
  }
  // The unspoiled folder still goes in, which shows that the library had all it needed and that no
  // refused attempt left something in the way.
  EXPECT_GT(CartoonSerializer::Deserialize(conn(), good, nullptr), 0);
}

// Seeds twice from the same assets and expects one cartoon and one character. Cartoons are
// recognised by GUID, test characters by display name.
TEST_F(CartoonFolderTest, TestSeedingReadsCartoonsOnceAndTestCharactersByName) {
  const Cartoon cartoon = MakeRecordedCartoon();
  TempDir assets;
  const fs::path root = assets.File("StreamingAssets");
  // Nothing before this line makes the folders above "splash"; the export has to create them.
  CartoonSerializer::Serialize(conn(), cartoon, (root / "TestCartoons" / "splash").string(), nullptr);
  const fs::path chars = root / "TestCustomCharacters" / "robo";
  fs::create_directories(chars / "pictures");
  std::ofstream(chars / "pictures" / "thumb.png") << "robo thumbnail";
  // Some keys do not come out as written: the checks below expect IsHidden to be false despite the
  // true here, and IsCustom to be true although the document leaves it out. The thumbnail has a
  // real file because its path goes through the asset transform.
  std::ofstream(chars / "info.yaml") << R"(Character:
  Id: 41
  BundleName: characters/bob
  ThumbnailName: pictures/thumb.png
  HumanReadableName_en: Robo Bob
  UISortKey: 2.5
  IsHidden: true
Edits:
  CustomColors:
    - RegionName: Shirt
      Red: 255
      Green: 0
      Blue: 0
  TextureReplaces:
    - PieceName: Face
      ReplacementImagePath: custom-characters/robo-face.png
  MixAndMatch: []
)";

  // The library that wrote the cartoon already holds its GUID, so seeding there would skip it. A
  // new library is needed to see the first run insert it.
  NewLibrary(2);
  engine::Application::Config config;
  config.dataPath = folder_->data().string();
  config.cachePath = folder_->cache().string();
  config.streamingAssetsPath = root.string();
  // Uses the paths of the new library's folder, so it has to follow NewLibrary. The seeding finds
  // its source folders through the streaming assets path set here.
  engine::Application::Configure(config);
  // The second run must find everything in place. Both log lines are still expected then, because
  // each is written before the check for an existing row.
  for (int run = 0; run < 2; ++run) {
    engine::testing::LogCapture log;
    DB::AddTestCartoons(conn());
    DB::AddTestCharacters(conn());
    EXPECT_TRUE(log.Contains(engine::LogType::Info, "Loading test cartoon from: " + (root / "TestCartoons" / "splash").string()));
    EXPECT_TRUE(log.Contains(engine::LogType::Info, "Loading test character from: " + chars.string()));
  }
  EXPECT_EQ(conn().Table<Cartoon>().Count(), 1);
  const auto robo = conn().Table<Character>().Where(&Character::HumanReadableName_en, std::string("Robo Bob")).ToList();
  ASSERT_EQ(robo.size(), 1u);
  EXPECT_TRUE(robo[0].IsCustom);
  EXPECT_FALSE(robo[0].IsHidden);
  EXPECT_FLOAT_EQ(robo[0].UISortKey, 2.5f);
  // The transform puts "Characters/" before the path in the document, and the file is expected at
  // that same place in the data folder.
  EXPECT_EQ(robo[0].ThumbnailName, "Characters/pictures/thumb.png");
  EXPECT_EQ(ReadText(folder_->data() / "Characters/pictures/thumb.png"), "robo thumbnail");
  const auto red = conn().Table<CharacterCustomColor>().Where(&CharacterCustomColor::CharacterId, robo[0].Id).ToList();
  ASSERT_EQ(red.size(), 1u);
  EXPECT_EQ(red[0].Red, 255);
  EXPECT_EQ(conn().Table<CharacterTextureReplace>().Where(&CharacterTextureReplace::CharacterId, robo[0].Id).FirstOrDefault()->ReplacementImagePath,
            "custom-characters/robo-face.png");  // as written
}

// Feeds documents with one defect each to the loader and expects a refusal that leaves the row
// counts unchanged, then tries a taken and a free display name.
TEST_F(CartoonFolderTest, ATestCharacterDocumentIsReadStrictly) {
  // Hands paths back unchanged, so the documents here need no files on disk.
  struct NoFiles : CartoonSerializer::IAssetTransform {
    Text Transform(const Text& p) override { return p; }
    void CleanUpOnError() override {}
  } transform;
  auto load = [&](const std::string& text) {
    std::istringstream in(text);
    return CharacterSerializer::YAML::Load(in, conn(), transform);
  };
  // The reason is the part of the message that must appear. The alias case is valid YAML whose
  // second list entry refers back to the first, so it tests a ban and not a syntax error; the
  // 70000-letter name tests the size limit.
  const struct {
    const char* what;
    std::string text;
    const char* reason;
  } cases[] = {
      {"an unknown key", "Character:\n  HumanReadableName_en: A\n  Colour: red\n", "unknown key 'Colour'"},
      {"an unknown top key", "Character:\n  HumanReadableName_en: A\nExtras: 1\n", "unknown key 'Extras'"},
      {"an unknown list", "Character:\n  HumanReadableName_en: A\nEdits:\n  Hats: []\n", "unknown key 'Hats'"},
      {"an alias",
       "Character:\n  HumanReadableName_en: A\nEdits:\n  CustomColors:\n    - &c {RegionName: x}\n    - *c\n",
       "not allowed"},
      {"a key twice", "Character:\n  HumanReadableName_en: A\n  HumanReadableName_en: B\n", "given twice"},
      {"a word for a number", "Character:\n  HumanReadableName_en: A\n  UISortKey: lots\n", "not a number"},
      {"not YAML", "Character: [unclosed\n", "not valid YAML"},
      {"too large", "Character:\n  HumanReadableName_en: " + std::string(70000, 'a') + "\n", "larger than"},
      {"no character", "Edits: {}\n", "no Character"},
  };
  const auto counts = Counts(conn());
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    try {
      load(c.text);
      ADD_FAILURE() << "loaded";
    } catch (const engine::InvalidOperationException& e) {
      EXPECT_NE(std::string(e.what()).find(c.reason), std::string::npos) << e.what();
    }
  }
  // One comparison after the loop is enough, since a row added by any case would still be there.
  EXPECT_EQ(Counts(conn()), counts);
  // A display name that is taken inserts nothing and gives the written id.
  EXPECT_EQ(load("Character:\n  Id: 17\n  HumanReadableName_en: Bob\n"), 17);
  // With no Id in the document, the id given back is 0.
  EXPECT_EQ(load("Character:\n  HumanReadableName_en: Bob\n"), 0);
  EXPECT_EQ(Counts(conn()), counts);
  // For a free name the result is the id of the inserted row, which the lookup below relies on.
  const int id = load("Character:\n  HumanReadableName_en: New\n");
  EXPECT_EQ(conn().Find<Character>(id)->HumanReadableName_en, "New");
}

}  // namespace
}  // namespace Cartoons
