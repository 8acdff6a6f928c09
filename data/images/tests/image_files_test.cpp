// Pictures of the library: PNG files read into textures and sprites, the
// thumbnails of cartoons at once and off the main thread, and the music mood
// of a scene from its theme resource.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <thread>

#include "data/bundles/catalog_components.h"
#include "data/catalog/catalog_prefabs.h"
#include "data/db/cartoon_methods.h"
#include "data/db/cartoon_tool.h"
#include "data/db/data_files.h"
#include "data/db/db.h"
#include "data/images/image_files.h"
#include "data/testing/data_fixture.h"
#include "engine/core/application.h"
#include "engine/render/png.h"
#include "engine/testing/engine_fixture.h"

namespace Cartoons {
namespace {

namespace fs = std::filesystem;
using engine::LogType;
using engine::render::Image;
using engine::testing::LogCapture;

// An empty component that only gives the coroutines an object to run on. Destroying that object is
// how a test stops a load half-way.
class Runner : public engine::Component {};

// Runs frames until `done` holds, sleeping at least 1 ms after each, so it gives up after no less
// than 5000 x 1 ms = 5 seconds. The final call to `done` makes the result false on a timeout,
// which callers assert on.
bool RunUntilByClock(const std::function<bool()>& done) {
  for (int i = 0; i < 5000 && !done(); ++i) {
    engine::testing::RunFrames(1);
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return done();
}

// A w x h RGB picture whose pixel (x, y) is (x, y, 7).
Image Gradient(int w, int h) {
  Image img;
  img.width = w, img.height = h, img.channels = 3;
  for (int y = 0; y < h; ++y) {
    // The casts wrap at 256, so a pixel tells its own position only in pictures of at most 256 x
    // 256. Pixels are appended row by row, x running fastest.
    for (int x = 0; x < w; ++x) img.pixels.insert(img.pixels.end(), {std::uint8_t(x), std::uint8_t(y), 7});
  }
  return img;
}

// Gives each test its own temporary data folder, an application configured to use it, and a runner
// for coroutines. The helpers write pictures and database rows that refer to each other by paths
// relative to the data folder.
class LibraryPictures : public engine::testing::EngineTest {
 protected:
  void WritePicture(const std::string& relPath, const Image& image) {
    fs::create_directories((folder_.data() / relPath).parent_path());
    engine::render::png::WriteFile((folder_.data() / relPath).string(), image);
  }
  // `folder_` is a member, so it exists before this body runs even though it is declared further
  // down. The paths are configured here, ahead of the first call to conn() in a test.
  LibraryPictures() {
    engine::Application::Config c;
    c.dataPath = folder_.data().string();
    c.cachePath = folder_.cache().string();
    c.resourcesPath = (folder_.root() / "Resources").string();
    engine::Application::Configure(c);
    RegisterCatalogComponents();
    runner_ = engine::SceneObject::Create("runner")->AddComponent<Runner>();
  }
  SQLite::SQLiteConnection& conn() { return DB::Connection(); }

  // A cartoon whose second scene is recorded with a level-0 thumbnail at `picture`.
  Cartoon CartoonWithThumbnail(const std::string& picture) {
    Genre genre;
    genre.Id = 1;
    Cartoon c = CartoonTool::MakeNewCartoon(genre);
    // The cartoon goes in before its scenes, and the scenes before the thumbnail, because Insert
    // writes the new Id into the row and the next row refers to it.
    conn().Insert(c);
    SceneType type;
    type.Id = 1;
    CartoonScene first = CartoonTool::MakeNewScene(c.Id, type, 0), second = CartoonTool::MakeNewScene(c.Id, type, 1);
    // Only the second scene gets a recording path, so a load that looked no further than the first
    // scene would find no thumbnail. The wav file itself is not written; these tests need just the
    // path.
    second.AudioRecordingPath = "audio-recordings/take.wav";
    conn().Insert(first);
    conn().Insert(second);
    Thumbnail t;
    t.SceneId = second.Id;
    t.MipLevel = 0;
    t.Path = picture;
    conn().Insert(t);
    return c;
  }

  // Runs the coroutine on the runner and returns how it called back.
  struct Outcome {
    // Counting the calls separates "not called yet" (0) from "called with no sprite" (1 and a null
    // sprite).
    int calls = 0;
    std::shared_ptr<engine::render::Sprite> sprite;
  };
  std::shared_ptr<Outcome> Start(const Cartoon& c) {
    auto out = std::make_shared<Outcome>();
    // The callback holds its own share of the outcome, so it can still write there if it runs
    // after the caller has dropped its copy.
    runner_->StartTask(CartoonMethods::LoadThumbnailSpriteCoroutine(c, [out](std::shared_ptr<engine::render::Sprite> s) {
      ++out->calls;
      out->sprite = std::move(s);
    }));
    return out;
  }

  testing::TempDataFolder folder_;
  Runner* runner_ = nullptr;
};

// The picture is written with three channels and must come back with four, alpha filled in as 255.
// Pixel (8, 4) is the last one of a 9 x 5 picture, so a swapped axis or a short read would show.
TEST_F(LibraryPictures, PngRoundTripGivesRgbaWithTheSamePixels) {
  const std::string path = (folder_.data() / "picture.png").string();
  engine::render::png::WriteFile(path, Gradient(9, 5));
  auto texture = Skitmaster::TexturePNG::Load(path);
  ASSERT_EQ(texture->width(), 9);
  ASSERT_EQ(texture->height(), 5);
  EXPECT_EQ(texture->format(), engine::render::TextureFormat::RGBA32);
  EXPECT_EQ(texture->mipmapCount(), 1);
  EXPECT_EQ(texture->GetPixel32(8, 4), engine::Color32(8, 4, 7, 255));

  const std::string copy = (folder_.data() / "copy.png").string();
  Skitmaster::TexturePNG::SavePNG(*texture, copy);
  EXPECT_EQ(Skitmaster::TexturePNG::Load(copy)->GetPixels32(), texture->GetPixels32());
  EXPECT_THROW(Skitmaster::TexturePNG::Load((folder_.data() / "none.png").string()), engine::render::ImageFormatException);
}

TEST_F(LibraryPictures, ThumbnailSpriteAtOnce) {
  WritePicture("thumbnails/a.png", Gradient(16, 9));
  const Cartoon c = CartoonWithThumbnail("thumbnails/a.png");
  auto sprite = CartoonMethods::LoadThumbnailSprite(c);
  ASSERT_TRUE(sprite);
  EXPECT_EQ(sprite->rect().width, 16.0f);
  EXPECT_EQ(sprite->normalizedPivot(), engine::Vector2(0.0f));
  EXPECT_EQ(sprite->pixelsPerUnit(), 100.0f);

  // A cartoon without scenes is an ordinary case that gives a null sprite, unlike the bad pictures
  // below, which throw.
  Cartoon empty = CartoonTool::MakeNewCartoon(Genre{});
  conn().Insert(empty);
  EXPECT_EQ(CartoonMethods::LoadThumbnailSprite(empty), nullptr);
  // A picture that is missing, or that the path check refuses, is an error.
  EXPECT_THROW(CartoonMethods::LoadThumbnailSprite(CartoonWithThumbnail("thumbnails/gone.png")),
               engine::render::ImageFormatException);
  LogCapture log;
  EXPECT_THROW(CartoonMethods::LoadThumbnailSprite(CartoonWithThumbnail("../outside.png")),
               engine::render::ImageFormatException);
}

// Three loads share one runner: a good picture, a cartoon without scenes and a file that is no
// PNG. A failed decode must log an error and call back with null, where the immediate load throws
// instead.
TEST_F(LibraryPictures, ThumbnailCoroutineCallsBackExactlyOnce) {
  WritePicture("thumbnails/b.png", Gradient(20, 10));
  folder_.Write("thumbnails/broken.png", "not a picture");
  Cartoon none = CartoonTool::MakeNewCartoon(Genre{});
  conn().Insert(none);

  auto good = Start(CartoonWithThumbnail("thumbnails/b.png"));
  auto empty = Start(none);
  // No frame has run since Start, so the callback must have come from within StartTask itself.
  EXPECT_EQ(empty->calls, 1) << "no recorded scene calls back at once";
  LogCapture log;
  auto broken = Start(CartoonWithThumbnail("thumbnails/broken.png"));
  // The decoding runs on the thread pool: wait by the clock, not by frames.
  ASSERT_TRUE(RunUntilByClock([&] { return good->calls > 0 && broken->calls > 0; }));
  // The extra frames give a wrong second callback the chance to show up before the counts are
  // compared with exactly 1.
  engine::testing::RunFrames(3);
  EXPECT_EQ(good->calls, 1);
  ASSERT_TRUE(good->sprite);
  EXPECT_EQ(good->sprite->texture()->width(), 20);
  EXPECT_EQ(good->sprite->texture()->GetPixel32(19, 9), engine::Color32(19, 9, 7, 255));
  EXPECT_EQ(empty->calls, 1);
  EXPECT_EQ(empty->sprite, nullptr);
  EXPECT_EQ(broken->calls, 1);
  EXPECT_EQ(broken->sprite, nullptr);
  EXPECT_TRUE(log.Contains(LogType::Error, "broken.png"));

  // A load stopped half-way still answers once: with nothing, unless the
  // picture was in before the stop.
  auto stopped = Start(CartoonWithThumbnail("thumbnails/b.png"));
  const bool answeredAlready = stopped->calls > 0;
  // No frames run after this, so the answer has to be given by the time the destruction returns.
  engine::Object::DestroyImmediate(runner_->sceneObject());
  EXPECT_EQ(stopped->calls, 1);
  if (!answeredAlready) {
    EXPECT_EQ(stopped->sprite, nullptr);
  }
}

TEST_F(LibraryPictures, MusicMoodOfAScene) {
  const fs::path resources = folder_.root() / "Resources";
  fs::create_directories(resources / "Themes");
  std::ofstream(resources / "Themes/Two.prefab") << "prefab: 1\nroot:\n  name: Two\n  components:\n"
                                                    "    - type: MusicTheme\n      moods:\n"
                                                    "        - {name: NO MUSIC, levels: []}\n"
                                                    "        - {name: HAPPY, levels: [{intensity: 1, audioClipName: a}]}\n";
  std::ofstream(resources / "Themes/Bare.prefab") << "prefab: 1\nroot:\n  name: Bare\n";
  MusicTheme two{0, "Themes/Two"}, bare{0, "Themes/Bare"}, missing{0, "Themes/Missing"};
  // Insert replaces the 0 in each row with its real id, which the cases below use; looping over
  // pointers makes that reach the named variables.
  for (auto* row : {&two, &bare, &missing}) conn().Insert(*row);

  auto theme = MusicThemeMethods::LoadMusicTheme(two);
  ASSERT_TRUE(theme);
  EXPECT_EQ(theme->MoodCount(), 2);
  // A prefab without a MusicTheme component gives null, while a prefab that does not exist throws.
  EXPECT_EQ(MusicThemeMethods::LoadMusicTheme(bare), nullptr);
  EXPECT_THROW(MusicThemeMethods::LoadMusicTheme(missing), engine::MissingException);

  // Theme Two has two moods, so indexes 0 and 1 are found while 2 and -1 fall just outside. The
  // other rows cover a theme without moods and the id 9999, which no inserted row has; both must
  // give no mood rather than throw.
  struct Case {
    int theme, mood;
    const char* expected;  // nullptr: no mood
  } cases[] = {{two.Id, 1, "HAPPY"}, {two.Id, 0, "NO MUSIC"}, {two.Id, 2, nullptr}, {two.Id, -1, nullptr},
               {bare.Id, 0, nullptr}, {9999, 0, nullptr}};
  for (const auto& k : cases) {
    CartoonScene s;
    s.MusicThemeId = k.theme;
    s.MusicMoodIndex = k.mood;
    const auto mood = CartoonSceneMethods::GetMusicMood(s);
    if (k.expected) {
      ASSERT_TRUE(mood) << k.theme << "," << k.mood;
      EXPECT_EQ(mood->GetName(), k.expected);
    } else {
      EXPECT_FALSE(mood) << k.theme << "," << k.mood;
    }
  }
}

}  // namespace
}  // namespace Cartoons
