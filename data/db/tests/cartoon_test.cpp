/*
 * Tests the cartoon rows together with the files they name, on a temporary data folder and a real
 * database. The usual path is to build a cartoon and scenes with NewCartoon and NewScene, give
 * scenes a take with Record, change them through the methods under test, and then compare rows,
 * files and log. Lists of files are taken with FilesOf before a deletion, because the rows that
 * name them are gone afterwards. Two tests make the database refuse updates with a trigger, to
 * show that a failed edit leaves things as they were.
 */
#include <gtest/gtest.h>

#include <random>

// Rows are built with designated initializers naming only what a test needs.
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"

#include <fstream>
#include <regex>

#include "data/db/cartoon_methods.h"
#include "data/db/cartoon_store.h"
#include "data/db/cartoon_tool.h"
#include "data/db/character_methods.h"
#include "data/db/data_files.h"
#include "data/db/db.h"
#include "data/testing/data_fixture.h"
#include "engine/audio/audio_clip.h"
#include "engine/media/wav_file.h"
#include "engine/testing/engine_fixture.h"
#include "engine/testing/test_files.h"
#include "framework/sound/wav.h"

namespace Cartoons {
namespace {

using engine::LogType;
using engine::testing::LogCapture;

// A WAV header for `seconds` of 16-bit mono audio at 8000 Hz (no samples).
std::string WavHeader(float seconds) {
  // 16-bit mono at 8000 Hz is 16000 bytes a second, so 2.5 seconds give 40000 bytes. The header
  // announces samples that the file does not have; that is enough for the tests that read a
  // scene's length from it.
  const auto h = engine::media::EncodeWavHeader(1, 8000, static_cast<std::uint32_t>(seconds * 16000));
  return std::string(h.begin(), h.end());
}

class CartoonData : public ::testing::Test {
 protected:
  SQLite::SQLiteConnection& conn() { return DB::Connection(); }

  // The date is moved back before the insert, so cartoons get a known order by age without
  // waiting; ModificationDate stays at the present.
  Cartoon NewCartoon(int secondsAgo = 0) {
    Genre genre;
    genre.Id = 1;
    Cartoon c = CartoonTool::MakeNewCartoon(genre);
    c.CreationDate -= std::chrono::seconds{secondsAgo};
    conn().Insert(c);
    return c;
  }
  // The index is stored as given, with no check against the scenes already there, so a test can
  // make gaps in the numbering.
  CartoonScene NewScene(const Cartoon& cartoon, int index) {
    SceneType type;
    type.Id = 1;
    type.StartIntensity = 0.5f;
    CartoonScene s = CartoonTool::MakeNewScene(cartoon.Id, type, index);
    conn().Insert(s);
    return s;
  }
  // Records a take for the scene: voice, event files, one script per
  // character, two thumbnails and a video, every file written.
  void Record(CartoonScene& s, const std::vector<int>& characters = {}) {
    // The scene comes by reference because the new paths must reach the caller's object as well as
    // the row. With no characters this makes six files: the voice, two event files, two thumbnails
    // and a video. Each entry in the list adds a script, and an id listed twice adds two.
    s.AudioRecordingPath = NewRelPath("audio-recordings", ".wav");
    folder_.Write(*s.AudioRecordingPath, WavHeader(2.5f));
    s.BackgroundScriptPath = CartoonTool::MakeBackgroundBinRelPath();
    s.CameraScriptPath = CartoonTool::MakeCameraBinRelPath();
    folder_.Write(*s.BackgroundScriptPath);
    folder_.Write(*s.CameraScriptPath);
    conn().Update(s);
    for (int id : characters) {
      auto script = CartoonTool::MakeNewCharacterScript(id, s.Id);
      folder_.Write(*script.ScriptPath);
      CartoonTool::LoggedInsert(conn(), script);
    }
    for (int mip : {0, 1}) {
      Thumbnail t{0, s.Id, mip, NewRelPath("thumbnails", ".png")};
      folder_.Write(*t.Path);
      conn().Insert(t);
    }
    Video v{0, s.Id, NewRelPath("videos", ".mp4")};
    folder_.Write(*v.Path);
    conn().Insert(v);
  }
  // Every file the scene and its rows name.
  std::vector<std::string> FilesOf(const CartoonScene& s) {
    // Reads the script, thumbnail and video rows from the database but the other three paths from
    // the object passed in. In **p the first star follows the pointer and the second opens the
    // optional. The rows must name a path, since the optionals in the later loops are read
    // unchecked.
    std::vector<std::string> files;
    for (auto* p : {&s.AudioRecordingPath, &s.BackgroundScriptPath, &s.CameraScriptPath}) {
      if (*p) files.push_back(**p);
    }
    for (auto& x : CartoonSceneMethods::CharacterScripts(s)) files.push_back(*x.ScriptPath);
    for (auto& x : CartoonSceneMethods::Thumbnails(s)) files.push_back(*x.Path);
    for (auto& x : CartoonSceneMethods::Videos(s)) files.push_back(*x.Path);
    return files;
  }
  Character NewCharacter(const std::string& name, bool custom, bool hidden) {
    Character ch;
    ch.BundleName = "characters/" + name;
    ch.HumanReadableName_en = name;
    ch.IsCustom = custom;
    ch.IsHidden = hidden;
    conn().Insert(ch);
    return ch;
  }
  // Goes through CartoonMethods::Scenes, so it shows the stored indexes in the order the app reads
  // them, not those of the caller's objects.
  std::vector<int> Indices(const Cartoon& c) {
    std::vector<int> out;
    for (auto& s : CartoonMethods::Scenes(c)) out.push_back(s.Index);
    return out;
  }

  // A scene as the way out to the story arc leaves it: its cast as script
  // rows and its thumbnails, no take.
  void ClearRecordingKeepingCastAndThumbnails(CartoonScene& s, int characterId) {
    // Clearing comes first, as it would delete the rows added below. The script row has a
    // generated path but no file is written there, while the thumbnails get both row and file.
    CartoonTool::ClearRecording(conn(), s);
    auto script = CartoonTool::MakeNewCharacterScript(characterId, s.Id);
    CartoonTool::LoggedInsert(conn(), script);
    for (int mip : {0, 1}) {
      Thumbnail t{0, s.Id, mip, NewRelPath("thumbnails", ".png")};
      folder_.Write(*t.Path);
      conn().Insert(t);
    }
  }

  testing::TempDataFolder folder_;
};

TEST_F(CartoonData, NewRowsStartWithTheirDefaults) {
  Genre genre;
  genre.Id = 4;
  const auto before = SQLite::UtcNow();
  const Cartoon c = CartoonTool::MakeNewCartoon(genre);
  EXPECT_EQ(c.Id, 0);
  EXPECT_EQ(c.GenreId, 4);
  EXPECT_EQ(c.Version, 1);
  EXPECT_GE(c.CreationDate, before);
  EXPECT_GE(c.ModificationDate, c.CreationDate);
  EXPECT_FALSE(c.Title || c.Director || c.TotNestUUID);
  // The pattern of a random version 4 GUID in lower case: the third group starts with 4 and the
  // fourth with 8, 9, a or b.
  const std::regex guid("[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}");
  EXPECT_TRUE(std::regex_match(*c.Guid, guid)) << *c.Guid;

  SceneType type;
  type.Id = 7;
  type.StartIntensity = 0.625f;
  const CartoonScene s = CartoonTool::MakeNewScene(3, type, 2);
  EXPECT_EQ(s.CartoonId, 3);
  EXPECT_EQ(s.Type, 7);
  EXPECT_EQ(s.Index, 2);
  EXPECT_EQ(s.MusicThemeId, 1);
  EXPECT_EQ(s.MusicMoodIndex, -1);
  EXPECT_EQ(s.BackgroundId, 0);
  EXPECT_EQ(s.MusicVolume, 0.0f);
  EXPECT_EQ(s.Intensity, 0.625f);
  EXPECT_FALSE(s.AudioRecordingPath || s.BackgroundScriptPath || s.CameraScriptPath);
  // A new scene already names music theme 1; its mood of -1 is what makes it count as having no
  // music.
  EXPECT_FALSE(CartoonSceneMethods::HasMusic(s));

  const auto script = CartoonTool::MakeNewCharacterScript(5, 6);
  EXPECT_EQ(script.CharacterId, 5);
  EXPECT_EQ(script.SceneId, 6);
  EXPECT_TRUE(std::regex_match(*script.ScriptPath, std::regex("character-scripts/[0-9a-f-]{36}\\.bin")));
  EXPECT_TRUE(std::regex_match(CartoonTool::MakeCameraBinRelPath(), std::regex("camera-scripts/[0-9a-f-]{36}\\.bin")));
  EXPECT_NE(CartoonTool::MakeBackgroundBinRelPath(), CartoonTool::MakeBackgroundBinRelPath());
}

TEST_F(CartoonData, ScenesReportCorruptIndicesWithoutRepairing) {
  const Cartoon c = NewCartoon();
  for (int i : {3, 0, 2}) NewScene(c, i);
  LogCapture log;
  EXPECT_EQ(Indices(c), (std::vector<int>{0, 2, 3}));
  int errors = 0;
  for (auto& e : log.entries()) errors += e.message == "cartoon (" + std::to_string(c.Id) + ") has corrupt scene indices";
  // Sorted, the indexes are 0, 2, 3 where 0, 1, 2 are wanted: positions 1 and 2 are wrong, which
  // gives one error each. The stored numbers come back unchanged, since reading reports and does
  // not renumber.
  EXPECT_EQ(errors, 2);
}

TEST_F(CartoonData, ClearRecordingRemovesTakeRowsAndFiles) {
  const Cartoon c = NewCartoon();
  CartoonScene s = NewScene(c, 0);
  const Character bob = NewCharacter("bob", false, false);
  Record(s, {bob.Id});
  // The background and the music mood belong to the scene and not to its take, so they are set
  // here to show that clearing keeps them.
  s.BackgroundId = 9;
  s.MusicMoodIndex = 2;
  conn().Update(s);
  const auto files = FilesOf(s);
  // One voice, two event files, one script for the single character, two thumbnails and one video.
  ASSERT_EQ(files.size(), 7u);

  CartoonTool::ClearRecording(conn(), s);
  EXPECT_FALSE(s.AudioRecordingPath || s.BackgroundScriptPath || s.CameraScriptPath);
  const auto stored = *conn().Find<CartoonScene>(s.Id);
  EXPECT_FALSE(stored.AudioRecordingPath || stored.BackgroundScriptPath || stored.CameraScriptPath);
  EXPECT_EQ(stored.BackgroundId, 9);
  EXPECT_EQ(stored.MusicMoodIndex, 2);
  EXPECT_TRUE(CartoonSceneMethods::CharacterScripts(s).empty());
  EXPECT_TRUE(CartoonSceneMethods::Thumbnails(s).empty());
  EXPECT_TRUE(CartoonSceneMethods::Videos(s).empty());
  for (const auto& f : files) EXPECT_FALSE(folder_.Exists(f)) << f;
  EXPECT_TRUE(conn().Find<Character>(bob.Id));  // a stock character stays

  // An unrecorded scene: nothing to delete, the row saved unchanged.
  CartoonScene plain = NewScene(c, 1);
  CartoonTool::ClearRecording(conn(), plain);
  // The text includes the modification date, so this also shows that clearing does not move it.
  EXPECT_EQ(conn().Find<CartoonScene>(plain.Id)->ToString(), plain.ToString());
}

// What the app leaves on disk and in the database when it is killed at each
// moment of a take, and what the sweep at the next start makes of it: the
// scene is either unrecorded, with nothing of the take left, or holds one
// whole take, untouched.
TEST_F(CartoonData, TheSweepLeavesAnInterruptedTakeUnrecordedAndAWholeOneAlone) {
  // Each value is a state in which the app may stop. In the first three the row names event files
  // but no voice, and the sweep clears the scene; in the others it must leave the scene as it is.
  enum class Killed { DuringTheTake, WhileTheVoiceIsWritten, BeforeTheRowNamesTheVoice, OldRowNamesAMissingVoice,
                      OldRowNamesAHalfVoice, AfterTheTake, ScenesCastKeptWithoutATake };
  const std::string wholeVoice = [] {
    // 8000 samples at 8000 Hz make one second of real sound. Record writes a header with no
    // samples, so voice files that must count as whole are overwritten with these bytes.
    const std::vector<std::int16_t> samples(8000, 7);
    engine::testing::TempDir dir;
    engine::media::WriteWavFile(dir.File("v.wav"), samples, 1, 8000);
    const std::vector<std::uint8_t> bytes = engine::testing::ReadBytes(dir.File("v.wav"));
    return std::string(bytes.begin(), bytes.end());
  }();
  const Character bob = NewCharacter("bob", false, false);
  for (Killed killed : {Killed::DuringTheTake, Killed::WhileTheVoiceIsWritten, Killed::BeforeTheRowNamesTheVoice,
                        Killed::OldRowNamesAMissingVoice, Killed::OldRowNamesAHalfVoice, Killed::AfterTheTake,
                        Killed::ScenesCastKeptWithoutATake}) {
    SCOPED_TRACE(static_cast<int>(killed));
    // The rows of earlier rounds stay in the database, so a later sweep meets those scenes again
    // and must find nothing to do there.
    const Cartoon c = NewCartoon();
    CartoonScene s = NewScene(c, 0);
    // Another scene's whole take is never touched.
    CartoonScene other = NewScene(c, 1);
    Record(other, {bob.Id});
    folder_.Write(*other.AudioRecordingPath, wholeVoice);
    const auto othersFiles = FilesOf(other);

    Record(s, {bob.Id});
    const std::string voice = *s.AudioRecordingPath;
    std::vector<std::string> leftovers;  // files no row names
    switch (killed) {
      case Killed::DuringTheTake:
        s.AudioRecordingPath.reset();
        // Write returns the full path, and writing before removing is just a way to get it; the
        // voice file ends up missing.
        std::filesystem::remove(folder_.Write(voice));
        break;
      case Killed::WhileTheVoiceIsWritten:
        s.AudioRecordingPath.reset();
        std::filesystem::remove(folder_.Write(voice));
        // A voice still being saved lies under a temporary name beside the final one, here with
        // its first 100 bytes. No row names it, and the sweep must remove it.
        leftovers.push_back(voice + ".0.part");
        folder_.Write(leftovers.back(), wholeVoice.substr(0, 100));
        break;
      case Killed::BeforeTheRowNamesTheVoice:
        s.AudioRecordingPath.reset();
        leftovers.push_back(voice);
        folder_.Write(voice, wholeVoice);
        break;
      case Killed::OldRowNamesAMissingVoice:
        std::filesystem::remove(folder_.Write(voice));
        break;
      case Killed::OldRowNamesAHalfVoice:
        folder_.Write(voice, wholeVoice.substr(0, wholeVoice.size() / 2));
        break;
      case Killed::AfterTheTake:
        folder_.Write(voice, wholeVoice);
        break;
      case Killed::ScenesCastKeptWithoutATake:
        // The way out to the story arc keeps the cast and the thumbnails
        // of a scene without a take, as rows naming no event file yet.
        ClearRecordingKeepingCastAndThumbnails(s, bob.Id);
        break;
    }
    // Stores the paths reset in the switch, so that the sweep sees the row as the interrupted app
    // would have left it. The stray video added next gives every round at least one file to sweep.
    conn().Update(s);
    leftovers.push_back("videos/" + NewGuid() + ".mp4");
    folder_.Write(leftovers.back());
    const auto files = FilesOf(s);
    const std::string before = s.ToString();

    CartoonTool::SweepInterruptedTakes(conn());
    CartoonScene after = *conn().Find<CartoonScene>(s.Id);
    const bool whole = killed == Killed::AfterTheTake;
    // A row that names its voice held a whole take: a voice damaged or lost
    // since keeps the take, which plays without it.
    const bool damagedVoice = killed == Killed::OldRowNamesAMissingVoice || killed == Killed::OldRowNamesAHalfVoice;
    // Untouched is wider than whole: a damaged voice and a kept cast both fail HoldsWholeTake, yet
    // the sweep must not clear them.
    const bool untouched = whole || damagedVoice || killed == Killed::ScenesCastKeptWithoutATake;
    EXPECT_EQ(CartoonTool::HoldsWholeTake(after), whole);
    if (untouched) {
      EXPECT_EQ(after.ToString(), before);
      EXPECT_EQ(FilesOf(after), files);
      if (whole || damagedVoice) {
        for (const auto& f : files) {
          // The voice is skipped because in the damaged cases it is missing or cut short; for a
          // whole take HoldsWholeTake was checked above.
          if (f != voice) {
            EXPECT_TRUE(folder_.Exists(f)) << f;
          }
        }
      }
    } else {
      EXPECT_FALSE(after.AudioRecordingPath || after.BackgroundScriptPath || after.CameraScriptPath);
      EXPECT_TRUE(CartoonSceneMethods::CharacterScripts(after).empty());
      EXPECT_TRUE(CartoonSceneMethods::Videos(after).empty());
      EXPECT_TRUE(CartoonSceneMethods::Thumbnails(after).empty());
      for (const auto& f : files) EXPECT_FALSE(folder_.Exists(f)) << f;
    }
    for (const auto& f : leftovers) EXPECT_FALSE(folder_.Exists(f)) << f;
    EXPECT_TRUE(CartoonTool::HoldsWholeTake(*conn().Find<CartoonScene>(other.Id)));
    for (const auto& f : othersFiles) EXPECT_TRUE(folder_.Exists(f)) << f;
    // A second sweep finds nothing more.
    EXPECT_EQ(CartoonTool::SweepInterruptedTakes(conn()), 0);
  }
}

TEST_F(CartoonData, FailedClearRecordingChangesNothing) {
  const Cartoon c = NewCartoon();
  CartoonScene s = NewScene(c, 0);
  Record(s, {NewCharacter("bob", false, false).Id});
  const auto files = FilesOf(s);
  const CartoonScene before = s;
  // The final save of the scene fails after the take's rows were deleted.
  conn().Execute("create trigger refuse before update on CartoonScene begin select raise(abort, 'disk trouble'); end");
  // The failed update must undo the row deletes before it. The files must still be there too, so
  // they may be removed only once the database work has succeeded. The caller's object keeps its
  // paths as well.
  EXPECT_THROW(CartoonTool::ClearRecording(conn(), s), SQLite::SQLiteException);
  EXPECT_EQ(s.ToString(), before.ToString());
  EXPECT_EQ(FilesOf(*conn().Find<CartoonScene>(s.Id)), files);
  for (const auto& f : files) EXPECT_TRUE(folder_.Exists(f)) << f;
}

TEST_F(CartoonData, FileStaysWhileAnotherRowNamesIt) {
  const Cartoon c = NewCartoon();
  CartoonScene a = NewScene(c, 0), b = NewScene(c, 1);
  Record(a);
  // Scene b shares a's voice recording and a thumbnail picture.
  b.AudioRecordingPath = a.AudioRecordingPath;
  conn().Update(b);
  Thumbnail shared{0, b.Id, 0, CartoonSceneMethods::Thumbnail(a, 0)->Path};
  conn().Insert(shared);

  // Both scenes now name the same voice and picture, so clearing a must look for other rows that
  // name a file before deleting it. Clearing b then removes the last reference, and the files go.
  CartoonTool::ClearRecording(conn(), a);
  EXPECT_TRUE(folder_.Exists(*b.AudioRecordingPath));
  EXPECT_TRUE(folder_.Exists(*shared.Path));
  const std::string voice = *b.AudioRecordingPath;  // clearing empties the row's path
  CartoonTool::ClearRecording(conn(), b);
  EXPECT_FALSE(folder_.Exists(*shared.Path));
  EXPECT_FALSE(folder_.Exists(voice));
}

TEST_F(CartoonData, PathsLeavingTheDataFolderAreRefused) {
  const Cartoon c = NewCartoon();
  CartoonScene s = NewScene(c, 0);
  const auto outside = folder_.root() / "precious.txt";
  std::ofstream(outside) << "keep";
  // One path climbs out of the data folder and the other is absolute; both name the same file. The
  // row accepts either, so the refusal has to come where a path is turned into a file: for the
  // full path, the length and the deletion.
  for (const std::string& evil : {std::string("../precious.txt"), outside.string()}) {
    s.AudioRecordingPath = evil;
    conn().Update(s);
    LogCapture log;
    EXPECT_FALSE(CartoonSceneMethods::AbsoluteAudioRecordingPath(s)) << evil;
    EXPECT_EQ(CartoonSceneMethods::Duration(s), 0.0f);
    CartoonTool::ClearRecording(conn(), s);
    EXPECT_TRUE(std::filesystem::exists(outside)) << evil;
    EXPECT_TRUE(log.Contains(LogType::Error, evil)) << evil;
  }
}

TEST_F(CartoonData, DeleteSceneClosesTheGap) {
  const Cartoon c = NewCartoon();
  std::vector<CartoonScene> scenes;
  for (int i = 0; i < 4; ++i) scenes.push_back(NewScene(c, i));
  Record(scenes[1]);
  const auto files = FilesOf(scenes[1]);
  const int deletedId = scenes[1].Id;

  // Scene 1 goes, so the scenes with index 2 and 3 move to 1 and 2, in the rows and in the list
  // passed in. The list keeps its deleted element; taking it out is left to the caller, as the
  // apply helper further down does.
  CartoonMethods::DeleteScene(c, scenes[1], &scenes);
  const auto left = CartoonMethods::Scenes(c);
  ASSERT_EQ(left.size(), 3u);
  EXPECT_EQ((std::vector<int>{left[0].Id, left[1].Id, left[2].Id}),
            (std::vector<int>{scenes[0].Id, scenes[2].Id, scenes[3].Id}));
  EXPECT_EQ(Indices(c), (std::vector<int>{0, 1, 2}));
  EXPECT_EQ(scenes[3].Index, 2);  // the caller's objects follow
  EXPECT_EQ(scenes[1].Id, deletedId);
  EXPECT_FALSE(conn().Find<CartoonScene>(deletedId));
  for (const auto& f : files) EXPECT_FALSE(folder_.Exists(f)) << f;

  // Deleting the last scene renumbers nothing; a null list is read afresh.
  CartoonMethods::DeleteScene(c, left[2], nullptr);
  EXPECT_EQ(Indices(c), (std::vector<int>{0, 1}));
}

// The story arc's edits: after any run of inserts, deletes and swaps the
// rows' indexes are 0..n-1 in the order of the list the screen holds.
TEST_F(CartoonData, EditsKeepIndexesInListOrder) {
  SceneType type;
  type.Id = 2;
  // Compares three things: the index in each list object, the ids in row order against the ids in
  // list order, and the stored indexes against 0 to n-1. An edit that updates just the rows or
  // just the objects fails here.
  auto check = [&](const Cartoon& c, const std::vector<CartoonScene>& list, const std::string& where) {
    std::vector<int> listIds, rowIds;
    for (std::size_t i = 0; i < list.size(); ++i) {
      EXPECT_EQ(list[i].Index, static_cast<int>(i)) << where;
      listIds.push_back(list[i].Id);
    }
    for (const auto& s : CartoonMethods::Scenes(c)) rowIds.push_back(s.Id);
    EXPECT_EQ(rowIds, listIds) << where;
    std::vector<int> expected(list.size());
    for (std::size_t i = 0; i < expected.size(); ++i) expected[i] = static_cast<int>(i);
    EXPECT_EQ(Indices(c), expected) << where;
  };
  enum Op { Insert, Delete, Swap };
  // The numbers are positions, reduced by apply to the current size. The second run, on four
  // scenes, appends at 4, swaps 3 with 4, deletes 0, inserts at 2, swaps 2 with 3 and deletes 3.
  // The third goes down to a single scene and grows again.
  const std::vector<std::vector<std::pair<Op, int>>> fixed = {
      {{Insert, 0}, {Insert, 0}, {Swap, 0}, {Delete, 1}},
      {{Insert, 4}, {Swap, 3}, {Delete, 0}, {Insert, 2}, {Swap, 2}, {Delete, 3}},
      {{Delete, 3}, {Delete, 0}, {Delete, 0}, {Insert, 1}, {Swap, 0}},
  };
  auto apply = [&](const Cartoon& c, std::vector<CartoonScene>& list, Op op, int at) {
    // An insert may also go at the end, hence the modulo n + 1 below, and a swap needs a right
    // neighbour, hence n - 1. With one scene left, delete and swap do nothing, which also avoids a
    // modulo by zero.
    const int n = static_cast<int>(list.size());
    if (op == Insert) {
      // The index 0 given here is a placeholder; InsertScene must set the real one.
      CartoonScene s = CartoonTool::MakeNewScene(c.Id, type, 0);
      CartoonMethods::InsertScene(list, at % (n + 1), s);
      EXPECT_EQ(conn().Find<CartoonScene>(s.Id)->Index, at % (n + 1));
    } else if (op == Delete && n > 1) {
      const int i = at % n;
      CartoonMethods::DeleteScene(c, list[static_cast<std::size_t>(i)], &list);
      // Erased after the call, because DeleteScene receives a reference to this very element.
      list.erase(list.begin() + i);
    } else if (op == Swap && n > 1) {
      const int i = at % (n - 1);
      CartoonMethods::SwapScenes(list, i, i + 1);
    }
  };
  auto fresh = [&] {
    const Cartoon c = NewCartoon();
    std::vector<CartoonScene> list;
    for (int i = 0; i < 4; ++i) list.push_back(NewScene(c, i));
    return std::make_pair(c, list);
  };
  for (const auto& run : fixed) {
    auto [c, list] = fresh();
    for (const auto& [op, at] : run) {
      apply(c, list, op, at);
      check(c, list, "fixed run, op " + std::to_string(op));
    }
  }
  // Twenty seeds with 25 steps each. The seed is in the failure message, so a failing run can be
  // repeated.
  for (unsigned seed = 1; seed <= 20; ++seed) {
    auto [c, list] = fresh();
    std::mt19937 rng(seed);
    for (int step = 0; step < 25; ++step) {
      apply(c, list, static_cast<Op>(rng() % 3), static_cast<int>(rng() % 9));
      check(c, list, "seed " + std::to_string(seed) + " step " + std::to_string(step));
    }
  }
}

TEST_F(CartoonData, AnEditTheDatabaseRefusesChangesNothingAndTheNextOneWorks) {
  const Cartoon c = NewCartoon();
  std::vector<CartoonScene> list;
  for (int i = 0; i < 3; ++i) list.push_back(NewScene(c, i));
  const std::vector<CartoonScene> before = list;
  // Refuses every update of a scene row. A swap needs updates, and so does an insert at position
  // 0, which has to move the other scenes up. Both must fail and leave the list, the rows and the
  // new scene's id as they were.
  conn().Execute("create trigger refuse before update on CartoonScene begin select raise(abort, 'disk trouble'); end");
  EXPECT_THROW(CartoonMethods::SwapScenes(list, 0, 1), SQLite::SQLiteException);
  SceneType type;
  CartoonScene added = CartoonTool::MakeNewScene(c.Id, type, 0);
  EXPECT_THROW(CartoonMethods::InsertScene(list, 0, added), SQLite::SQLiteException);
  // The id must still be 0, so that the same object can be inserted again once the trigger is
  // dropped.
  EXPECT_EQ(added.Id, 0);
  ASSERT_EQ(list.size(), before.size());
  for (std::size_t i = 0; i < list.size(); ++i) EXPECT_EQ(list[i].ToString(), before[i].ToString());
  EXPECT_EQ(Indices(c), (std::vector<int>{0, 1, 2}));
  EXPECT_EQ(CartoonMethods::Scenes(c).size(), 3u);
  conn().Execute("drop trigger refuse");
  CartoonMethods::SwapScenes(list, 0, 1);
  CartoonMethods::InsertScene(list, 0, added);
  EXPECT_EQ(CartoonMethods::Scenes(c)[0].Id, added.Id);
  // The swap brought the second scene to the front, and the insert at 0 then pushed it to index 1.
  EXPECT_EQ(CartoonMethods::Scenes(c)[1].Id, before[1].Id);
  EXPECT_EQ(Indices(c), (std::vector<int>{0, 1, 2, 3}));
}

TEST_F(CartoonData, CartoonQueries) {
  const Cartoon c = NewCartoon();
  CartoonScene s0 = NewScene(c, 0), s1 = NewScene(c, 1), s2 = NewScene(c, 2);
  const Character bob = NewCharacter("Bob", false, false), ann = NewCharacter("Ann", false, false);
  Background beach{.BundleName = "settings/beach", .HumanReadableName_en = "Beach"};
  conn().Insert(beach);
  EXPECT_FALSE(CartoonMethods::Thumbnail(c));
  EXPECT_FALSE(CartoonMethods::HasAnyRecordedScenes(c));
  EXPECT_EQ(CartoonMethods::Duration(c), 0.0f);

  // Scene 0 stays unrecorded, so the cartoon's thumbnail must come from scene 1, the first one
  // that has any.
  Record(s1, {ann.Id, bob.Id});
  Record(s2, {bob.Id});
  for (auto* s : {&s0, &s1, &s2}) {
    s->BackgroundId = beach.Id;
    conn().Update(*s);
  }
  EXPECT_TRUE(CartoonMethods::HasAnyRecordedScenes(c));
  EXPECT_EQ(CartoonMethods::Thumbnail(c)->Id, CartoonSceneMethods::Thumbnail(s1, 0)->Id);
  // Bob plays in two scenes and the beach is used in three, yet each name is listed once.
  EXPECT_EQ(CartoonMethods::Cast_en(c), (std::vector<std::string>{"Ann", "Bob"}));
  EXPECT_EQ(CartoonMethods::Settings(c), (std::vector<std::string>{"Beach"}));
  EXPECT_EQ(CartoonSceneMethods::Characters(s1), (std::vector<int>{ann.Id, bob.Id}));
  EXPECT_EQ(CartoonMethods::Duration(c), 5.0f);
  EXPECT_EQ(CartoonMethods::Scene(c, 2)->Id, s2.Id);
  EXPECT_FALSE(CartoonMethods::Scene(c, 3));
  // This adds a fourth scene, so the check above that index 3 is absent has to run first. Its
  // BackgroundId is 0, which leads to no background.
  EXPECT_FALSE(CartoonSceneMethods::Background(NewScene(c, 3)));
  EXPECT_EQ(CartoonSceneMethods::GetMusicTheme(s0)->BundleName, "Music/Music");

  // A damaged voice recording counts as silence, with an error.
  folder_.Write(*s2.AudioRecordingPath, "RIFX");
  LogCapture log;
  EXPECT_EQ(CartoonMethods::Duration(c), 2.5f);
  EXPECT_TRUE(log.Contains(LogType::Error, "unknown format:82737088"));
}

TEST_F(CartoonData, MusicAndNames) {
  struct Case {
    int theme, mood;
    bool has;
  } cases[] = {{1, -1, false}, {0, 2, false}, {1, 0, true}, {2, 3, true}};
  // Music needs both a theme other than 0 and a mood that is not -1: theme 1 with mood -1 has
  // none, nor has theme 0 with mood 2, while mood 0 is a real mood.
  for (const auto& k : cases) {
    CartoonScene s;
    s.MusicThemeId = k.theme;
    s.MusicMoodIndex = k.mood;
    EXPECT_EQ(CartoonSceneMethods::HasMusic(s), k.has) << k.theme << "," << k.mood;
  }
  CartoonScene s;
  CartoonSceneMethods::ClearMusic(s);
  EXPECT_EQ(s.MusicThemeId, 0);
  EXPECT_EQ(s.MusicMoodIndex, -1);
  // Clearing sets the volume to 1, whereas a new scene starts with volume 0.
  EXPECT_EQ(s.MusicVolume, 1.0f);

  Cartoon c;
  for (const Text& t : {Text{}, Text{""}}) {
    c.Title = t;
    c.Director = t;
    EXPECT_EQ(CartoonPresentableNames::PresentableTitle(c), "My Cartoon");
    EXPECT_EQ(CartoonPresentableNames::PresentableDirector(c), "Me");
  }
  c.Title = "Space Cats";
  EXPECT_EQ(CartoonPresentableNames::PresentableTitle(c), "Space Cats");
}

TEST_F(CartoonData, LastScriptOfAHiddenCustomCharacterTakesItAlong) {
  const Cartoon c = NewCartoon();
  CartoonScene s = NewScene(c, 0);
  Character drawn = NewCharacter("drawn", true, true);
  drawn.ThumbnailName = "custom-characters/thumb.png";
  conn().Update(drawn);
  folder_.Write(*drawn.ThumbnailName);
  // Neither of these two may go with its last script: one is custom but not hidden, the other
  // hidden but not custom. It takes both flags together to remove a character.
  const Character visible = NewCharacter("visible", true, false);
  const Character stock = NewCharacter("stock", false, true);
  CharacterTextureReplace face{0, drawn.Id, "Face", "custom-characters/face.png"};
  conn().Insert(face);
  folder_.Write(*face.ReplacementImagePath);
  // No row names this file; it has to be found through its name, which is that of face.png with
  // another extension.
  folder_.Write("custom-characters/face.picker");
  CharacterCustomColor color{0, drawn.Id, "Shirt", 1, 2, 3};
  conn().Insert(color);
  Record(s, {drawn.Id, drawn.Id, visible.Id, stock.Id});

  auto scripts = CartoonSceneMethods::CharacterScripts(s);
  // The drawn character has two scripts in this scene, so deleting one script leaves a reference
  // and the character must stay.
  CharacterScriptMethods::Delete(scripts[0], conn());
  EXPECT_TRUE(conn().Find<Character>(drawn.Id));  // still named by a script
  CartoonTool::ClearRecording(conn(), s);
  EXPECT_FALSE(conn().Find<Character>(drawn.Id));
  EXPECT_EQ(conn().Table<CharacterTextureReplace>().Count(), 0);
  EXPECT_EQ(conn().Table<CharacterCustomColor>().Count(), 0);
  EXPECT_FALSE(folder_.Exists("custom-characters/face.png"));
  EXPECT_FALSE(folder_.Exists("custom-characters/face.picker"));
  EXPECT_FALSE(folder_.Exists("custom-characters/thumb.png"));
  EXPECT_TRUE(conn().Find<Character>(visible.Id));
  EXPECT_TRUE(conn().Find<Character>(stock.Id));
}

TEST_F(CartoonData, CharacterDeleteHidesWhileATakeUsesIt) {
  const Cartoon c = NewCartoon();
  CartoonScene s = NewScene(c, 0);
  Character ch = NewCharacter("mine", true, false);
  Record(s, {ch.Id});
  // A character whose script is still in a take is hidden, not deleted, so the script does not
  // lose its character.
  CharacterMethods::Delete(ch, conn());
  EXPECT_TRUE(conn().Find<Character>(ch.Id)->IsHidden);
  CartoonTool::ClearRecording(conn(), s);  // the last script goes: so does the character
  EXPECT_FALSE(conn().Find<Character>(ch.Id));
}

TEST_F(CartoonData, LibraryListingDeletesUnrecordedCartoons) {
  {
    LogCapture log;
    EXPECT_TRUE(CartoonTool::GetRecordedCartoonsAndCleanup(conn()).empty());
    EXPECT_TRUE(log.entries().empty());
  }
  const Cartoon oldest = NewCartoon(30), middle = NewCartoon(20), newest = NewCartoon(10);
  for (const Cartoon* c : {&oldest, &middle}) {
    CartoonScene s = NewScene(*c, 0);
    Record(s);
  }
  NewScene(newest, 0);
  NewScene(newest, 1);
  LogCapture log;
  const auto list = CartoonTool::GetRecordedCartoonsAndCleanup(conn());
  ASSERT_EQ(list.size(), 2u);
  EXPECT_EQ(list[0].Id, middle.Id);
  EXPECT_EQ(list[1].Id, oldest.Id);
  // The warning is per cartoon: the newest has two unrecorded scenes and gives one message.
  EXPECT_EQ(log.Count(LogType::Warning), 1);
  EXPECT_TRUE(log.Contains(LogType::Warning, "CollectionController: Deleting scene with no recorded scenes: " +
                                                 std::to_string(newest.Id)));
  EXPECT_EQ(conn().Table<CartoonScene>().Where(&CartoonScene::CartoonId, newest.Id).Count(), 0);

  // Cartoons made in the same second: the later row first.
  const Cartoon twinA = NewCartoon(5);
  // The copy has twinA's dates, and Insert gives it an id of its own, so the id alone decides the
  // order.
  Cartoon twinB = twinA;
  conn().Insert(twinB);
  // Both list entries must have the same type for the loop to compile; twinB is not const, hence
  // the cast.
  for (const Cartoon* c : {&twinA, static_cast<const Cartoon*>(&twinB)}) {
    CartoonScene s = NewScene(*c, 0);
    Record(s);
  }
  const auto again = CartoonTool::GetRecordedCartoonsAndCleanup(conn());
  EXPECT_EQ(again[0].Id, twinB.Id);
  EXPECT_EQ(again[1].Id, twinA.Id);
}

TEST_F(CartoonData, DeleteUserContentKeepsEverythingButCartoons) {
  DB::DeleteUserContent();  // nothing to delete
  const Cartoon c = NewCartoon();
  CartoonScene s = NewScene(c, 0);
  const Character bob = NewCharacter("bob", false, false);
  Background bg{.BundleName = "settings/park"};
  conn().Insert(bg);
  Record(s, {bob.Id});
  const auto files = FilesOf(s);
  CartoonAnalytics mark{0, c.Id, true};
  conn().Insert(mark);
  // Makes the app-state row, so that the count of 1 below has something to keep.
  AppMomentos::GetMomentos(conn());

  DB::DeleteUserContent();
  for (const char* table : {"Cartoon", "CartoonScene", "CharacterScript", "Thumbnail", "Video"}) {
    EXPECT_EQ(conn().ExecuteScalarInt(std::string("select count(*) from ") + table), 0) << table;
  }
  for (const auto& f : files) EXPECT_FALSE(folder_.Exists(f)) << f;
  EXPECT_TRUE(conn().Find<Character>(bob.Id));
  EXPECT_TRUE(conn().Find<Background>(bg.Id));
  EXPECT_EQ(conn().Table<CartoonAnalytics>().Count(), 1);
  EXPECT_EQ(conn().Table<AppMomentos>().Count(), 1);
  EXPECT_EQ(conn().Table<MusicTheme>().Count(), 1);
}

TEST_F(CartoonData, CartoonStoreLooksUpOneDatabase) {
  // The store works on this second database, not on the app's; the last check looks into the app's
  // and finds no genre there.
  SQLite::SQLiteConnection item(folder_.root() / "item.db");
  DB::SetupDatabase(item);
  SQLiteCartoonStore store(item);
  EXPECT_FALSE(store.GetCartoon());

  Genre g{.BundleName = "genres/space", .HumanReadableTitle_en = "Space Adventure"};
  EXPECT_EQ(store.Insert(&g), 1);
  EXPECT_EQ(g.Id, 1);
  // This lookup compares the readable title, not BundleName: the bundle name finds nothing and the
  // title finds the row.
  EXPECT_FALSE(store.GetGenreByBundleName("genres/space"));
  EXPECT_EQ(store.GetGenreByBundleName("Space Adventure")->Id, g.Id);

  Cartoon c{.Title = "One"};
  store.Insert(&c);
  CartoonScene a, b;
  a.CartoonId = b.CartoonId = c.Id;
  // Both scenes have index 0, so the order checked below rests on their ids.
  store.RunInTransaction([&] {
    store.Insert(&b);
    store.Insert(&a);
  });
  EXPECT_EQ(store.GetCartoon()->Title, "One");
  const auto scenes = store.GetCartoonScenes(c.Id);
  ASSERT_EQ(scenes.size(), 2u);
  EXPECT_LT(scenes[0].Id, scenes[1].Id);
  Character ch{.BundleName = "characters/bob"};
  store.Insert(&ch);
  EXPECT_EQ(store.GetCharacterByBundleName("characters/bob")->Id, ch.Id);
  EXPECT_FALSE(store.GetMusicThemeByBundleName("Music/Music"));  // an item database has no music
  // The exception must come out of RunInTransaction with its type kept, and the background
  // inserted before it must be rolled back.
  EXPECT_THROW(store.RunInTransaction([&] {
    Background bg{.BundleName = "settings/x"};
    store.Insert(&bg);
    throw engine::InvalidOperationException("stop");
  }),
               engine::InvalidOperationException);
  EXPECT_FALSE(store.GetBackgroundByBundleName("settings/x"));
  // The app database was not touched.
  EXPECT_EQ(conn().Table<Genre>().Count(), 0);
}

// The record screen names the voice file in the row at once and saves it on a
// thread of its own: the scene's length read right after the take is the
// take's real length, not 0.
TEST_F(CartoonData, SceneLengthRightAfterItsTakeIsTheTakesLength) {
  const Cartoon c = NewCartoon();
  CartoonScene s = NewScene(c, 0);
  s.AudioRecordingPath = NewRelPath("audio-recordings", ".wav");
  conn().Update(s);
  // 30 times 44100 samples in one channel are 30 seconds, so the save has real work to do when the
  // length is asked for.
  auto take = engine::AudioClip::Create("take", std::vector<float>(30 * 44100, 0.25f), 1, 44100);
  LogCapture log;
  auto job = Skitmaster::SavWav::AsyncSave(*s.AudioRecordingPath, *take, 30.0f);
  EXPECT_EQ(CartoonSceneMethods::Duration(s), 30.0f);
  // The test itself does not wait for the job: it must be done by the time Duration returns.
  EXPECT_TRUE(job->IsDone());
  EXPECT_FALSE(job->Error());
  EXPECT_EQ(CartoonMethods::Duration(c), 30.0f);
  EXPECT_EQ(log.Count(LogType::Error), 0);
}

}  // namespace
}  // namespace Cartoons
