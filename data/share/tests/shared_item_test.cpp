// A recoloured character with a photo face and a drawn setting travel as
// zips from one library into another: the rows come back with the gallery
// identifier, the character joins "IDEA LAB", the pictures arrive under
// fresh names with their bytes. An archive or item that is damaged or
// hostile is refused with its reason, leaving the library's rows, its data
// folder and the cache folder as they were, and the next import works.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <zip.h>

#include <csignal>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>

#include "data/db/db.h"
#include "data/share/character_serializer.h"
#include "data/share/serialize_tool.h"
#include "data/share/temp_directory.h"
#include "data/share/tests/library_snapshot.h"
#include "data/testing/data_fixture.h"
#include "engine/render/png.h"
#include "engine/render/testing/png_declaring.h"
#include "engine/testing/engine_fixture.h"
#include "engine/testing/test_files.h"
#include "platform/zip/zip.h"

namespace Cartoons {
namespace {

namespace fs = std::filesystem;
using SQLite::SQLiteConnection;
using engine::testing::TempDir;

// Encodes a w by h image of one opaque colour, four bytes a pixel, and returns the file's bytes as
// a string that Write and Put can take. Pictures of different colour or size differ in their
// bytes, so a digest shows when two were swapped.
std::string Png(std::uint8_t r, std::uint8_t g, std::uint8_t b, int w = 4, int h = 4) {
  engine::render::Image img{w, h, 4, {}};
  for (int i = 0; i < w * h; ++i) img.pixels.insert(img.pixels.end(), {r, g, b, 255});
  const auto bytes = engine::render::png::Encode(img);
  return {bytes.begin(), bytes.end()};
}

using testing::Counts;
using testing::Files;
using testing::ReadText;
using testing::Sql;

class SharedItemTest : public ::testing::Test {
 protected:
  // Asked for afresh at each use: NewLibrary closes the database, so a reference kept from before
  // it would belong to the old library.
  SQLiteConnection& conn() { return DB::Connection(); }

  // What the catalog merge gives every library.
  void AddStockRows() {
    // An import accepts a bundle name only if it is the drawn template or a stock character's, so
    // without this row "characters/bob" would be refused in the new library.
    Character bob;
    bob.BundleName = "characters/bob";
    bob.ThumbnailName = "characters/bob/thumbnail";
    bob.MedallionName = "characters/bob/medallion";
    bob.HumanReadableName_en = "Bob";
    conn().Insert(bob);
    Background beach;
    beach.BundleName = "backgrounds/beach/beach";
    beach.ThumbnailName = "backgrounds/beach/thumbnail";
    conn().Insert(beach);
  }

  // A recoloured copy of the stock character with a photo face, as the
  // customise screen saves it; its id.
  int MakeCustomCharacter() {
    folder_->Write("custom-characters/thumb-1.png", Png(10, 20, 30));
    folder_->Write("custom-characters/medal-1.png", Png(40, 50, 60));
    folder_->Write("custom-characters/face-1.png", Png(200, 100, 0, 8, 8));
    // No row names this file, though it lies beside the face. The export follows the paths in the
    // rows and so must leave it behind.
    folder_->Write("custom-characters/face-1.picker", "picking mask");
    Character ch;
    ch.BundleName = "characters/bob";
    ch.ThumbnailName = "custom-characters/thumb-1.png";
    ch.MedallionName = "custom-characters/medal-1.png";
    ch.HumanReadableName_en = "Blue Bob";
    ch.IsCustom = true;
    ch.IsHidden = true;  // deleted while a take still uses it
    ch.UISortKey = 3.5f;
    // Insert fills in ch.Id, which the edit rows below need to name their character.
    conn().Insert(ch);
    for (auto [region, r, g, b] : {std::tuple{"Shirt", 0, 0, 255}, std::tuple{"Skin", 250, 200, 150}}) {
      CharacterCustomColor color{0, ch.Id, region, r, g, b};
      conn().Insert(color);
    }
    CharacterTextureReplace face{0, ch.Id, "Face", "custom-characters/face-1.png"};
    conn().Insert(face);
    CharacterMixAndMatch mix{0, ch.Id, "Hat", "characters/fox"};
    conn().Insert(mix);
    return ch.Id;
  }

  int MakeDrawnSetting() {
    // Same colour but 16x9 here and 8x4 for the thumbnail, so the two files have different digests
    // and cannot pass for each other.
    folder_->Write("custom-backgrounds/pic-1.png", Png(0, 200, 255, 16, 9));
    folder_->Write("custom-backgrounds/pic-1-thumb.png", Png(0, 200, 255, 8, 4));
    Background bg;
    bg.BundleName = Background::TEMPLATE_BUNDLENAME;
    bg.ThumbnailName = "custom-backgrounds/pic-1-thumb.png";
    bg.HumanReadableName_en = "My Sea";
    bg.PlaysetName = "CUSTOM";
    conn().Insert(bg);
    // The picture itself is named only in this edit row; the Background row holds just the
    // thumbnail. An export has to follow both tables.
    BackgroundEdit edit{0, bg.Id, "custom-backgrounds/pic-1.png"};
    conn().Insert(edit);
    return bg.Id;
  }

  // A fresh library in place of the current one.
  void NewLibrary() {
    // The old folder must go first. With a plain assignment the new one would be configured before
    // the old destructor ran, and that destructor closes the shared database.
    folder_.reset();
    folder_ = std::make_unique<testing::TempDataFolder>();
    AddStockRows();
  }

  void SetUp() override { NewLibrary(); }
  void TearDown() override { folder_.reset(); }

  // Kept apart from the library's folder, so archives written here outlive NewLibrary and can be
  // imported afterwards.
  TempDir out_;
  std::unique_ptr<testing::TempDataFolder> folder_;
};

// Exports both items, looks into the archive with unzip and through its database, swaps the
// library, imports, and compares the pictures with digests of the originals. Then it imports again
// under the known identifiers, and last exports the imported character and takes it in as a second
// one.
TEST_F(SharedItemTest, ACharacterAndASettingComeBackIntoAnotherLibraryWithTheirPictures) {
  const int charId = MakeCustomCharacter();
  const int bgId = MakeDrawnSetting();
  const std::string charZip = out_.File("bob.zip"), bgZip = out_.File("sea.zip");
  CharacterSerializer::VorloExport(conn(), charId, charZip);
  BackgroundSerializer::VorloExport(conn(), bgId, bgZip);
  // Taken now because NewLibrary deletes these files; the picture check further down looks up each
  // original digest by its old name.
  const auto original = Files(folder_->data());

  // unzip lists the database and the pictures, deflated; no picking mask.
  FILE* p = ::popen(("unzip -v " + charZip).c_str(), "r");
  ASSERT_NE(p, nullptr);
  std::string listing;
  char line[512];
  while (std::fgets(line, sizeof line, p)) listing += line;
  // popen succeeds even when the shell finds no unzip; that failure shows only here, as a non-zero
  // exit status.
  ASSERT_EQ(::pclose(p), 0) << listing;
  for (const char* name : {"database.db", "custom-characters/thumb-1.png", "custom-characters/medal-1.png",
                           "custom-characters/face-1.png"}) {
    EXPECT_NE(listing.find(name), std::string::npos) << name << "\n" << listing;
  }
  EXPECT_EQ(listing.find(".picker"), std::string::npos) << listing;
  // unzip -v prints "Stored" for an entry kept uncompressed and "Defl:" for a deflated one, so
  // even the tiny 4x4 pictures have to be deflated.
  EXPECT_EQ(listing.find("Stored"), std::string::npos) << listing;
  EXPECT_NE(listing.find("Defl:"), std::string::npos) << listing;
  // Only the archives are left: no temporary folder in the cache.
  EXPECT_TRUE(Files(folder_->cache()).empty());

  // The item's own database: one character, its rows pointing at id 1.
  {
    // The block closes the item's database and removes the unpacked copy before the library is
    // swapped.
    TempDir look;
    Vorlo::Zip::UnzipDirectory(charZip, look.File("item"));
    SQLiteConnection item(fs::path(look.File("item")) / "database.db");
    EXPECT_EQ(*item.ExecuteScalarInt("pragma user_version;"), 1);
    EXPECT_EQ(item.Table<Character>().Count(), 1);
    // Shirt and Skin make the 2. A row still naming another id from the old library would drop out
    // of this count.
    EXPECT_EQ(item.Table<CharacterCustomColor>().Where(&CharacterCustomColor::CharacterId, 1).Count(), 2);
    // Membership is not carried in the item; the import makes its own in the receiving library.
    EXPECT_EQ(item.Table<CharacterPlaysetMembership>().Count(), 0);
    EXPECT_EQ(item.Table<Installation>().Count(), 1);
  }

  NewLibrary();
  const auto before = Files(folder_->data());
  // The second of slack keeps the AddedTime check from failing if the stored time is slightly
  // coarser than the clock.
  const auto start = SQLite::UtcNow() - std::chrono::seconds(1);
  const int imported = CharacterSerializer::VorloImport(charZip, conn(), "gallery-bob-1");
  const int importedBg = BackgroundSerializer::VorloImport(bgZip, conn(), "gallery-sea-1");

  const auto ch = *conn().Find<Character>(imported);
  EXPECT_EQ(ch.HumanReadableName_en, "Blue Bob");
  EXPECT_EQ(ch.BundleName, "characters/bob");
  EXPECT_EQ(ch.RemoteIdent, "gallery-bob-1");
  EXPECT_TRUE(ch.IsCustom);
  EXPECT_FALSE(ch.IsHidden);  // visible, though it left hidden
  EXPECT_FLOAT_EQ(ch.UISortKey, 3.5f);
  EXPECT_GE(ch.AddedTime, start);
  const auto colors = conn().Table<CharacterCustomColor>().Where(&CharacterCustomColor::CharacterId, imported).ToList();
  ASSERT_EQ(colors.size(), 2u);
  // The indexes rely on the rows coming back in the order MakeCustomCharacter inserted them, Shirt
  // before Skin.
  EXPECT_EQ(colors[0].RegionName, "Shirt");
  EXPECT_EQ(colors[0].Blue, 255);
  EXPECT_EQ(colors[1].Red, 250);
  EXPECT_EQ(conn().Table<CharacterMixAndMatch>().Where(&CharacterMixAndMatch::CharacterId, imported).Count(), 1);
  const auto face = *conn().Table<CharacterTextureReplace>().Where(&CharacterTextureReplace::CharacterId, imported).FirstOrDefault();
  EXPECT_EQ(face.PieceName, "Face");

  // Pictures: fresh names in their own folders, the same bytes.
  auto picture = [&](const Text& stored, const char* originalName) {
    // An ASSERT inside this lambda leaves only the lambda, so the test goes on with its next
    // check. It also guards the dereferences of the stored path below.
    ASSERT_TRUE(stored);
    EXPECT_NE(*stored, originalName);
    EXPECT_EQ(fs::path(*stored).parent_path(), fs::path(originalName).parent_path());
    EXPECT_EQ(std::hash<std::string>{}(ReadText(folder_->data() / *stored)), original.at(originalName)) << *stored;
  };
  picture(ch.ThumbnailName, "custom-characters/thumb-1.png");
  picture(ch.MedallionName, "custom-characters/medal-1.png");
  picture(face.ReplacementImagePath, "custom-characters/face-1.png");

  // The character is in "IDEA LAB", made by this first import.
  const auto lab = conn().Table<Playset>().Where(&Playset::HumanReadableName_en, std::string("IDEA LAB")).ToList();
  // The new library had no such playset, so exactly one shows that the import created it, and
  // lab[0] can be read.
  ASSERT_EQ(lab.size(), 1u);
  EXPECT_EQ(conn()
                .Table<CharacterPlaysetMembership>()
                .Where(&CharacterPlaysetMembership::CharacterId, imported)
                .Where(&CharacterPlaysetMembership::PlaySetId, lab[0].Id)
                .Count(),
            1);

  const auto bg = *conn().Find<Background>(importedBg);
  EXPECT_EQ(bg.BundleName, Background::TEMPLATE_BUNDLENAME);
  EXPECT_EQ(bg.HumanReadableName_en, "My Sea");
  EXPECT_EQ(bg.RemoteIdent, "gallery-sea-1");
  picture(bg.ThumbnailName, "custom-backgrounds/pic-1-thumb.png");
  const auto edit = *conn().Table<BackgroundEdit>().Where(&BackgroundEdit::BackgroundId, importedBg).FirstOrDefault();
  picture(edit.ReplacementImagePath, "custom-backgrounds/pic-1.png");

  // Exactly those five pictures arrived; nothing is left in the cache.
  EXPECT_EQ(Files(folder_->data()).size(), before.size() + 5);
  EXPECT_TRUE(Files(folder_->cache()).empty());

  // Again, once it was deleted: the row comes back, nothing is opened.
  auto hidden = *conn().Find<Character>(imported);
  hidden.IsHidden = true;
  conn().Update(hidden);
  // Counted after the row was hidden. Showing it again changes no count, which is why IsHidden is
  // checked separately.
  const auto counts = Counts(conn());
  const auto files = Files(folder_->data());
  // The path names no file, so an import that tried to read it would throw. Getting the same id
  // back shows that the identifier is looked up first.
  EXPECT_EQ(CharacterSerializer::VorloImport(out_.File("no-such.zip"), conn(), "gallery-bob-1"), imported);
  EXPECT_FALSE(conn().Find<Character>(imported)->IsHidden);
  EXPECT_EQ(BackgroundSerializer::VorloImport(out_.File("no-such.zip"), conn(), "gallery-sea-1"), importedBg);
  EXPECT_EQ(Counts(conn()), counts);
  EXPECT_EQ(Files(folder_->data()), files);

  // One's own export comes back as a second character (a new identifier).
  const std::string again = out_.File("again.zip");
  CharacterSerializer::VorloExport(conn(), imported, again);
  const int second = CharacterSerializer::VorloImport(again, conn(), "gallery-bob-2");
  EXPECT_NE(second, imported);
  // One membership for each of the two imported characters, while the playset itself is found
  // again instead of being made twice.
  EXPECT_EQ(conn().Table<CharacterPlaysetMembership>().Count(), 2);
  EXPECT_EQ(conn().Table<Playset>().Where(&Playset::HumanReadableName_en, std::string("IDEA LAB")).Count(), 1);
}

// Follows a character with no stock model: its drawing is named in a DrawnCharacter row and lies
// in a folder of its own, beside the thumbnail and medallion that every character here has.
TEST_F(SharedItemTest, ADrawnCharacterTravelsWithItsDrawing) {
  folder_->Write("custom-characters/d-thumb.png", Png(1, 2, 3));
  folder_->Write("custom-characters/d-medal.png", Png(4, 5, 6));
  folder_->Write("drawn-characters/drawing.png", Png(7, 8, 9, 32, 32));
  folder_->Write("drawn-characters/drawing.picker", "mask");
  Character drawn;
  // With the template's name no stock character is needed, but the import then insists on a
  // drawing row.
  drawn.BundleName = Character::TEMPLATE_BUNDLENAME;
  drawn.ThumbnailName = "custom-characters/d-thumb.png";
  drawn.MedallionName = "custom-characters/d-medal.png";
  drawn.HumanReadableName_en = "Squiggle";
  drawn.IsCustom = true;
  conn().Insert(drawn);
  for (int i = 0; i < 2; ++i) {
    CharacterCustomColor color{0, drawn.Id, "Region" + std::to_string(i), 1, 2, 3};
    conn().Insert(color);
  }
  DrawnCharacter drawing{0, drawn.Id, "drawn-characters/drawing.png", 0.35f};
  conn().Insert(drawing);
  const std::string zipPath = out_.File("squiggle.zip");
  CharacterSerializer::VorloExport(conn(), drawn.Id, zipPath);
  std::vector<std::string> names;
  for (const auto& e : Vorlo::Zip::ListEntries(zipPath)) names.push_back(e.name);
  // The comparison covers order as well as content: the database comes first, then the pictures
  // sorted by path, so "d-medal" stands before "d-thumb". The .picker mask must be absent.
  EXPECT_EQ(names, (std::vector<std::string>{"database.db", "custom-characters/d-medal.png",
                                             "custom-characters/d-thumb.png", "drawn-characters/drawing.png"}));
  const auto drawingBytes = Files(folder_->data()).at("drawn-characters/drawing.png");

  NewLibrary();
  const int id = CharacterSerializer::VorloImport(zipPath, conn(), "gallery-squiggle");
  const auto rows = conn().Table<DrawnCharacter>().Where(&DrawnCharacter::CharacterId, id).ToList();
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_FLOAT_EQ(rows[0].ExtrudeAmount, 0.35f);
  ASSERT_TRUE(rows[0].ImagePath);
  EXPECT_EQ(fs::path(*rows[0].ImagePath).parent_path(), "drawn-characters");
  EXPECT_NE(*rows[0].ImagePath, "drawn-characters/drawing.png");
  // at() throws if the row names a file that did not arrive, so this checks both that the copy
  // exists and that its bytes are the same.
  EXPECT_EQ(Files(folder_->data()).at(*rows[0].ImagePath), drawingBytes);
  EXPECT_EQ(conn().Table<CharacterCustomColor>().Where(&CharacterCustomColor::CharacterId, id).Count(), 2);
}

// Three ways for an export to fail: no such row, a row whose picture is gone, and an output folder
// whose path is taken by a file.
TEST_F(SharedItemTest, AnExportOfAMissingRowOrOverAFileFailsAndLeavesNoArchive) {
  const int charId = MakeCustomCharacter();
  EXPECT_THROW(CharacterSerializer::VorloExport(conn(), charId + 100, out_.File("none.zip")), engine::MissingException);
  // The row still names the medallion, so the export fails part-way, after it has begun gathering
  // the item. Neither an archive nor a temporary folder may remain.
  fs::remove(folder_->data() / "custom-characters/medal-1.png");
  EXPECT_THROW(CharacterSerializer::VorloExport(conn(), charId, out_.File("none.zip")), engine::FileNotFoundException);
  EXPECT_FALSE(fs::exists(out_.File("none.zip")));
  EXPECT_TRUE(Files(folder_->cache()).empty());
  const std::string file = out_.File("taken");
  std::ofstream(file) << "x";
  // Written as try and catch because the whole message is compared; ADD_FAILURE covers the case
  // where nothing is thrown.
  try {
    SerializeTool::SetupSerializeOutputDirectory(file);
    ADD_FAILURE();
  } catch (const engine::ArgumentException& e) {
    EXPECT_EQ(std::string(e.what()), "file already exists at path:" + file);
  }
}

// --- Hostile items ---------------------------------------------------------------------

// The exported character as an item folder, changed by a case and zipped.
struct ItemChange {
  // Names the case in the trace. For the archive cases the loop also compares this text to choose
  // how the zip is built, so a renamed case has to be renamed there too.
  const char* what;
  // Works on the case's own copy of the item. It is empty for the archive cases; calling an empty
  // std::function throws, so each of those needs its own branch in the loop.
  std::function<void(const fs::path& item)> change;
  // A piece of the expected exception text. It shows the item was refused for this reason and not
  // for some earlier one.
  const char* reason;
  std::string remoteIdent = "gallery-x";
};

// Makes missing parent folders and replaces a file that is already there, so cases use it both to
// add files and to overwrite good ones.
void Put(const fs::path& file, const std::string& bytes) {
  fs::create_directories(file.parent_path());
  std::ofstream(file, std::ios::binary) << bytes;
}

// An archive written entry by entry with libzip, names as they stand.
void RawZip(const std::string& zipPath, const fs::path& item, const std::vector<std::pair<std::string, std::string>>& extra,
            mode_t extraMode = S_IFREG | 0644) {
  // libzip is used directly because entries such as a name with ".." in it cannot come from
  // zipping a real folder.
  zip_t* za = zip_open(zipPath.c_str(), ZIP_CREATE | ZIP_TRUNCATE, nullptr);
  std::vector<std::string> keep;
  // libzip is handed pointers into these strings and reads them only in zip_close. If the vector
  // grew, the strings would move, and a short one keeps its bytes inside the object, so its
  // pointer would go stale. At most 64 entries fit without growth; an item here has a handful.
  keep.reserve(64);
  auto add = [&](const std::string& name, std::string bytes, mode_t mode) {
    keep.push_back(std::move(bytes));
    zip_source_t* src = zip_source_buffer(za, keep.back().data(), keep.back().size(), 0);
    const auto i = static_cast<zip_uint64_t>(zip_file_add(za, name.c_str(), src, ZIP_FL_ENC_RAW));
    // The Unix mode sits in the upper 16 bits of the attributes. S_IFLNK | 0777 is 0xA1FF, stored
    // as 0xA1FF0000, which marks the entry as a symlink whose bytes are its target.
    zip_file_set_external_attributes(za, i, 0, ZIP_OPSYS_UNIX, static_cast<zip_uint32_t>(mode) << 16);
  };
  for (const auto& e : fs::recursive_directory_iterator(item)) {
    if (!e.is_directory()) add(fs::relative(e.path(), item).generic_string(), ReadText(e.path()), S_IFREG | 0644);
  }
  for (const auto& [name, bytes] : extra) add(name, bytes, extraMode);
  // The archive is written here, so keep must still be alive at this point.
  zip_close(za);
}

// One good item folder is made once. Each case copies it, spoils the copy in one way, zips it and
// imports it into the same library, then compares rows, data folder, cache and transaction state
// with what they were just before.
TEST_F(SharedItemTest, AHostileItemIsRefusedLeavingTheLibraryAsItWasAndTheNextImportWorks) {
  const int charId = MakeCustomCharacter();
  const fs::path good = out_.File("good");
  {
    // Serialize with this transform leaves the item as a plain folder, where VorloExport would
    // give a finished archive; the cases need files they can change.
    SerializeTool::CopyingAssetTransform copy(folder_->data().string(), good.string());
    CharacterSerializer::Serialize(conn(), charId, good.string(), copy);
  }
  const auto bomb = [](std::size_t bytes) { return std::string(bytes, '\0'); };
  const std::vector<ItemChange> cases = {
      // The archive.
      {"an entry that climbs out", {}, "\"..\" component"},
      {"a symlink entry", {}, "symlink"},
      {"a bomb", {}, "inflates to"},
      {"a truncated archive", {}, "not a readable ZIP archive"},
      // The database.
      {"a journal beside the database", [](auto& i) { Put(i / "database.db-journal", "journal"); }, "database.db-journal"},
      {"a WAL beside the database", [](auto& i) { Put(i / "database.db-wal", "wal"); }, "database.db-wal"},
      {"no database", [](auto& i) { fs::remove(i / "database.db"); }, "cannot open"},
      {"a database that is not SQLite", [](auto& i) { Put(i / "database.db", std::string(3000, 'z')); }, "not a SQLite database"},
      {"another version", [](auto& i) { Sql(i, "pragma user_version = 2"); }, "unknown database version:2"},
      {"damaged pages",
       [](auto& i) {
         Sql(i, "create table Filler (x)");
         // Twenty rows of 1000 random bytes add about 20 KB, so the place overwritten below lies
         // well inside the file.
         for (int k = 0; k < 20; ++k) Sql(i, "insert into Filler values (randomblob(1000))");
         // Opening for both reading and writing keeps the content; an output stream alone would
         // empty the file.
         std::fstream f(i / "database.db", std::ios::in | std::ios::out | std::ios::binary);
         // With 4096-byte pages, offset 8192 is the start of the third page, and the 3000 bytes of
         // junk cover it up to offset 11191.
         f.seekp(4096 * 2);  // a page's header
         const std::string junk(3000, '\x55');
         f.write(junk.data(), static_cast<std::streamsize>(junk.size()));
       },
       "refused the database"},
      {"a missing table", [](auto& i) { Sql(i, "drop table CharacterTextureReplace"); }, "no table CharacterTextureReplace"},
      {"a view in place of a table",
       [](auto& i) {
         // The view still answers a select under the old name with the same rows, so only a check
         // of the object's kind can tell it from the table.
         Sql(i, "alter table CharacterMixAndMatch rename to Old");
         Sql(i, "create view CharacterMixAndMatch as select * from Old");
       },
       "no table CharacterMixAndMatch"},
      {"a missing column", [](auto& i) { Sql(i, "alter table Character drop column MedallionName"); }, "no column MedallionName"},
      {"two characters", [](auto& i) { Sql(i, "insert into Character (BundleName) values ('characters/bob')"); },
       "database doesn't contain one entry:2"},
      {"no character", [](auto& i) { Sql(i, "delete from Character"); }, "database doesn't contain one entry:0"},
      {"huge edit tables",
       [](auto& i) {
         // With the Shirt and Skin rows already there this makes 72, over the limit of 64.
         for (int k = 0; k < 70; ++k) Sql(i, "insert into CharacterCustomColor (CharacterId, RegionName) values (1, 'x')");
       },
       "more than 64 rows in CharacterCustomColor"},
      // The rows.
      {"an unknown bundle", [](auto& i) { Sql(i, "update Character set BundleName = 'characters/stranger'"); },
       "neither the drawn template nor a stock character"},
      {"an absolute path", [](auto& i) { Sql(i, "update Character set ThumbnailName = '/etc/passwd'"); }, "not a file directly in"},
      {"a climbing path",
       [](auto& i) { Sql(i, "update CharacterTextureReplace set ReplacementImagePath = 'custom-characters/../database.db'"); },
       "not a file directly in"},
      {"a path into another folder",
       [](auto& i) {
         // A real PNG that exists in the item, so the folder is the only thing wrong with the
         // path.
         Put(i / "thumbnails" / "t.png", Png(1, 2, 3));
         Sql(i, "update Character set MedallionName = 'thumbnails/t.png'");
       },
       "not a file directly in \"custom-characters\""},
      {"a path naming the journal", [](auto& i) { Sql(i, "update Character set MedallionName = 'database.db-journal'"); },
       "not a file directly in"},
      {"no path", [](auto& i) { Sql(i, "update Character set ThumbnailName = null"); }, "names no file"},
      {"a missing picture", [](auto& i) { fs::remove(i / "custom-characters" / "face-1.png"); }, "missing"},
      {"a picture that is not a PNG", [](auto& i) { Put(i / "custom-characters" / "face-1.png", "GIF89a not a png"); },
       "not one the app reads"},
      {"a picture whose header is too large",
       [](auto& i) {
         // At four bytes a pixel, 30000x30000 would take 3.6 GB once decoded, so the size has to
         // be refused from the header alone.
         const auto bytes = engine::render::testing::PngDeclaring(30000, 30000);
         Put(i / "custom-characters" / "thumb-1.png", std::string(bytes.begin(), bytes.end()));
       },
       "larger than the 330x440"},
      {"a cut picture",
       [](auto& i) {
         // Its header whole, its pixels cut short.
         const fs::path face = i / "custom-characters" / "face-1.png";
         Put(face, Png(200, 100, 0, 256, 256));
         // A PNG ends with a 12-byte IEND chunk, so cutting 30 bytes goes past it into the data
         // before.
         fs::resize_file(face, fs::file_size(face) - 30);
       },
       "not one the app reads"},
      {"a medallion larger than a medallion",
       [](auto& i) { Put(i / "custom-characters" / "medal-1.png", Png(9, 9, 9, 600, 600)); }, "larger than the 512x512"},
      {"a drawn character without its drawing",
       [](auto& i) { Sql(i, "update Character set BundleName = 'character/template'"); }, "holds no drawing"},
      {"an id beyond 32 bits",
       // Cut to 32 bits, it would be the id its edit rows name.
       [](auto& i) { Sql(i, "update Character set Id = Id + 4294967296"); }, "out of the range of the app's ids"},
      {"an empty remote identifier", [](auto&) {}, "remote identifier", ""},
  };
  int n = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Each case under its own identifier: a known one would not be opened.
    const std::string remoteIdent = c.remoteIdent.empty() ? "" : c.remoteIdent + std::to_string(++n);
    // A fresh folder for each case, so damage done by one does not reach the next.
    TempDir work;
    const fs::path item = work.File("item");
    fs::copy(good, item, fs::copy_options::recursive);
    const std::string zipPath = work.File("item.zip");
    // Held as a std::string so that the comparisons below compare text and not pointers.
    const std::string what = c.what;
    if (what == "an entry that climbs out") {
      // The first ".." returns to the item's root and the second leaves it, so the file would land
      // beside the unpacking folder.
      RawZip(zipPath, item, {{"custom-characters/../../evil.png", "x"}});
    } else if (what == "a symlink entry") {
      RawZip(zipPath, item, {{"custom-characters/link.png", "/etc/passwd"}}, S_IFLNK | 0777);
    } else if (what == "a bomb") {
      // 40u << 20 is 41,943,040 zero bytes, which deflate to a very small part of that.
      Put(item / "custom-characters" / "bomb.png", bomb(40u << 20));
      Vorlo::Zip::ZipDirectory(item.string(), zipPath, 1);
    } else if (what == "a truncated archive") {
      Vorlo::Zip::ZipDirectory(item.string(), zipPath, 1);
      // A ZIP keeps its directory and end record last; without them a reader cannot find the
      // entries.
      fs::resize_file(zipPath, fs::file_size(zipPath) - 100);
    } else {
      c.change(item);
      Vorlo::Zip::ZipDirectory(item.string(), zipPath, 1);
    }
    const auto counts = Counts(conn());
    const auto files = Files(folder_->data());
    try {
      CharacterSerializer::VorloImport(zipPath, conn(), remoteIdent);
      ADD_FAILURE() << "imported";
    } catch (const std::exception& e) {
      // The type of the exception is left open; only its text is compared.
      EXPECT_NE(std::string(e.what()).find(c.reason), std::string::npos) << e.what();
    }
    EXPECT_EQ(Counts(conn()), counts);
    EXPECT_EQ(Files(folder_->data()), files);
    EXPECT_TRUE(Files(folder_->cache()).empty());
    // A transaction left open with nothing in it would not change the counts, so it is asked about
    // on its own.
    EXPECT_FALSE(conn().IsInTransaction());
  }
  // And then a good one goes in.
  const std::string goodZip = out_.File("good.zip");
  // The unchanged folder goes in, which shows that the refusals came from the changes and that the
  // library still works after them.
  Vorlo::Zip::ZipDirectory(good.string(), goodZip, 1);
  const int id = CharacterSerializer::VorloImport(goodZip, conn(), "gallery-good");
  EXPECT_EQ(conn().Find<Character>(id)->RemoteIdent, "gallery-good");
}

// Uses a transform that passes the first pictures on to a real copier and then throws, so the
// import has copies of its own to take back.
TEST_F(SharedItemTest, AFailureAfterTheFirstPictureWasCopiedTakesItsCopiesBack) {
  // The thumbnail and medallion are in the data folder when the face's copy
  // fails: the import still leaves nothing.
  const int charId = MakeCustomCharacter();
  const fs::path item = out_.File("item");
  SerializeTool::CopyingAssetTransform copy(folder_->data().string(), item.string());
  CharacterSerializer::Serialize(conn(), charId, item.string(), copy);
  NewLibrary();
  const auto counts = Counts(conn());
  const auto files = Files(folder_->data());
  // Reads from the item folder made above and not from the import's unpacked copy; both hold the
  // same relative paths.
  SerializeTool::CopyingAssetTransform into(item.string(), folder_->data().string(), true);
  struct Failing : CartoonSerializer::IAssetTransform {
    SerializeTool::CopyingAssetTransform* inner;
    int calls = 0;
    Text Transform(const Text& p) override {
      // The thumbnail is call 1 and the medallion call 2; the face is call 3 and throws before
      // anything of it is copied. The count depends on the import asking in that order.
      if (++calls == 3) throw engine::IOException("the disk is full");
      return inner->Transform(p);
    }
    // The inner transform knows which files it made, so without this call the two copies would
    // stay in the data folder.
    void CleanUpOnError() override { inner->CleanUpOnError(); }
  } failing;
  failing.inner = &into;
  const std::string zipPath = out_.File("item.zip");
  Vorlo::Zip::ZipDirectory(item.string(), zipPath, 1);
  EXPECT_THROW(CharacterSerializer::VorloImport(zipPath, conn(), "gallery-x", &failing), engine::IOException);
  EXPECT_EQ(Counts(conn()), counts);
  EXPECT_EQ(Files(folder_->data()), files);
  // With no transform given the import uses its own. The identifier can be used again because the
  // failed attempt left no row.
  EXPECT_GT(CharacterSerializer::VorloImport(zipPath, conn(), "gallery-x"), 0);
}

TEST_F(SharedItemTest, ADiskThatFillsDuringTheDrawingsCopyLeavesNoPartOfItAndTheRetryWorks) {
  // A drawing of noise, too big to pack small.
  engine::render::Image noise{256, 256, 4, {}};
  // A fixed seed gives the same picture in every run. The top byte of each step is used because
  // the low bits of such a generator repeat in short cycles. The 262,144 bytes hardly compress, so
  // the PNG is far larger than the 16 KiB limit below.
  std::uint32_t seed = 7;
  for (int i = 0; i < 256 * 256 * 4; ++i) {
    seed = seed * 1664525u + 1013904223u;
    noise.pixels.push_back(static_cast<std::uint8_t>(seed >> 24));
  }
  const auto drawingBytes = engine::render::png::Encode(noise);
  folder_->Write("custom-characters/d-thumb.png", Png(1, 2, 3));
  folder_->Write("custom-characters/d-medal.png", Png(4, 5, 6));
  folder_->Write("drawn-characters/drawing.png", std::string(drawingBytes.begin(), drawingBytes.end()));
  Character drawn;
  drawn.BundleName = Character::TEMPLATE_BUNDLENAME;
  drawn.ThumbnailName = "custom-characters/d-thumb.png";
  drawn.MedallionName = "custom-characters/d-medal.png";
  drawn.IsCustom = true;
  conn().Insert(drawn);
  DrawnCharacter drawing{0, drawn.Id, "drawn-characters/drawing.png", 1.0f};
  conn().Insert(drawing);
  const std::string zipPath = out_.File("drawn.zip");
  CharacterSerializer::VorloExport(conn(), drawn.Id, zipPath);

  NewLibrary();
  const auto counts = Counts(conn());
  const auto files = Files(folder_->data());
  // The drawing's copy into the data folder meets a full disk part-way: no
  // file may grow past 16 KiB while it runs. The copy reads the item from
  // the import's own temporary folder in the cache.
  struct FullDisk : CartoonSerializer::IAssetTransform {
    fs::path cache, data;
    std::unique_ptr<SerializeTool::CopyingAssetTransform> inner;
    Text Transform(const Text& p) override {
      // Made at the first call, since the import's temporary folder does not exist before the
      // import runs. The folder in the cache that holds a database.db is the unpacked item.
      if (!inner) {
        for (const auto& e : fs::directory_iterator(cache)) {
          if (fs::exists(e.path() / "database.db")) {
            inner = std::make_unique<SerializeTool::CopyingAssetTransform>(e.path().string(), data.string(), true);
          }
        }
      }
      // rfind from position 0 matches only at the start of the path. A null path, the thumbnail
      // and the medallion are thus handled without the limit.
      if (!p || p->rfind("drawn-characters/", 0) != 0) return inner->Transform(p);
      // Writing past the limit raises SIGXFSZ, which ends the process by default. Ignored, it lets
      // the write fail with an error, as on a full disk.
      std::signal(SIGXFSZ, SIG_IGN);
      rlimit old{};
      getrlimit(RLIMIT_FSIZE, &old);
      rlimit small = old;
      // 16 << 10 is 16,384 bytes. Only the soft limit is lowered; the hard one stays, so the
      // process may raise the soft one again.
      small.rlim_cur = 16 << 10;
      setrlimit(RLIMIT_FSIZE, &small);
      struct Restore {
        rlimit old;
        // Runs when the copy throws as well, so cleaning up and the retry are not held to the
        // small limit.
        ~Restore() { setrlimit(RLIMIT_FSIZE, &old); }
      } restore{old};
      return inner->Transform(p);
    }
    void CleanUpOnError() override {
      // There is no inner transform if the import fails before it asks for its first picture.
      if (inner) inner->CleanUpOnError();
    }
  } full;
  full.cache = folder_->cache();
  full.data = folder_->data();
  EXPECT_ANY_THROW(CharacterSerializer::VorloImport(zipPath, conn(), "gallery-drawn", &full));
  EXPECT_EQ(Counts(conn()), counts);
  EXPECT_EQ(Files(folder_->data()), files) << "a part of the drawing stayed";

  // With room again, the same item goes in whole.
  const int id = CharacterSerializer::VorloImport(zipPath, conn(), "gallery-drawn");
  const auto rows = conn().Table<DrawnCharacter>().Where(&DrawnCharacter::CharacterId, id).ToList();
  ASSERT_EQ(rows.size(), 1u);
  // Compared with the encoder's own output, so a drawing cut short at the limit would not match.
  EXPECT_EQ(Files(folder_->data()).at(*rows[0].ImagePath),
            std::hash<std::string>{}(std::string(drawingBytes.begin(), drawingBytes.end())));
}

TEST(TempDirectoryTest, ItIsMadeByItsUserAndGoesWithEverythingInIt) {
  // Sets the application's cache path, under which TempDirectory places its folder.
  testing::TempDataFolder folder;
  std::string path;
  {
    TempDirectory temp;
    path = temp.Path();
    EXPECT_EQ(fs::path(path).parent_path(), folder.cache());
    EXPECT_EQ(fs::path(path).filename().string().size(), 36u);
    // The constructor only picks a path; creating the folder is left to the code that uses it.
    EXPECT_FALSE(fs::exists(path));
    // Nested folders with a file inside, so the removal has to be recursive.
    fs::create_directories(fs::path(path) / "a" / "b");
    std::ofstream(fs::path(path) / "a" / "b" / "c.png") << "c";
  }
  EXPECT_FALSE(fs::exists(path));
  TempDirectory other;
  EXPECT_NE(other.Path(), path);
}

}  // namespace
}  // namespace Cartoons
