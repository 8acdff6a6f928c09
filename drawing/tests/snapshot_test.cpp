/*
 * Checks how a snapshot moves its pixels from memory to a raw file and back, and how buffers and
 * textures are recycled around it. A snapshot answers from memory until a thread pool has written
 * its file; after that, reads go to the file, whose size must match exactly. HeldPool stops the
 * worker so that both states can be looked at in turn. The last test covers the texture pool and
 * the guard that destroys a texture unless it is taken.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <future>

#include "drawing/ops/snapshot.h"
#include "drawing/ops/texture_pool.h"
#include "engine/core/exception.h"
#include "engine/render/texture.h"
#include "engine/tasks/thread_pool.h"
#include "engine/testing/test_files.h"

namespace DrawSystem {
namespace {

namespace fs = std::filesystem;
using engine::Color32;
using engine::testing::TempDir;

// 35 pixels of 4 bytes make files of 140 bytes.
constexpr int W = 7, H = 5;

// Red and blue both depend on the seed, so pictures with different seeds differ in every pixel.
// The channels also differ among themselves, which shows up swapped ones: pixel 0 for seed 1 is 1,
// 0, 1, 255.
Pixels Gradient(std::uint8_t seed) {
  Pixels p(W * H);
  for (int i = 0; i < W * H; ++i) {
    p[i] = Color32(static_cast<std::uint8_t>(i + seed), static_cast<std::uint8_t>(3 * i), seed,
                   static_cast<std::uint8_t>(255 - i));
  }
  return p;
}

int FilesIn(const std::string& folder) {
  // A folder that doesn't exist counts as empty; iterating over it would throw.
  if (!fs::exists(folder)) return 0;
  return static_cast<int>(std::distance(fs::directory_iterator(folder), fs::directory_iterator()));
}

// Holds the pool's one worker until Release, so a snapshot's write waits.
struct HeldPool {
  engine::ThreadPool pool{1};
  // Declared after the pool and so destroyed first. A promise destroyed without a value still
  // wakes those who wait on it, so the worker gets free even when a test ends before Release.
  std::promise<void> gate;
  HeldPool() {
    auto f = gate.get_future().share();
    pool.Enqueue([f] { f.wait(); });
  }
  // May be called once only, since setting a promise twice throws. It returns after the queued
  // writes have run, or after ten seconds at most.
  void Release() {
    gate.set_value();
    pool.WaitIdle(std::chrono::seconds(10));
  }
};

TEST(SnapShot, ServesFromMemoryUntilWrittenThenFromAnExactFile) {
  TempDir tmp;
  std::string folder = tmp.File("DrawingSnapShots");
  HeldPool held;
  engine::render::Texture2D picker(W, H);
  picker.SetPixels32(Gradient(40));
  SnapShot snap(folder, W, H, Gradient(1), held.pool, &picker);

  // The worker is held, so no file can exist yet and the pixels must come from memory.
  ASSERT_TRUE(snap.ColorInMemory());
  EXPECT_FALSE(fs::exists(snap.colorPath()));
  EXPECT_EQ(*snap.ColorPixels(), Gradient(1));

  held.Release();
  EXPECT_FALSE(snap.ColorInMemory());
  EXPECT_FALSE(snap.PickerInMemory());
  // The file is nothing but pixels, 140 bytes with no header, so its size alone can tell a cut or
  // extended file.
  EXPECT_EQ(fs::file_size(snap.colorPath()), 4u * W * H);
  EXPECT_EQ(fs::file_size(snap.pickerPath()), 4u * W * H);
  EXPECT_EQ(fs::path(snap.colorPath()).filename().string().size(), 36u);
  EXPECT_EQ(*snap.ColorPixels(), Gradient(1));
  EXPECT_EQ(*snap.PickerPixels(), Gradient(40));
  // The raw layout: red, green, blue, alpha of pixel 0 first.
  auto bytes = engine::testing::ReadBytes(snap.colorPath());
  EXPECT_EQ((std::vector<std::uint8_t>(bytes.begin(), bytes.begin() + 4)), (std::vector<std::uint8_t>{1, 0, 1, 255}));

  TexturePool pool({W, H}, engine::render::TextureFormat::RGBA32);
  Pixels temp;
  // Takes a texture from the pool and fills it with the picker's pixels; it goes back with Push
  // below.
  auto tex = snap.CreatePickerBuffer(temp, pool);
  EXPECT_EQ(tex->GetPixels32(), Gradient(40));
  pool.Push(tex);
}

TEST(SnapShot, WithoutPickerHasOneFileAndItsFilesGoWithIt) {
  TempDir tmp;
  std::string folder = tmp.File("DrawingSnapShots");
  engine::ThreadPool pool(1);
  {
    SnapShot snap(folder, W, H, Gradient(2), pool);
    pool.WaitIdle(std::chrono::seconds(10));
    EXPECT_EQ(FilesIn(folder), 1);
    EXPECT_FALSE(snap.HasPicker());
    // Without a picker, both the pixels and the buffer come back as null and nothing is thrown.
    EXPECT_EQ(snap.PickerPixels(), nullptr);
    TexturePool textures({W, H}, engine::render::TextureFormat::RGBA32);
    Pixels temp;
    EXPECT_EQ(snap.CreatePickerBuffer(temp, textures), nullptr);
  }
  EXPECT_EQ(FilesIn(folder), 0);
}

TEST(SnapShot, RefusesAMissingOrDamagedFile) {
  TempDir tmp;
  std::string folder = tmp.File("DrawingSnapShots");
  engine::ThreadPool pool(1);
  struct Damage {
    const char* name;
    std::function<void(const std::string&)> apply;
  };
  const std::vector<Damage> cases = {
      {"deleted", [](const std::string& p) { fs::remove(p); }},
      {"one byte short", [](const std::string& p) { fs::resize_file(p, 4 * W * H - 1); }},
      {"empty", [](const std::string& p) { fs::resize_file(p, 0); }},
      {"one byte long", [](const std::string& p) { fs::resize_file(p, 4 * W * H + 1); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    SnapShot snap(folder, W, H, Gradient(3), pool);
    pool.WaitIdle(std::chrono::seconds(10));
    // If the pixels were still in memory, the damaged file wouldn't be read at all and the case
    // would prove nothing.
    ASSERT_FALSE(snap.ColorInMemory());
    c.apply(snap.colorPath());
    EXPECT_THROW(snap.ColorPixels(), engine::IOException);
    TexturePool textures({W, H}, engine::render::TextureFormat::RGBA32);
    Pixels temp;
    EXPECT_THROW(snap.CreateColorBuffer(temp, textures), engine::IOException);
  }
  // 34 pixels for a 7 x 5 picture are refused by the constructor, before anything is queued.
  EXPECT_THROW(SnapShot(folder, W, H, Pixels(W * H - 1), pool), engine::ArgumentException);
}

TEST(SnapShot, AFailedWriteKeepsThePixelsInMemory) {
  TempDir tmp;
  std::string folder = tmp.File("DrawingSnapShots");
  HeldPool held;
  SnapShot snap(folder, W, H, Gradient(4), held.pool);
  // The write fails because the worker doesn't create the folder itself. The constructor does,
  // which is why the next snapshot can be written again.
  fs::remove_all(folder);  // the folder is wiped before the worker writes
  held.Release();
  EXPECT_TRUE(snap.ColorInMemory());
  EXPECT_EQ(*snap.ColorPixels(), Gradient(4));

  // The next snapshot recreates the folder and is written.
  engine::ThreadPool pool(1);
  SnapShot next(folder, W, H, Gradient(5), pool);
  pool.WaitIdle(std::chrono::seconds(10));
  EXPECT_FALSE(next.ColorInMemory());
  EXPECT_EQ(*next.ColorPixels(), Gradient(5));
}

// A snapshot's buffer serves the next snapshot once its file is written and
// nobody reads it; pixels read back from the file go into such a buffer too.
TEST(SnapShot, ItsBufferGoesToTheSparesOnlyOnceWrittenAndReadByNobody) {
  TempDir tmp;
  std::string folder = tmp.File("DrawingSnapShots");
  auto spares = std::make_shared<PixelSpares>();
  Pixels colors = spares->Take(W * H);
  ASSERT_EQ(colors.size(), static_cast<std::size_t>(W * H));
  const Pixels one = Gradient(1);
  std::copy(one.begin(), one.end(), colors.begin());
  // The address identifies the buffer, so the checks below can tell reuse from a copy with equal
  // content.
  const Color32* buffer = colors.data();
  auto held = std::make_unique<HeldPool>();
  auto snap = std::make_unique<SnapShot>(folder, W, H, std::move(colors), held->pool, nullptr, spares);
  auto reading = snap->ColorPixels();
  // A reader shares the snapshot's own buffer, so the buffer can't be handed on while the reader
  // holds it, even once the file is written.
  EXPECT_EQ(reading->data(), buffer);
  held->Release();
  ASSERT_FALSE(snap->ColorInMemory());
  EXPECT_NE(spares->Take(W * H).data(), buffer);  // still read
  // The file is written and the last reader lets go here, so the next Take must return this very
  // buffer.
  reading.reset();
  Pixels again = spares->Take(W * H);
  ASSERT_EQ(again.data(), buffer);
  // Wiped so that the old pixels can only reappear by being read from the file.
  std::fill(again.begin(), again.end(), Color32(0, 0, 0, 0));
  spares->Give(std::move(again));

  // Read back from the file into it.
  auto fromFile = snap->ColorPixels();
  EXPECT_EQ(fromFile->data(), buffer);
  EXPECT_EQ(*fromFile, one);
  fromFile.reset();

  // The next snapshot copied into it writes its own pixels.
  Pixels next = spares->Take(W * H);
  ASSERT_EQ(next.data(), buffer);
  const Pixels six = Gradient(6);
  std::copy(six.begin(), six.end(), next.begin());
  engine::ThreadPool pool(1);
  SnapShot second(folder, W, H, std::move(next), pool, nullptr, spares);
  pool.WaitIdle(std::chrono::seconds(10));
  ASSERT_FALSE(second.ColorInMemory());
  EXPECT_EQ(*second.ColorPixels(), six);
  EXPECT_EQ(spares->Take(3).size(), 3u);  // another size: a new buffer

  // A reader that outlives the spares lets its buffer go.
  auto last = second.ColorPixels();
  // The spares are gone before the last reader, whose buffer then has nowhere to return to and is
  // simply freed. Reading afterwards must still work, with a new buffer.
  spares.reset();
  last.reset();
  EXPECT_EQ(*second.ColorPixels(), six);
}

TEST(TexturePool, RecyclesItsOwnSizeAndDisposesWhatItStillOwns) {
  TexturePool pool({4, 3}, engine::render::TextureFormat::RGBA32);
  auto a = pool.Pop();
  auto b = pool.Pop();
  EXPECT_EQ(a->width(), 4);
  EXPECT_EQ(a->height(), 3);
  EXPECT_EQ(a->mipmapCount(), 1);
  pool.Push(a);
  // A pushed texture comes out again in place of a new one. From here on it is handed out, and
  // Dispose still destroys it because the pool owns it.
  EXPECT_EQ(pool.Pop(), a);

  auto stranger = std::make_shared<engine::render::Texture2D>(8, 8);
  pool.Push(stranger);  // refused: another size
  EXPECT_NE(pool.Pop(), stranger);

  // Gives up ownership before the push, so the texture lives through Dispose although it was
  // returned.
  pool.RemoveOwnership(b.get());
  pool.Push(b);
  pool.Dispose();
  EXPECT_TRUE(a->IsDestroyed());
  EXPECT_FALSE(b->IsDestroyed());
  EXPECT_FALSE(stranger->IsDestroyed());
  // A second Dispose does nothing, while Pop on a disposed pool throws.
  pool.Dispose();
  EXPECT_THROW(pool.Pop(), engine::InvalidOperationException);

  auto picker = std::make_shared<engine::render::Texture2D>(2, 2);
  {
    // The guard destroys its texture at the end of its scope, unless Take has handed the texture
    // back to the caller first.
    TrashTexture trash(picker);
  }
  EXPECT_TRUE(picker->IsDestroyed());
  auto kept = std::make_shared<engine::render::Texture2D>(2, 2);
  {
    TrashTexture trash(kept);
    EXPECT_EQ(trash.Take(), kept);
  }
  EXPECT_FALSE(kept->IsDestroyed());
}

}  // namespace
}  // namespace DrawSystem
