/*
 * Checks meshes written as bobj bytes and the folder cache built on them. Triangle and Strip make
 * meshes, Bobj turns them into bytes and back, and RawBobj, PutI32 and PutFloat make or alter
 * bytes by hand for the refusals. The cache tests share a fixture that points the application's
 * data and cache paths into a temporary folder. Those paths are process-wide state: the fixture
 * sets them before it asks for the cache folder and clears them when it goes.
 */
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <future>
#include <limits>

#include "drawing/mesh/bobj.h"
#include "drawing/mesh/mesh_cache.h"
#include "engine/core/application.h"
#include "engine/core/exception.h"
#include "engine/core/log.h"
#include "engine/render/mesh.h"
#include "engine/render/mesh_binary.h"
#include "engine/testing/engine_fixture.h"
#include "engine/testing/small_disk.h"
#include "engine/testing/test_files.h"
#include "framework/files/file_utils.h"

namespace Skitmaster {
namespace {

namespace fs = std::filesystem;
using engine::render::Mesh;
using engine::render::MeshFormatException;
using engine::testing::LogCapture;
using engine::testing::ReadBytes;
using engine::testing::TempDir;
using engine::testing::WriteBytes;

// The three vertices differ and the indices run 1, 0, 2, so a swapped field or a re-ordered
// triangle shows up after a round trip. The values are exact in binary, so plain equality will do.
std::shared_ptr<Mesh> Triangle() {
  auto mesh = Mesh::Create("triangle");
  mesh->SetVertices({{0, 0, -0.5f}, {1, 0, -0.5f}, {0, 1, 0.25f}});
  mesh->SetUVs({{0, 0}, {1, 0}, {0.5f, 1}});
  mesh->SetNormals({{0, 0, -1}, {0, 0, -1}, {0, 1, 0}});
  mesh->SetTriangles({1, 0, 2});
  return mesh;
}

// A mesh of `quads` quads in a row: 4 vertices and 6 indices each.
std::shared_ptr<Mesh> Strip(int quads) {
  std::vector<engine::Vector3> v, n;
  std::vector<engine::Vector2> uv;
  std::vector<std::uint32_t> t;
  for (int q = 0; q < quads; ++q) {
    // Taken before the four corners are added, so it is the number of this quad's first vertex: 4
    // for the second quad, whose indices become 4, 6, 5, 5, 6, 7.
    const auto base = static_cast<std::uint32_t>(v.size());
    for (int c = 0; c < 4; ++c) {
      // Bit 0 of c moves right and bit 1 moves up: c = 3 gives (q + 1, 1). Quads share no
      // vertices, so Strip(2) has 8 vertices and 12 indices.
      v.push_back({q + (c & 1), c >> 1, 0.1f * q});
      uv.push_back({0.01f * q, 0.5f * c});
      n.push_back({0, 0, -1});
    }
    for (std::uint32_t i : {0u, 2u, 1u, 1u, 2u, 3u}) t.push_back(base + i);
  }
  auto mesh = Mesh::Create("strip");
  mesh->SetVertices(std::move(v));
  mesh->SetUVs(std::move(uv));
  mesh->SetNormals(std::move(n));
  mesh->SetTriangles(std::move(t));
  return mesh;
}

// Overwrites four bytes in place and does not grow the vector, so at + 4 must not pass its end.
// The memcpy needs no alignment.
void PutI32(std::vector<std::uint8_t>& bytes, std::size_t at, std::int32_t value) {
  std::memcpy(bytes.data() + at, &value, 4);  // the test machines are little-endian, as the format
}
void PutFloat(std::vector<std::uint8_t>& bytes, std::size_t at, float value) { std::memcpy(bytes.data() + at, &value, 4); }

// A file of `n` vertices (each at x = its number, y = its number % 2) and
// the indices 0, 1, 2 repeated `m` / 3 times, counts as given.
std::vector<std::uint8_t> RawBobj(std::int32_t n, std::int32_t m) {
  // 12 bytes for the magic and two counts, 32 per vertex, 4 per index. The vector starts zeroed,
  // so z, uv and normals stay 0. Neither count may be negative here, and the indices are in range
  // from three vertices on.
  std::vector<std::uint8_t> b(12 + 32 * static_cast<std::size_t>(n) + 4 * static_cast<std::size_t>(m));
  std::memcpy(b.data(), "bobj", 4);
  PutI32(b, 4, n);
  for (std::int32_t i = 0; i < n; ++i) {
    PutFloat(b, 8 + 32 * static_cast<std::size_t>(i), static_cast<float>(i));
    PutFloat(b, 8 + 32 * static_cast<std::size_t>(i) + 4, static_cast<float>(i % 2));
  }
  const std::size_t at = 8 + 32 * static_cast<std::size_t>(n);
  PutI32(b, at, m);
  for (std::int32_t k = 0; k < m; ++k) PutI32(b, at + 4 + 4 * static_cast<std::size_t>(k), k % 3);
  return b;
}

TEST(Bobj, WritesTheExactLayoutAndReadsItBack) {
  TempDir tmp;
  const std::string path = tmp.File("t.bobj");
  WriteBytes(path, std::vector<std::uint8_t>(500, 7));  // an older, longer file is replaced
  Bobj::Write(*Triangle(), path);

  auto bytes = ReadBytes(path);
  // 12 + 3 * 32 + 3 * 4 = 120. A wrong size ends the test here, because the reads below go as far
  // as byte 119.
  ASSERT_EQ(bytes.size(), 120u);
  EXPECT_EQ(std::string(bytes.begin(), bytes.begin() + 4), "bobj");
  auto i32 = [&](std::size_t at) {
    std::int32_t v;
    std::memcpy(&v, bytes.data() + at, 4);
    return v;
  };
  auto f32 = [&](std::size_t at) {
    float v;
    std::memcpy(&v, bytes.data() + at, 4);
    return v;
  };
  EXPECT_EQ(i32(4), 3);
  // The third vertex record: position, uv, normal.
  const std::size_t third = 8 + 2 * 32;
  // A record is eight floats, 32 bytes, so the third starts at byte 72 and the index count follows
  // it at 104.
  EXPECT_EQ((std::vector<float>{f32(third), f32(third + 4), f32(third + 8), f32(third + 12), f32(third + 16),
                                f32(third + 20), f32(third + 24), f32(third + 28)}),
            (std::vector<float>{0, 1, 0.25f, 0.5f, 1, 0, 1, 0}));
  EXPECT_EQ(i32(104), 3);
  EXPECT_EQ((std::vector<std::int32_t>{i32(108), i32(112), i32(116)}), (std::vector<std::int32_t>{1, 0, 2}));

  auto back = Bobj::Read(path);
  auto original = Triangle();
  EXPECT_EQ(back->vertices(), original->vertices());
  EXPECT_EQ(back->uv(), original->uv());
  EXPECT_EQ(back->normals(), original->normals());
  EXPECT_EQ(back->triangles(), original->triangles());
  EXPECT_EQ(back->subMeshCount(), 1);
}

TEST(Bobj, WritesTheTrianglesOfEverySubMeshAndRefusesAMeshWithoutNormals) {
  TempDir tmp;
  auto mesh = Strip(2);
  // A copy, taken before the triangles are split over two sub-meshes of one quad each; the file
  // must give back both lists joined in order.
  auto all = mesh->triangles();
  mesh->SetSubMeshCount(2);
  mesh->SetTriangles({all.begin(), all.begin() + 6}, 0);
  mesh->SetTriangles({all.begin() + 6, all.end()}, 1);
  Bobj::Write(*mesh, tmp.File("two.bobj"));
  EXPECT_EQ(Bobj::Read(tmp.File("two.bobj"))->triangles(), all);

  auto bare = Mesh::Create("bare");
  bare->SetVertices({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}});
  bare->SetTriangles({0, 1, 2});
  EXPECT_THROW(Bobj::Write(*bare, tmp.File("bare.bobj")), engine::ArgumentException);
  EXPECT_THROW(Bobj::Read(tmp.File("missing.bobj")), engine::FileNotFoundException);
}

// Damaged files: each is refused with a clear error, none makes a mesh.
TEST(Bobj, RefusesDamagedFiles) {
  const auto good = Bobj::Encode(*Strip(3));  // 12 vertices, 18 indices
  // 8 + 32 * 12 = 392, where the index count of this 468-byte file sits.
  const std::size_t indexCountAt = 8 + 32 * 12;
  // `damage` changes a copy of the good bytes or replaces them. `message` must occur in the error,
  // which shows that the expected check refused the bytes and not some other one.
  struct Case {
    const char* what;
    std::function<void(std::vector<std::uint8_t>&)> damage;
    const char* message;  // a part of the error
  };
  // 12 + 2^27 vertices of 32 bytes are 2^32 + 384 bytes, which in 32 bits would wrap to the 384
  // the file really has. 0x7ffffffe is a multiple of 3, so a divisibility check alone lets it
  // through. With 12 vertices, index 12 is the first one outside.
  const std::vector<Case> cases = {
      {"empty", [](auto& b) { b.clear(); }, Bobj::NOT_VALID},
      {"cut in the magic", [](auto& b) { b.resize(3); }, Bobj::NOT_VALID},
      {"wrong magic", [](auto& b) { b[3] = 'J'; }, Bobj::NOT_VALID},
      {"another format", [](auto& b) { std::memcpy(b.data(), "SKMESH", 6); }, Bobj::NOT_VALID},
      {"cut before the vertex count", [](auto& b) { b.resize(6); }, "cut short"},
      {"cut in the vertices", [](auto& b) { b.resize(100); }, "12 vertices need more"},
      {"cut in the indices", [=](auto& b) { b.resize(b.size() - 4); }, "not"},
      {"one byte too many", [](auto& b) { b.push_back(0); }, "not"},
      {"negative vertex count", [](auto& b) { PutI32(b, 4, -1); }, "negative vertex count"},
      {"vertex count that overflows 32 bits of bytes",
       [](auto& b) { PutI32(b, 4, std::numeric_limits<std::int32_t>::max()); }, "need more"},
      {"vertex count larger than the file by 2^27",
       [](auto& b) { PutI32(b, 4, 12 + (1 << 27)); }, "need more"},
      {"negative index count", [=](auto& b) { PutI32(b, indexCountAt, -18); }, "negative index count"},
      {"index count that overflows", [=](auto& b) { PutI32(b, indexCountAt, 0x7ffffffe); }, "more than the"},
      {"index count not a multiple of 3", [=](auto& b) { PutI32(b, indexCountAt, 17); }, "multiple of 3"},
      {"index past the vertices", [=](auto& b) { PutI32(b, indexCountAt + 4 + 4 * 7, 12); }, "outside"},
      {"negative index", [=](auto& b) { PutI32(b, b.size() - 4, -1); }, "outside"},
      // Well formed, but no figure the app can show.
      {"more vertices than a mesh may have", [](auto& b) { b = RawBobj(70000, 3); }, "more than the 65536"},
      {"no vertex and no triangle", [](auto& b) { b = RawBobj(0, 0); }, "no triangle"},
      {"vertices but no triangle", [](auto& b) { b = RawBobj(3, 0); }, "no triangle"},
      {"flat", [](auto& b) { for (int i = 0; i < 12; ++i) PutFloat(b, 8 + 32 * i + 4, 0.5f); }, "flat"},
      {"a position that is not a number",
       [](auto& b) { PutFloat(b, 8 + 32 * 4, std::numeric_limits<float>::quiet_NaN()); }, "not a number"},
      {"an infinite normal",
       [](auto& b) { PutFloat(b, 8 + 32 * 5 + 20, std::numeric_limits<float>::infinity()); }, "not a number"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    auto bytes = good;
    c.damage(bytes);
    try {
      // Must throw before the next line. An exception of another type is not caught here and fails
      // the test as well.
      Bobj::Decode(bytes.data(), bytes.size());
      ADD_FAILURE() << "read without an error";
    } catch (const MeshFormatException& e) {
      EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
    }
  }
  // The same through a file.
  TempDir tmp;
  WriteBytes(tmp.File("empty.bobj"), {});
  try {
    Bobj::Read(tmp.File("empty.bobj"));
    ADD_FAILURE() << "read an empty file";
  } catch (const MeshFormatException& e) {
    EXPECT_STREQ(e.what(), Bobj::NOT_VALID);
  }
}

// Gives each test its own cache folder: googletest makes a new fixture object per test, and tmp_
// with it. The folder itself does not exist until a store or a test creates it.
class MeshCacheTest : public ::testing::Test {
 protected:
  MeshCacheTest() {
    engine::Application::Config config;
    config.dataPath = tmp_.File("data");
    config.cachePath = tmp_.File("cache");
    engine::Application::Configure(config);
    Vorlo::Core::FileUtils::FileUtils::ResetForTesting();
    folder_ = MeshCache::GetMeshCachePath();
  }
  ~MeshCacheTest() override {
    // Members are destroyed after this body, so the process-wide paths stop pointing into tmp_
    // before it goes.
    engine::Application::Configure({});
    Vorlo::Core::FileUtils::FileUtils::ResetForTesting();
  }
  std::string FileOf(const std::string& name) const { return (fs::path(folder_) / MeshCache::MakeFilename(name)).string(); }
  std::vector<std::string> Files() const {
    std::vector<std::string> names;
    // A directory iterator throws on a missing folder, so that case gives an empty list. The order
    // in which a folder lists its files is unspecified, hence the sort below.
    if (!fs::exists(folder_)) return names;
    for (const auto& e : fs::directory_iterator(folder_)) names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
  }
  // Fills the folder with `count` files "m0.bobj" ... whose write times
  // grow with their number, m0 the oldest.
  void FillOldFiles(int count) {
    fs::create_directories(folder_);
    // Ten hours back and one minute apart: even m35 is more than nine hours older than a file
    // stored during the test.
    const auto base = fs::file_time_type::clock::now() - std::chrono::hours(10);
    for (int i = 0; i < count; ++i) {
      const std::string path = FileOf("m" + std::to_string(i));
      Bobj::Write(*Triangle(), path);
      // Has to follow the write, which sets the time to now.
      fs::last_write_time(path, base + std::chrono::minutes(i));
    }
  }

  TempDir tmp_;
  std::string folder_;
};

TEST_F(MeshCacheTest, StoresInItsOwnFolderAndReadsBack) {
  EXPECT_EQ(folder_, (fs::path(tmp_.File("cache")) / "mesh-cache").string());
  LogCapture log;
  EXPECT_EQ(MeshCache::Get("drawncharacter7"), nullptr);  // no folder yet
  MeshCache::Put("drawncharacter7", *Strip(2));
  EXPECT_TRUE(log.Contains(engine::LogType::Info, "save mesh: " + FileOf("drawncharacter7")));
  EXPECT_EQ(fs::file_size(FileOf("drawncharacter7")), 12u + 32 * 8 + 4 * 12);
  EXPECT_EQ(MeshCache::Get("drawncharacter8"), nullptr);  // no file

  auto mesh = MeshCache::Get("drawncharacter7");
  ASSERT_NE(mesh, nullptr);
  EXPECT_EQ(mesh->vertices(), Strip(2)->vertices());
  EXPECT_EQ(mesh->triangles(), Strip(2)->triangles());
  EXPECT_TRUE(log.Contains(engine::LogType::Info, "read mesh: " + FileOf("drawncharacter7")));
  EXPECT_EQ(log.Count(engine::LogType::Error), 0);
  // With the folder at cache/mesh-cache, this name would lead to cache/escape.bobj, one level up.
  EXPECT_THROW(MeshCache::Put("../escape", *Strip(1)), engine::ArgumentException);
  EXPECT_FALSE(fs::exists(fs::path(tmp_.File("cache")) / "escape.bobj"));
}

// A damaged file gives null with the reason logged; the next store of the
// name replaces it and reads again.
TEST_F(MeshCacheTest, ABadFileGivesNullUntilItIsStoredAgain) {
  // The file has to exist before the list below measures it. It has 316 bytes, so the sizes are 0,
  // 50 and 314.
  MeshCache::Put("drawncharacter1", *Strip(2));
  for (auto size : {std::uintmax_t{0}, std::uintmax_t{50}, fs::file_size(FileOf("drawncharacter1")) - 2}) {
    SCOPED_TRACE(size);
    // Stored whole again before each cut; otherwise resize_file would grow the 0 bytes of the
    // first round to 50 with zeros.
    MeshCache::Put("drawncharacter1", *Strip(2));
    fs::resize_file(FileOf("drawncharacter1"), size);
    LogCapture log;
    EXPECT_EQ(MeshCache::Get("drawncharacter1"), nullptr);
    EXPECT_EQ(log.Count(engine::LogType::Error), 1);
    // At 50 bytes the magic is still intact, so the error is a different one; the empty file has
    // no magic at all.
    EXPECT_EQ(log.CountContaining(engine::LogType::Error, Bobj::NOT_VALID), size == 0 ? 1 : 0);
    EXPECT_TRUE(fs::exists(FileOf("drawncharacter1")));  // stays until replaced
  }
  MeshCache::Put("drawncharacter1", *Strip(2));
  ASSERT_NE(MeshCache::Get("drawncharacter1"), nullptr);
}

// A full disk fails the store, the file is not read back, and a store with
// room again works.
TEST_F(MeshCacheTest, AFullDiskFailsTheStoreUntilThereIsRoom) {
  fs::create_directories(folder_);
  {
    engine::testing::SmallDisk disk(folder_, 64, 1);
    // The vertex records take 89,600 bytes and the 4200 indices another 16,800.
    EXPECT_THROW(MeshCache::Put("drawncharacter3", *Strip(700)), engine::IOException);  // 2800 vertices: 90 kB
    EXPECT_EQ(Files(), std::vector<std::string>{}) << "a part of the file stayed";
    LogCapture log;
    EXPECT_EQ(MeshCache::Get("drawncharacter3"), nullptr);
  }
  // The small disk went out of scope at the brace above, so the same store now has room.
  MeshCache::Put("drawncharacter3", *Strip(700));
  auto mesh = MeshCache::Get("drawncharacter3");
  ASSERT_NE(mesh, nullptr);
  EXPECT_EQ(mesh->vertexCount(), 2800);
}

// A FIFO in place of a mesh file is refused at once (a read would wait for
// a writer for good); a store replaces it.
TEST_F(MeshCacheTest, AFifoInPlaceOfAMeshFileIsRefusedAtOnce) {
  fs::create_directories(folder_);
  ASSERT_EQ(::mkfifo(FileOf("drawncharacter9").c_str(), 0600), 0);
  auto get = std::async(std::launch::async, [] { return MeshCache::Get("drawncharacter9"); });
  // The read runs on its own thread, so a hang can be noticed. Opening the FIFO for writing and
  // closing it gives the reader its end of file; without that, get() below would wait for good.
  if (get.wait_for(std::chrono::seconds(10)) != std::future_status::ready) {
    ADD_FAILURE() << "the read waits on the FIFO";
    ::close(::open(FileOf("drawncharacter9").c_str(), O_WRONLY));  // lets it go
  }
  EXPECT_EQ(get.get(), nullptr);
  MeshCache::Put("drawncharacter9", *Strip(2));
  ASSERT_NE(MeshCache::Get("drawncharacter9"), nullptr);
}

// A mesh is stored under a name that its picture's bytes decide.
TEST_F(MeshCacheTest, TheNameForAPictureFollowsItsBytes) {
  WriteBytes(tmp_.File("a.png"), {1, 2, 3});
  WriteBytes(tmp_.File("b.png"), {1, 2, 4});
  WriteBytes(tmp_.File("c.png"), {1, 2, 3});
  const std::string a = MeshCache::NameFor("drawncharacter4", tmp_.File("a.png"));
  // rfind with position 0 looks at the start alone, so this means "begins with". After the dash
  // come 16 characters.
  EXPECT_EQ(a.rfind("drawncharacter4-", 0), 0u);
  EXPECT_EQ(a.size(), std::string("drawncharacter4-").size() + 16);
  EXPECT_NE(MeshCache::NameFor("drawncharacter4", tmp_.File("b.png")), a);
  EXPECT_EQ(MeshCache::NameFor("drawncharacter4", tmp_.File("c.png")), a);
  EXPECT_THROW(MeshCache::NameFor("drawncharacter4", tmp_.File("missing.png")), engine::FileNotFoundException);
}

// What a store cut off by a kill leaves goes at the next start; whole files
// stay.
TEST_F(MeshCacheTest, TheStartUpSweepRemovesOnlyInterruptedStores) {
  MeshCache::Put("drawncharacter5", *Strip(2));
  WriteBytes(FileOf("drawncharacter6") + Bobj::PARTIAL_SUFFIX, std::vector<std::uint8_t>(32768, 7));
  // The temporary stream closes at the end of the statement, so the file is written before the
  // sweep. Its name ends in .part, yet the sweep must leave it.
  std::ofstream(fs::path(folder_) / "notes.part") << "not a mesh's";
  MeshCache::SweepPartials();
  EXPECT_EQ(Files(), (std::vector<std::string>{"drawncharacter5.bobj", "notes.part"}));
  EXPECT_NE(MeshCache::Get("drawncharacter5"), nullptr);
}

TEST_F(MeshCacheTest, AStoreKeepsTheNewestFilesWhateverTheirNames) {
  FillOldFiles(35);
  LogCapture log;
  MeshCache::Put("new", *Triangle());
  auto files = Files();
  // m0 to m34 and the new file make 36; one goes and 35 stay.
  EXPECT_EQ(files.size(), 35u);
  EXPECT_FALSE(fs::exists(FileOf("m0")));  // the oldest
  EXPECT_TRUE(fs::exists(FileOf("m1")));
  EXPECT_TRUE(fs::exists(FileOf("new")));
  EXPECT_EQ(log.CountContaining(engine::LogType::Info, "clearing mesh cache: " + FileOf("m0")), 1);

  // Any file counts, and one with an equal write time goes by its name.
  const auto stamp = fs::last_write_time(FileOf("m2"));
  std::ofstream(fs::path(folder_) / "zz-other.txt") << "x";
  fs::last_write_time(fs::path(folder_) / "zz-other.txt", stamp);
  MeshCache::Put("newer", *Triangle());
  // The folder held 36 files and the store would make it 37, so two go: m1 as the oldest, then one
  // of the pair with equal times. zz-other.txt sorts after m2 and is the one removed.
  EXPECT_EQ(Files().size(), 35u);
  EXPECT_FALSE(fs::exists(FileOf("m1")));
  EXPECT_FALSE(fs::exists(fs::path(folder_) / "zz-other.txt"));
  EXPECT_TRUE(fs::exists(FileOf("m2")));
}

TEST_F(MeshCacheTest, StoringANameAmongTheNewestLeavesAtMost34) {
  FillOldFiles(36);
  MeshCache::Put("m20", *Strip(1));
  // Two of the 36 go, m0 and m1, but m20 replaces itself and adds no file, so 34 stay and not 35.
  EXPECT_EQ(Files().size(), 34u);
  EXPECT_FALSE(fs::exists(FileOf("m1")));
  EXPECT_TRUE(fs::exists(FileOf("m2")));
  // Four vertices show that the new strip was stored; the old triangle had three.
  EXPECT_EQ(MeshCache::Get("m20")->vertexCount(), 4);
}

}  // namespace
}  // namespace Skitmaster
