// Character pictures and deletion: a file of the data folder wins over the
// bundles, a damaged picture calls back with null, a replaced picture goes
// only when no row names it, and deletion is soft while a take uses the
// character.
#include <gtest/gtest.h>

#pragma GCC diagnostic ignored "-Wmissing-field-initializers"

#include "data/db/character_methods.h"
#include "data/db/character_queries.h"
#include "data/db/db.h"
#include "data/testing/data_fixture.h"
#include "engine/core/scene_object.h"
#include "engine/render/png.h"
#include "engine/testing/engine_fixture.h"

namespace Cartoons {
namespace {

using engine::render::Sprite;
using engine::render::Texture2D;
using engine::testing::LogCapture;

// Encodes a solid w x h RGBA picture in memory and returns the PNG bytes as a string, the form in
// which folder_.Write takes file contents. Each pixel adds four bytes, so 3 x 5 makes 60 bytes
// before encoding.
std::string Png(int w, int h, engine::Color32 c) {
  engine::render::Image img{w, h, 4, {}};
  for (int i = 0; i < w * h; ++i) img.pixels.insert(img.pixels.end(), {c.r, c.g, c.b, c.a});
  const auto bytes = engine::render::png::Encode(img);
  return {bytes.begin(), bytes.end()};
}

// Hands out a 4 x 2 texture for the names it knows.
class Pictures : public IAssetProvider {
 public:
  // Calls back exactly once, before the task ends and without suspending. An unknown name gives
  // null, and so does a found object that fails isType, so a caller has to handle null in both
  // cases.
  engine::FrameTask GetObject(std::string bundle, TypeTest isType, ObjectCallback callback) override {
    std::shared_ptr<engine::Object> found;
    if (bundle == "characters/bear/thumbnail") found = Texture2D::Create(4, 2);
    callback(found && isType(*found) ? found : nullptr);
    co_return;
  }
};

// Tasks are started on a component, so the tests need one, and it needs no behaviour of its own.
class Runner : public engine::Component {};

class CharacterPictures : public engine::testing::EngineTest {
 protected:
  SQLite::SQLiteConnection& conn() { return DB::Connection(); }
  // Takes the row by value and hands it back after the insert, so the caller gets the Id that
  // later lookups and child rows depend on.
  Character Insert(Character ch) {
    conn().Insert(ch);
    return ch;
  }
  // Runs a sprite load to its end; the number of calls and the last sprite.
  std::pair<int, std::shared_ptr<Sprite>> Load(Character ch, const std::string& name) {
    int calls = 0;
    std::shared_ptr<Sprite> got;
    auto* runner = engine::SceneObject::Create("runner")->AddComponent<Runner>();
    auto handle = runner->StartTask(
        CharacterMethods::LoadSprite(std::make_shared<Pictures>(), ch, name, [&](std::shared_ptr<Sprite> s) {
          ++calls;
          got = std::move(s);
        }));
    // Stops at the first callback, or at the limit of 10 if none comes; calls then stays 0 and the
    // caller's expectation fails instead of the test hanging.
    engine::testing::RunUntil([&] { return calls > 0; }, 10);
    // The extra frames give a wrong second callback time to arrive and be counted, which is what
    // makes calls == 1 mean exactly once.
    engine::testing::RunFrames(2);
    return {calls, got};
  }
  // Made anew for each test, as the fixture is, so files written by one test cannot satisfy
  // another.
  testing::TempDataFolder folder_;
};

TEST_F(CharacterPictures, AFileOfTheDataFolderWinsOverTheBundles) {
  Character bear = Insert({.BundleName = "characters/bear", .ThumbnailName = "characters/bear/thumbnail"});
  auto [calls, sprite] = Load(bear, "characters/bear/thumbnail");
  EXPECT_EQ(calls, 1);
  ASSERT_TRUE(sprite);
  EXPECT_EQ(sprite->rect().width, 4.0f);
  EXPECT_EQ(sprite->pivot(), engine::Vector2(0.0f, 0.0f));

  // The file takes the very name the provider answers to. Its width of 3 against the provider's 4
  // shows which source won, and that the earlier load does not hide the new file.
  folder_.Write("characters/bear/thumbnail", Png(3, 5, {255, 0, 0, 255}));
  std::tie(calls, sprite) = Load(bear, "characters/bear/thumbnail");
  EXPECT_EQ(calls, 1);
  ASSERT_TRUE(sprite);
  EXPECT_EQ(sprite->rect().width, 3.0f);
  EXPECT_EQ(sprite->pixelsPerUnit(), 100.0f);
}

TEST_F(CharacterPictures, ADamagedOrUnknownPictureCallsBackOnceWithNull) {
  // The PNG signature is right but the rest is not, so a check of the first bytes alone would
  // accept this file; only decoding finds the damage.
  folder_.Write("custom-characters/broken.png", "\x89PNG\r\n\x1a\n not really");
  LogCapture log;
  auto [calls, sprite] = Load({}, "custom-characters/broken.png");
  EXPECT_EQ(calls, 1);
  EXPECT_FALSE(sprite);
  // Counted before the next load, so it covers the damaged file alone and leaves open whether an
  // unknown name logs.
  EXPECT_EQ(log.Count(engine::LogType::Error), 1);
  std::tie(calls, sprite) = Load({}, "characters/nobody/thumbnail");
  EXPECT_EQ(calls, 1);
  EXPECT_FALSE(sprite);
}

TEST_F(CharacterPictures, UpdatingAPictureKeepsFilesThatOtherRowsName) {
  folder_.Write("custom-characters/stock.png");
  Character stock = Insert({.BundleName = "characters/bear", .ThumbnailName = "custom-characters/stock.png"});
  Character copy = Insert({.BundleName = "characters/bear", .ThumbnailName = "custom-characters/stock.png", .IsCustom = true});
  auto picture = Texture2D::Create(330, 440);
  CharacterMethods::UpdateThumbnail(copy, *picture);
  // Copied because the second update below puts a new name into copy.
  const std::string first = *copy.ThumbnailName;
  EXPECT_NE(first, "custom-characters/stock.png");
  EXPECT_EQ(first.rfind("custom-characters/", 0), 0u);
  EXPECT_EQ(engine::render::png::ReadFile((folder_.data() / first).string()).width, 330);
  EXPECT_TRUE(folder_.Exists("custom-characters/stock.png"));  // the stock row still names it
  // The update has to reach the database row as well as the object in memory.
  EXPECT_EQ(*conn().Find<Character>(copy.Id)->ThumbnailName, first);
  CharacterMethods::UpdateThumbnail(copy, *picture);
  EXPECT_FALSE(folder_.Exists(first));  // nobody names the first custom picture now
  EXPECT_TRUE(folder_.Exists(*copy.ThumbnailName));
}

TEST_F(CharacterPictures, DeletionIsSoftWhileATakeUsesItAndKeepsSharedFiles) {
  for (const char* f : {"custom-characters/shared.png", "custom-characters/own-medallion.png", "custom-characters/face.png",
                        "custom-characters/face.picker", "custom-characters/hat.png", "drawn-characters/d.png",
                        "drawn-characters/d.picker"}) {
    folder_.Write(f);
  }
  Character source = Insert({.BundleName = "characters/bear", .ThumbnailName = "custom-characters/shared.png"});
  Character mine = Insert({.BundleName = "characters/bear",
                           .ThumbnailName = "custom-characters/shared.png",
                           .MedallionName = "custom-characters/own-medallion.png",
                           .IsCustom = true});
  // The two overrides sit on different plates, Face and Hat, so that removing one plate's pictures
  // can be told from removing them all.
  CharacterTextureReplace face{0, mine.Id, "Face", "custom-characters/face.png"};
  CharacterTextureReplace hat{0, mine.Id, "Hat", "custom-characters/hat.png"};
  CharacterCustomColor color{0, mine.Id, "Shirt", 300, -5, 128};
  CharacterMixAndMatch mix{0, mine.Id, "Arm", "characters/fox"};
  CharacterPlaysetMembership member{0, mine.Id, 1};
  DrawnCharacter drawn{0, mine.Id, "drawn-characters/d.png", 0.2f};
  // This row alone makes the first Delete soft; once it is gone, the same call removes the
  // character.
  CharacterScript script{0, 1, mine.Id, {}};
  for (auto* r : {&face, &hat}) conn().Insert(*r);
  conn().Insert(color);
  conn().Insert(mix);
  conn().Insert(member);
  conn().Insert(drawn);
  conn().Insert(script);

  // Soft deletion sets IsHidden and leaves the row and its overrides in place, so the take can
  // still show the character.
  CharacterMethods::Delete(mine, conn());
  EXPECT_TRUE(conn().Find<Character>(mine.Id)->IsHidden);
  EXPECT_EQ(conn().Table<CharacterTextureReplace>().Count(), 2);

  // A delete that is rolled back loses no file.
  conn().BeginTransaction();
  // A rollback restores rows but cannot bring back files, so the files may go only once the
  // transaction commits.
  CharacterMethods::ForceDelete(mine, conn());
  conn().Rollback();
  EXPECT_TRUE(folder_.Exists("custom-characters/face.png"));
  EXPECT_TRUE(conn().Find<Character>(mine.Id));

  // Only the face plate's pictures go with its overrides.
  CharacterMethods::ForceDeleteFacePlaceTextureOverrides(mine, "Face", conn());
  EXPECT_FALSE(folder_.Exists("custom-characters/face.png"));
  // No row names the picker file; it is found from the picture's name and goes with it.
  EXPECT_FALSE(folder_.Exists("custom-characters/face.picker"));
  EXPECT_TRUE(folder_.Exists("custom-characters/hat.png"));

  conn().Delete(script);
  CharacterMethods::Delete(mine, conn());
  EXPECT_FALSE(conn().Find<Character>(mine.Id));
  // The counts span whole tables, and zero is right because only mine had child rows.
  EXPECT_EQ(conn().Table<CharacterTextureReplace>().Count(), 0);
  EXPECT_EQ(conn().Table<CharacterCustomColor>().Count(), 0);
  EXPECT_EQ(conn().Table<CharacterMixAndMatch>().Count(), 0);
  EXPECT_EQ(conn().Table<CharacterPlaysetMembership>().Count(), 0);
  EXPECT_EQ(conn().Table<DrawnCharacter>().Count(), 0);
  EXPECT_FALSE(folder_.Exists("custom-characters/hat.png"));
  EXPECT_FALSE(folder_.Exists("custom-characters/own-medallion.png"));
  EXPECT_FALSE(folder_.Exists("drawn-characters/d.png"));
  EXPECT_FALSE(folder_.Exists("drawn-characters/d.picker"));
  EXPECT_TRUE(folder_.Exists("custom-characters/shared.png"));  // the source still names it
  EXPECT_TRUE(conn().Find<Character>(source.Id));
}

TEST_F(CharacterPictures, LookUpsAndColours) {
  Character bear = Insert({.BundleName = "characters/bear"});
  EXPECT_EQ(CharacterMethods::CharacterWithBundleName("characters/bear")->Id, bear.Id);
  // Bundle names are matched with case, so Bear does not find bear.
  EXPECT_FALSE(CharacterMethods::CharacterWithBundleName("characters/Bear"));
  EXPECT_FALSE(CharacterQueries(conn()).Find(bear.Id + 100));
  EXPECT_TRUE(CharacterMethods::IsDrawn({.BundleName = Character::TEMPLATE_BUNDLENAME}));
  EXPECT_FALSE(CharacterMethods::IsDrawn(bear));
  // Channels are clamped to 0..255 and divided by 255: 300 becomes 1.0, -5 becomes 0.0 and 51
  // becomes 0.2, with alpha fixed at 1.
  EXPECT_EQ(CharacterCustomColorMethods::ColorOf({0, 0, "Shirt", 300, -5, 51}), engine::Color(1.0f, 0.0f, 0.2f, 1.0f));
  EXPECT_EQ(CharacterTextureReplaceMethods::AbsPickerImagePath({0, 0, "Face", "custom-characters/abc.png"})->filename(),
            "abc.picker");
  // A name that climbs out of the data folder yields no path at all.
  EXPECT_FALSE(CharacterTextureReplaceMethods::AbsReplacementImagePath({0, 0, "Face", "../../etc/passwd"}));
}

}  // namespace
}  // namespace Cartoons
